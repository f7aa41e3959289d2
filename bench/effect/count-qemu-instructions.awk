# Sums the guest instructions executed from a qemu log of in_asm,exec,nochain:
# each translated block ("IN:" and its instructions up to a blank line) gives
# its length, and each "Trace" line one execution of the block at its pc.
/^IN:/ { inblock = 1; start = ""; n = 0; next }
inblock && /^0x[0-9a-f]+:/ {
  if (start == "") start = substr($1, 3, length($1) - 3)
  n++
  next
}
inblock && /^$/ { size[start] = n; inblock = 0; next }
/^Trace/ {
  split($0, field, "/")
  pc = field[2]
  sub(/^0+/, "", pc)
  total += size[pc]
}
END { printf "%d\n", total }
