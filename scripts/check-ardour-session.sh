#!/usr/bin/env bash
# check-ardour-session.sh [--install] [BUILD_DIR]
# Does an Ardour 7 session bring Brassvelour back as it was saved? With
# Ardour's headless Lua interpreter (ardour7-lua, Debian package "ardour") and
# its None (Dummy) audio backend, no sound card needed: a session gets a track
# with test clicks into Brassvelour (from BUILD_DIR, default build/release),
# program 1 loaded and all eleven parameters away from their defaults (Sync
# on); 3 s are exported, the session is saved, and a new process loads it,
# reads the values back and exports again. Checked: the values are the same
# bit for bit (and the same as vsthost sets), and so are the exported samples
# (to within the plug-in's -400 dB anti-denormal noise). Reported: where the
# values went after loading (the program selection). Skipped when Ardour is
# not installed; --install installs it first (scripts/packages-on-demand/
# ardour.txt, several hundred MB). Slow: run on demand, not in run-tests.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"
for arg in "$@"; do
  case "$arg" in
    --install) "$top/scripts/install-deps.sh" "$top/scripts/packages-on-demand/ardour.txt" ;;
    -h|--help) sed -n '2,15s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) build=$arg ;;
  esac
done
if ! command -v ardour7-lua >/dev/null; then
  echo "check-ardour-session: skipped, Ardour 7 is not installed (--install installs it)"
  exit 0
fi
bundle="$build/Brassvelour.vst"
vsthost="$build/tools/host/vsthost"
if [ ! -d "$bundle" ] || [ ! -x "$vsthost" ]; then
  echo "check-ardour-session: build the plug-in and vsthost first: scripts/build.sh $build" >&2
  exit 1
fi

# Ardour runs in a folder of its own: its configuration (with the Dummy
# backend shown), plug-in cache and scripts never touch the user's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# (Ardour's scanner and Ardour itself agree on the plug-in cache only under
# $HOME/.cache, so HOME moves too.)
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
config="$HOME/.config/ardour7"
mkdir -p "$config/scripts" "$config/export" "$work/vst" "$work/export"
cat >"$config/config" <<'CONFIG'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
CONFIG
here="$top/scripts/ardour-session"
cp "$here/session_check_clicks.lua" "$config/scripts/"
cp "$here/float_wav.preset" "$config/export/"
cp -R "$bundle" "$work/vst/"
export LXVST_PATH="$work/vst"

# Ardour does not scan new plug-ins when it starts: its scanner indexes this
# one. Ardour trusts the index only when it is newer than the plug-in, to the
# second, so the copy is dated a minute back.
libdir=$(sed -n 's/^export ARDOUR_DLL_PATH=//p' "$(command -v ardour7-lua)")
binary=$(find "$work/vst/Brassvelour.vst/Contents" -name Brassvelour.so | head -1)
touch -d '1 minute ago' "$binary"
LD_LIBRARY_PATH="$libdir" "$libdir/ardour-vst-scanner" -q -f "$binary"

name=$("$vsthost" info "$bundle" | sed -n 's/^Effect name: *//p')
# FeedBack, Mix Dry/Wet, Delay, Cutoff, Resonance, ITime, Saturation, Max Delay, Sync, Resolution, Mode
values=(0.55 0.7 0.3 0.6 0.2 0.1 0.3 0.5 1 0.6 1)
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# run_ardour LOG DONE_WORD CLEAN SCRIPT ARGS...
# Runs an Ardour Lua script; its last line says it got through. Ardour 7.3's
# ardour7-lua now and then corrupts its heap around an export (seen with other
# vendors' plug-ins too; the backtraces end in Ardour's export code and its
# MIDNAM loader thread): a crash after the work was done is noted, and a run
# that crashed before is tried again, up to three times, after CLEAN has
# removed what it left.
run_ardour() {
  local log=$1 done_word=$2 clean=$3; shift 3
  local attempt code
  for attempt in 1 2 3; do
    "$clean"
    code=0
    (cd "$work" && timeout 300 ardour7-lua "$@") >"$log" 2>&1 || code=$?
    if grep -qx "$done_word" "$log"; then
      [ $code -eq 0 ] || echo "note: ardour7-lua exited with status $code after finishing $(basename "$1")"
      return 0
    fi
    [ $code -gt 128 ] || break
    echo "note: ardour7-lua crashed (status $code) during $(basename "$1"); trying again"
  done
  cat "$log" >&2
  echo "check-ardour-session: ardour7-lua $1 did not finish (status $code)" >&2
  exit 1
}

echo "== Ardour $(ardour7-lua --version 2>/dev/null | head -1 | grep -o '[0-9][0-9.]*' | head -1): saving a session with $name =="
clean_save() { rm -rf "$work/session" "$work/export/before.wav"; }
clean_reload() { rm -f "$work/export/after.wav"; }
run_ardour "$work/save.log" saved clean_save "$here/save_session.lua" "$work/session" check "$name" "$work/export" "${values[@]}"
echo "== loading it in a new process =="
run_ardour "$work/reload.log" reloaded clean_reload "$here/reload_session.lua" "$work/session" check "$work/export"

# What Ardour wrote into the session file is what the plug-in held when it
# was saved; the values it shows after loading must be those, bit for bit.
stored=$(grep -o 'param-[0-9]*="[^"]*"' "$work/session/check.ardour" |
  awk -F'[-="]' '{ printf "%d %.9g\n", $2, $4 }' | sort -n)
reloaded=$(sed -n 's/^parameter \([0-9]*\) \([^ ]*\) .*/\1 \2/p' "$work/reload.log")
grep '^parameter ' "$work/reload.log"
if [ -n "$stored" ] && [ "$stored" = "$reloaded" ]; then
  echo "parameters: all $(wc -l <<<"$stored") restored bit for bit"
else
  fail "the reloaded parameters differ from the saved ones (< saved, > reloaded):"
  diff <(echo "$stored") <(echo "$reloaded") >&2 || true
fi

# Against what was set (the same values vsthost sets for these --param
# options): only what the plug-in derives itself may differ.
params=()
for i in "${!values[@]}"; do params+=(--param "$i=${values[$i]}"); done
"$vsthost" info "$bundle" "${params[@]}" --save-state "$work/vsthost.state" >/dev/null
set_values=$(sed -n 's/^parameter \([0-9]*\) \([^ ]*\) .*/\1 \2/p' "$work/vsthost.state")
[ "$(sed -n 's/^parameter \([0-9]*\) \([^ ]*\) .*/\1 \2/p' "$work/save.log")" = "$set_values" ] ||
  fail "Ardour did not set the values vsthost sets"
while read -r index value; do
  now=$(awk -v i="$index" '$1 == i { print $2 }' <<<"$reloaded")
  [ "$now" = "$value" ] ||
    echo "note: parameter $index was set to $value; the plug-in held $now when saved (with Sync on it derives the delay from the tempo)"
done <<<"$set_values"

read -r _ frames_before frames_after _ peak _ difference < <(grep '^samples ' "$work/reload.log")
echo "export: $frames_before samples before saving, $frames_after after loading, peak $peak, largest difference $difference"
awk -v a="$frames_before" -v b="$frames_after" -v p="$peak" -v d="$difference" \
  'BEGIN { exit !(a == b && a > 0 && p > 0.01 && d <= 1e-9) }' ||
  fail "the reloaded session does not render the same samples"

echo "preset Ardour shows: before '$(sed -n 's/^preset //p' "$work/save.log")'," \
  "after '$(sed -n 's/^preset //p' "$work/reload.log")'"
for program in 0 1; do
  if [ "$(sed -n "s/^program$program \([0-9]*\) \([^ ]*\) .*/\1 \2/p" "$work/reload.log")" = "$reloaded" ]; then
    echo "program selection: the values came back in program $program"
    [ $program -eq 1 ] || echo "note: program 1 was selected when saving; Ardour keeps only parameter values" \
      "(and its own label of the last preset) for a VST 2.4 plug-in without chunks, so the program" \
      "selection is not restored. Ardour offers no way to rename a VST 2.4 program."
  fi
done
[ $status -eq 0 ] && echo "Ardour session round trip: values and samples restored"
exit $status
