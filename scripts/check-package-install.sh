#!/usr/bin/env bash
# check-package-install.sh [--keep] [DEB]
# Installs the package into a fresh Debian 12 (bookworm) root made with
# debootstrap, as a user would: `apt-get install ./brassvelour_*.deb` must
# pull what it needs, vsthost must show and run the installed plug-in for a
# normal user, and `apt-get remove` must leave no file of the package behind.
# Without DEB, scripts/package.sh builds one. Slow (it downloads a minimal
# Debian and the package's dependencies): run on demand, not
# part of scripts/run-tests.sh. Needs root (or sudo) and the Debian mirror
# (BRASSVELOUR_DEBIAN_MIRROR, default http://deb.debian.org/debian). --keep
# leaves the root in build/fresh-root for a look around; build/fresh-root.log
# has what debootstrap and apt-get said.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
keep=0
deb=""
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    -h|--help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) deb=$arg ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
"$top/scripts/install-deps.sh" "$top/scripts/packages-on-demand/fresh-root.txt"
[ -n "$deb" ] || deb=$("$top/scripts/package.sh")
deb=$(realpath "$deb")
mirror=${BRASSVELOUR_DEBIAN_MIRROR:-http://deb.debian.org/debian}

root="$top/build/fresh-root"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  [ $keep -eq 1 ] || rm -rf "$root"
}
trap cleanup EXIT
rm -rf "$root"
echo "== debootstrap bookworm into $root ==" >&2
log="$top/build/fresh-root.log"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 || { tail -20 "$log" >&2; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

echo "== apt-get install ./$(basename "$deb") ==" >&2
in_root apt-get update -q >>"$log" 2>&1
if ! in_root apt-get install -y -q "/tmp/$(basename "$deb")" >>"$log" 2>&1; then
  tail -20 "$log" >&2
  fail "apt-get install failed"
  exit 1
fi
grep '^The following NEW packages' -A20 "$log" | sed -n '2,/^[^ ]/p' | grep '^ ' | tr -s ' \n' ' ' |
  sed 's/^/pulled in: /' >&2
echo >&2
in_root dpkg -L brassvelour >"$root/tmp/files"

echo "== as a normal user ==" >&2
in_root useradd -m player
as_player() { chroot "$root" env -i PATH=/usr/bin:/bin HOME=/home/player su -s /bin/sh player -c "$1"; }
info=$(as_player 'vsthost info /usr/lib/vst/Brassvelour.vst') || fail "vsthost info failed"
echo "$info" | head -5 >&2
grep -q '^Effect name: *Brassvelour ' <<<"$info" || fail "vsthost info does not show Brassvelour"
as_player 'cd && vsthost demo-signal -q in.wav && vsthost render -q /usr/lib/vst/Brassvelour.vst in.wav out.wav --tail 1 && test -s out.wav' ||
  fail "rendering through the installed plug-in failed"
for file in /usr/share/man/man1/vsthost.1.gz /usr/share/bash-completion/completions/vsthost \
            /usr/share/doc/brassvelour/copyright; do
  [ -f "$root$file" ] || fail "$file is not installed"
done

echo "== apt-get remove brassvelour ==" >&2
in_root apt-get remove -y -q brassvelour >>"$log" 2>&1 || fail "apt-get remove failed (see $log)"
left=()
while IFS= read -r path; do
  [ -e "$root$path" ] || [ -L "$root$path" ] || continue
  # Folders that other packages own (/usr/bin, /usr/share/man/man1...) stay.
  [ -d "$root$path" ] && in_root dpkg -S "$path" >/dev/null 2>&1 && continue
  [ "$path" = /. ] && continue
  left+=("$path")
done <"$root/tmp/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
[ $status -eq 0 ] && echo "fresh Debian 12 root: installed, ran for a normal user, removed cleanly"
exit $status
