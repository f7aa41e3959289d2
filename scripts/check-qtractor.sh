#!/usr/bin/env bash
# check-qtractor.sh [--install] [BUILD_DIR] [ARTIFACTS_DIR]
# Qtractor (Debian 12's 0.9.31) as a second real DAW for all three builds:
# a generated session holds Brassvelour on three tracks, as CLAP, LV2 and
# VST 2.4 (from BUILD_DIR, default build/release, whose targets it builds),
# each with all eleven parameters away from their defaults. Qtractor runs
# under a private Xvfb with JACK's dummy driver on a private server name, a
# HOME of its own, and a stand-in for the ALSA sequencer (scripts/qtractor/),
# since its engine will not start without /dev/snd/seq.
# Checked: the session opens without a click or a dialog; it plays for two
# seconds (Qtractor runs plug-ins only then); each editor opens embedded in
# Qtractor's window; a drag on its FeedBack knob reaches the value Qtractor
# saves; the saved session reopens in a new process with the
# editors showing the same pixels, and saved again it holds every value and
# the plug-ins' state as before; Qtractor quits with status 0 both times.
# Prints the scanner's lines and what it did, leaves screenshots in
# ARTIFACTS_DIR (default artifacts/qtractor), exits 1 when a check fails.
# Skipped when a tool is missing; --install installs them first
# (scripts/packages-on-demand/qtractor.txt). CHECK_QTRACTOR_KEEP=1 keeps the
# run's folder (sessions, logs). Slow: run on demand.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"
artifacts="$top/artifacts/qtractor"
positional=0
for arg in "$@"; do
  case "$arg" in
    --install) "$top/scripts/install-deps.sh" "$top/scripts/packages-on-demand/qtractor.txt" || exit 1 ;;
    -h|--help) sed -n '2,20s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *)
      if [ $positional = 0 ]; then build=$arg; else artifacts=$arg; fi
      positional=$((positional + 1))
      ;;
  esac
done
build=$(realpath -m "$build")
artifacts=$(realpath -m "$artifacts")
started=$SECONDS

skip() {
  echo "check-qtractor: skipped: $* (--install installs what it needs)"
  exit 0
}
for tool in qtractor jackd jack_wait Xvfb c++ python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
scanner=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)/qtractor/qtractor_plugin_scan
[ -x "$scanner" ] || skip "no qtractor_plugin_scan"

if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" -j "$(nproc)" --target brassvelour_clap Brassvelour brassvelour_lv2_dsp \
    brassvelour_lv2_ui x_test_drive >/dev/null || { echo "check-qtractor: the build failed" >&2; exit 1; }
fi
clap="$build/clap-plugins/Brassvelour.clap"
vst=$(find "$build/Brassvelour.vst/Contents" -name Brassvelour.so 2>/dev/null | head -n1)
lv2_bundles="$build/lv2-bundles"
lv2_uri=$(sed -n 's/^<\(https:[^>]*\)>$/\1/p' "$lv2_bundles/brassvelour.lv2/manifest.ttl" | head -n1)
drive="$build/tests/gui/support/x_test_drive"
for file in "$clap" "$vst" "$drive"; do
  [ -n "$file" ] && [ -e "$file" ] || {
    echo "check-qtractor: $file is missing; configure $build first (scripts/build.sh $build)" >&2
    exit 1
  }
done
[ -n "$lv2_uri" ] || { echo "check-qtractor: no LV2 bundle in $lv2_bundles" >&2; exit 1; }

mkdir -p "$artifacts"
rm -f "$artifacts"/*.png
work=$(mktemp -d)
pids=()
any_alive() {
  local pid
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && return 0; done
  return 1
}
cleanup() {
  local i
  # Qtractor first, then its X server and JACK. Qtractor showing a dialog
  # does not answer SIGTERM.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  for _ in $(seq 50); do any_alive || break; sleep 0.1; done
  for i in "${pids[@]}"; do kill -KILL "$i" 2>/dev/null; done
  wait 2>/dev/null
  if [ -n "${CHECK_QTRACTOR_KEEP:-}" ]; then echo "check-qtractor: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
stop() { echo "check-qtractor: $*" >&2; exit 1; }

echo "== scanner =="
printf 'CLAP:%s\nVST:%s\n' "$clap" "$vst" | "$scanner" 2>/dev/null | tee "$work/scan.txt"
grep -q '^CLAP|Brassvelour|2:2|1:0|11:0|GUI,EXT' "$work/scan.txt" ||
  fail "Qtractor's scanner does not list the CLAP build with 2:2 audio, a MIDI input, 11 parameters, GUI and EXT"

# The sequencer stand-in, built for this run with the system compiler.
standin="$work/alsa_seq_standin.so"
c++ -std=c++20 -O1 -shared -fPIC -Wl,--version-script="$top/scripts/qtractor/alsa_seq_standin.map" \
  -o "$standin" "$top/scripts/qtractor/alsa_seq_standin.cpp" || stop "the sequencer stand-in did not build"

# A HOME of its own: Qtractor's settings and recent files stay in the run.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LV2_PATH="$lv2_bundles" JACK_DEFAULT_SERVER="brassvelour-qtractor-$$"
unset JACK_NO_START_SERVER SESSION_MANAGER NSM_URL

jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 20 >/dev/null 2>&1 || { cat "$work/jackd.log" >&2; stop "jackd did not start"; }

exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {display_fd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || stop "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# The session: one stereo track per build, every parameter set away from its
# default (Sync off, so that the plug-ins derive nothing themselves).
# Qtractor keeps a CLAP parameter in the plug-in's own units: Resolution is
# the division's number there, its normalised value for LV2 and VST 2.4.
names=(FeedBack "Mix Dry/Wet" Delay Cutoff Resonance ITime Saturation "Max Delay" Sync Resolution Mode)
normalised=(0.3 0.7 0.3 0.6 0.2 0.1 0.3 0.5 0 0.619047642 1)
clap_units=(0.3 0.7 0.3 0.6 0.2 0.1 0.3 0.5 0 13 1)
params() {
  local -n values=$1
  local i
  for i in "${!names[@]}"; do
    printf '     <param name="%s" index="%d">%s</param>\n' "${names[$i]}" "$i" "${values[$i]}"
  done
}
# Qtractor 0.9.31 sends a session's parameter values to a CLAP plug-in
# neither in process nor in flush: the CLAP track gets them in the plug-in's
# state instead, as Qtractor keeps it (Qt's qCompress, in base64).
clap_state() {
  local i
  {
    echo "brassvelour-state 1"
    echo "program 0 Brassvelour"
    for i in "${!names[@]}"; do echo "parameter $i ${normalised[$i]} ${names[$i]}"; done
  } | python3 -c 'import base64, sys, zlib
data = sys.stdin.buffer.read()
print(base64.b64encode(len(data).to_bytes(4, "big") + zlib.compress(data)).decode())'
}
plugin_track() { # NAME TYPE FILENAME VALUES [STATE]
  local config=""
  [ -z "${5:-}" ] || config="<config key=\"state\">$5</config>"
  cat <<EOF
  <track name="$1" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <plugins>
    <plugin type="$2">
     <filename>$3</filename>
     <index>0</index>
     <activated>1</activated>
     <configs>$config</configs>
     <params>
$(params "$4")
     </params>
    </plugin>
   </plugins>
  </track>
EOF
}
mkdir -p "$work/session"
session="$work/session/check.qtr"
{
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="0.9.31" name="check">
 <properties>
  <directory>$work/session</directory>
  <sample-rate>48000</sample-rate>
 </properties>
 <tracks>
EOF
  plugin_track CLAP CLAP "$clap" clap_units "$(clap_state)"
  plugin_track LV2 LV2 "$lv2_uri" normalised
  plugin_track VST VST "$vst" normalised
  echo ' </tracks>'
  echo '</session>'
} >"$session"
formats=(CLAP LV2 VST)

# One Qtractor process on the session; its main window's id and position.
qtractor_pid=0
start_qtractor() { # LOG
  LD_PRELOAD="$standin" qtractor "$session" >"$1" 2>&1 &
  qtractor_pid=$!
  pids+=($qtractor_pid)
  local found code since=$SECONDS
  # Slow on a busy machine: Qtractor's JACK client waits for the server.
  found=$("$drive" find "$session" 240)
  code=$?
  [ $((SECONDS - since)) -lt 20 ] || echo "note: the session took $((SECONDS - since)) s to open"
  read -r main main_x main_y _ <<<"$found"
  [ $code -eq 0 ] || {
    "$drive" png root "$artifacts/no-session-window.png"
    echo "find: status $code, '$found'" >&2
    "$drive" tree >&2
    cat "$1" >&2
    stop "Qtractor showed no window for the session"
  }
  sleep 2 # the tracks' plug-ins and their activation
}
# Qtractor runs a track's plug-ins only while it plays (or monitors): two
# seconds of playing (Space) hand them their first blocks.
play_briefly() { # SCREENSHOT
  "$drive" click $((main_x + 60)) $((main_y + 700))
  "$drive" keys space
  sleep 2
  "$drive" png root "$artifacts/$1.png"
  "$drive" keys space
  sleep 0.5
}
main_title() { "$drive" tree "$main" | head -n1 | sed 's/.*"\(.*\)"$/\1/'; }
# Windows on the screen besides the main one: a dialog means a click was wanted.
other_windows() { "$drive" tree | awk 'NR > 1 && /^  0x/ && / viewable / && !/check\.qtr/'; }
# Where a track's plug-in list shows its first entry, in root coordinates.
plugin_entry() { echo $((main_x + 180)) $((main_y + 179 + 96 * $1)); }

# Opens a track's plug-in editor (a double click on its entry); sets
# editor (Qtractor's window) and editor_x, editor_y.
open_editor() { # TRACK_NUMBER FORMAT
  local x y
  read -r x y < <(plugin_entry "$1")
  "$drive" click "$x" "$y" 1 2
  editor=""
  read -r editor editor_x editor_y _ < <("$drive" find " - $2" 15) || return 1
  sleep 1 # the first drawing pass
}
# Is the plug-in's window inside Qtractor's, at the editor's size?
embedded() { "$drive" tree "$editor" | tail -n +2 | grep -q ' 500 375 viewable'; }
# The splash's lower line closes it; on a busy machine the first click may
# come before the editor takes clicks, so it is tried until the area changes.
dismiss_splash() {
  local before
  before=$("$drive" hash "$editor" 50 120 400 120)
  for _ in 1 2 3 4 5; do
    "$drive" click $((editor_x + 250)) $((editor_y + 190))
    sleep 0.5
    [ "$("$drive" hash "$editor" 50 120 400 120)" = "$before" ] || return 0
  done
}
# The editor's pixels left of the level meters, which move with the audio.
editor_hash() { "$drive" hash "$editor" 0 0 430 375; }
# Saves with Ctrl+S over the track list; waits for the file to change.
save_session() {
  local before
  before=$(stat -c %Y.%s "$session")
  "$drive" click $((main_x + 60)) $((main_y + 700))
  "$drive" keys ctrl+s
  for _ in $(seq 50); do
    [ "$(stat -c %Y.%s "$session")" != "$before" ] && [[ "$(main_title)" != *modified* ]] && return 0
    sleep 0.2
  done
  return 1
}
# Closes the main window as a window manager's close button would.
quit_qtractor() { # LABEL
  local code
  "$drive" close "$main"
  for _ in $(seq 100); do kill -0 "$qtractor_pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$qtractor_pid" 2>/dev/null; then
    "$drive" png root "$artifacts/$1-quit-hung.png"
    fail "Qtractor did not quit ($1)"
    return
  fi
  wait "$qtractor_pid"
  code=$?
  [ $code -eq 0 ] && echo "Qtractor quit with status 0 ($1)" || fail "Qtractor exited with status $code ($1)"
}
# A plug-in's entry in a saved session, by track, without its editor's
# position, in an order of its own: Qtractor writes the parameters and the
# configuration's attributes in no fixed order.
plugin_section() { # FILE TRACK
  awk -v t="$2" '/<track / { on = index($0, "name=\"" t "\"") > 0 } on && /<plugin /, on && /<\/plugin>/' "$1" |
    grep -v -e '<editor-pos>' -e '<form-pos>' |
    awk '
      /<param / { match($0, /index="[0-9]+"/); i = substr($0, RSTART + 7, RLENGTH - 8) + 0
                  match($0, /name="[^"]*"/); name = substr($0, RSTART, RLENGTH)
                  value = $0; sub(/.*">/, "", value); sub(/<.*/, "", value)
                  params[i] = "param " i " " name " " value; next }
      /<config / { match($0, / key="[^"]*"/); config = "config" substr($0, RSTART, RLENGTH) " "
                   line = $0; sub(/.*>/, "", line); config = config line
                   if ($0 ~ /<\/config>/) { print config; config = "" } ; next }
      config != "" { line = $0; gsub(/[ \t]/, "", line); config = config line
                     if ($0 ~ /<\/config>/) { print config; config = "" } ; next }
      { print }
      END { for (i = 0; i < 64; ++i) if (i in params) print params[i] }'
}
saved_value() { # FILE TRACK NAME
  plugin_section "$1" "$2" | awk -v n="name=\"$3\"" '/^param / && index($0, n) { print $NF }'
}

echo "== Qtractor $(dpkg-query -W -f='${Version}' qtractor 2>/dev/null): opening the session =="
start_qtractor "$work/qtractor-1.log"
"$drive" png root "$artifacts/session-opened.png"
[ -z "$(other_windows)" ] || fail "the session opened with other windows: $(other_windows)"
play_briefly session-playing

declare -A dragged_hash
drag_pixels=(40 60 80)
for track in 0 1 2; do
  format=${formats[$track]}
  if ! open_editor "$track" "$format"; then
    "$drive" png root "$artifacts/${format,,}-no-editor.png"
    fail "the $format editor did not open"
    continue
  fi
  "$drive" png "$editor" "$artifacts/${format,,}-editor.png"
  embedded && echo "$format editor: open, embedded in Qtractor's window" ||
    fail "the $format editor is not inside Qtractor's window"
  dismiss_splash
  # FeedBack's knob, dragged up.
  "$drive" drag $((editor_x + 372)) $((editor_y + 100)) $((editor_x + 372)) \
    $((editor_y + 100 - drag_pixels[track])) 10
  "$drive" keys Escape
  sleep 0.5
  "$drive" png "$editor" "$artifacts/${format,,}-editor-dragged.png"
  dragged_hash[$format]=$(editor_hash)
  "$drive" close "$editor"
  sleep 0.5
done
save_session || fail "Qtractor did not save the session"
cp "$session" "$work/saved-1.qtr"
cp "$session" "$artifacts/saved-first.qtr"
quit_qtractor "first run"

for track in 0 1 2; do
  format=${formats[$track]}
  before=$(printf '%s' "${normalised[0]}")
  count=$(plugin_section "$work/saved-1.qtr" "$format" | grep -c '^param ')
  [ "$count" -eq ${#names[@]} ] || fail "Qtractor saved $count parameters for the $format build"
  after=$(saved_value "$work/saved-1.qtr" "$format" FeedBack)
  echo "$format: FeedBack $before before the drag, $after in the session Qtractor saved"
  awk -v a="$after" -v b="$before" 'BEGIN { exit !(a != "" && a + 0 > b + 0) }' ||
    fail "the $format drag did not reach the value Qtractor saves"
  for i in "${!names[@]}"; do
    [ "$i" -eq 0 ] && continue
    want=${normalised[$i]}
    [ "$format" = CLAP ] && want=${clap_units[$i]}
    got=$(saved_value "$work/saved-1.qtr" "$format" "${names[$i]}")
    awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; exit !(a != "" && d * d < 1e-10) }' ||
      fail "$format ${names[$i]}: set to $want, saved as '$got'"
  done
done
for format in CLAP LV2; do
  plugin_section "$work/saved-1.qtr" "$format" | grep -q '^config ' ||
    fail "Qtractor saved no $format plug-in state"
done

echo "== reopening the saved session in a new process =="
start_qtractor "$work/qtractor-2.log"
[ -z "$(other_windows)" ] || fail "the session reopened with other windows: $(other_windows)"
play_briefly session-reopened-playing
for track in 0 1 2; do
  format=${formats[$track]}
  if ! open_editor "$track" "$format"; then
    fail "the $format editor did not open again"
    continue
  fi
  dismiss_splash
  "$drive" keys Escape
  sleep 0.5
  "$drive" png "$editor" "$artifacts/${format,,}-editor-reopened.png"
  [ "$(editor_hash)" = "${dragged_hash[$format]}" ] &&
    echo "$format editor: shows what it showed when saved" ||
    fail "the reopened $format editor does not show what it showed when saved"
  "$drive" close "$editor"
  sleep 0.5
done
# Mute on and off again: the session changes, the plug-ins do not.
read -r mute_x mute_y < <(echo $((main_x + 75)) $((main_y + 206)))
"$drive" click "$mute_x" "$mute_y"
sleep 0.3
"$drive" click "$mute_x" "$mute_y"
sleep 0.3
save_session || fail "Qtractor did not save the reopened session"
for format in "${formats[@]}"; do
  if diff <(plugin_section "$work/saved-1.qtr" "$format") <(plugin_section "$session" "$format") \
    >"$work/diff-$format.txt"; then
    echo "$format: every value and the plug-in's state saved again as before"
  else
    fail "$format's values or state changed across reopening:"
    cat "$work/diff-$format.txt" >&2
  fi
done
cp "$session" "$artifacts/saved-again.qtr"
"$drive" png root "$artifacts/session-reopened.png"
quit_qtractor "second run"

grep -h -i -e 'error' -e 'fail' -e 'warning' "$work"/qtractor-*.log | sort -u | sed 's/^/qtractor said: /'
echo "check-qtractor took $((SECONDS - started)) s; screenshots in $artifacts"
[ $status -eq 0 ] && echo "Qtractor: all three builds open, take a drag, save and reopen"
exit $status
