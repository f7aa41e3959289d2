#!/usr/bin/env bash
# check_completion.sh VSTHOST COMPLETION PROBE_PLUGIN [BRASSVELOUR_PLUGIN]
# Completes command lines as bash would at a Tab and checks the candidates:
# commands, every option of a command's help, parameter names of the plug-in
# on the line (quoted when they hold spaces), option values and file names.
set -uo pipefail
vsthost=$1
probe=$3
brassvelour=${4:-}
# shellcheck source=/dev/null
source "$2"
status=0

# Prints the candidates for LINE (the cursor at its end), one to a line.
candidates() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_WORDS[0]=$vsthost
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _vsthost
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local line=$1 want=$2 got
  got=$(candidates "$line")
  if [ "$got" != "$want" ]; then
    echo "FAIL: 'vsthost ${line#* }' completes to:" >&2
    echo "$got" | sed 's/^/    /' >&2
    echo "  wanted:" >&2
    echo "$want" | sed 's/^/    /' >&2
    status=1
  fi
}

lines() { printf '%s\n' "$@" | sort; }

expect "vsthost " "$(lines --help --version demo-signal gui help info render)"
expect "vsthost -q re" "render"
expect "vsthost help d" "demo-signal"
help_options=$("$vsthost" help render | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p')
expect "vsthost render $probe in.wav out.wav --" "$(lines $help_options --help | sort -u)"
expect "vsthost info --s" "$(lines --save-state --state)"
expect "vsthost info --rate 48000 $probe --param " "$(lines Gain= Offset=)"
expect "vsthost render $probe in.wav out.wav --param o" "Offset="
expect "vsthost gui $probe --param=G" "--param=Gain="
expect "vsthost render --format " "$(lines f32 s16 s24)"
expect "vsthost render --tail " ""
expect "vsthost info --param " ""

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/slow echo.state" "$folder/other.wav"
expect "vsthost info $probe --state $folder/sl" "$folder/slow echo.state"
expect "vsthost render $folder/o" "$folder/other.wav"

if [ -n "$brassvelour" ]; then
  expect "vsthost info $brassvelour --param mi" 'Mix\ Dry/Wet='
fi
[ $status -eq 0 ] && echo "completion matches vsthost's help and plug-in"
exit $status
