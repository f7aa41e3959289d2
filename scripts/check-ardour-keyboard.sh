#!/usr/bin/env bash
# check-ardour-keyboard.sh [--install] [BUILD_DIR] [ARTIFACTS_DIR]
# Does the editor leave Ardour its keyboard? Runs Ardour 7 (None (Dummy)
# backend, a HOME of its own) under a private Xvfb with a window manager
# (openbox), opens the editor of a track's Brassvelour (from BUILD_DIR,
# default build/release) and types Space with the pointer outside the
# editor, over it, after closing the splash, after a click on the background
# and after a click on a knob or the slider; whether Ardour's transport
# rolls is read off its clock. After such a click Left must move the
# control instead, and Escape or a background click must give the keyboard
# back.
# Prints one line per case, leaves screenshots in ARTIFACTS_DIR (default
# artifacts/ardour-keyboard) and exits 1 when a case fails. Skipped when a
# tool is missing; --install installs them first (scripts/packages-on-demand/
# ardour-keyboard.txt). CHECK_ARDOUR_WM=none runs without a window manager;
# CHECK_ARDOUR_KEEP=SECONDS leaves Ardour running for a look. The positions
# it clicks are those of Ardour 7.3 on a 1600x1000 screen.
# Slow: run on demand, not in run-tests.sh.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"
artifacts="$top/artifacts/ardour-keyboard"
positional=0
for arg in "$@"; do
  case "$arg" in
    --install) "$top/scripts/install-deps.sh" "$top/scripts/packages-on-demand/ardour-keyboard.txt" ;;
    -h|--help) sed -n '2,17s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *)
      if [ $positional = 0 ]; then build=$arg; else artifacts=$arg; fi
      positional=$((positional + 1))
      ;;
  esac
done
bundle=$(realpath -m "$build/Brassvelour.vst")
artifacts=$(realpath -m "$artifacts")

skip() {
  echo "check-ardour-keyboard: skipped: $*" \
    "(--install installs what it needs)"
  exit 0
}
for tool in ardour ardour7-lua Xvfb xdotool xwininfo import compare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
scanner=$(ls /usr/lib/ardour7/ardour-vst-scanner 2>/dev/null) || skip "no ardour-vst-scanner"
so=$(find "$bundle/Contents" -name '*.so' 2>/dev/null | head -n1)
[ -n "$so" ] || skip "no plug-in in $bundle (build the Brassvelour target)"
# Without a window manager nobody gives Ardour's windows the focus but
# Ardour itself.
wm=""
[ "${CHECK_ARDOUR_WM:-openbox}" = none ] || wm=$(command -v openbox) || skip "openbox is not installed"

mkdir -p "$artifacts"
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private HOME: the Dummy backend shown and started without asking,
# no first-run wizard, and the plug-in cache of this run only.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export LXVST_PATH=$bundle
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME"
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device=""
          output-device="" sample-rate="48000" buffer-size="1024" n-periods="0"
          input-latency="0" output-latency="0" lm-input="" lm-output="" active="1"
          use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

# Ardour lists the plug-in from its scanner's cache. A cache written in the
# same second as the plug-in was built is taken for stale, so the scan is
# done again a little later when the session finds no plug-in.
scan() {
  LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -q "$so" >"$work/scan.log" 2>&1 ||
    skip "Ardour's scanner failed on $so"
  unique_id=$(grep -o ' id="[0-9]*"' "$XDG_CACHE_HOME"/ardour7/vst/*.v2i | head -n1 | tr -dc 0-9)
  [ -n "$unique_id" ] || skip "Ardour's scanner found no plug-in"
}

# The session: one stereo track carrying the plug-in.
make_session() {
  rm -rf "$work/session"
  cat >"$work/session.lua" <<EOF
local s = create_session("$work/session", "keys", 48000)
assert(s, "no session")
local track = Session:new_audio_track(2, 2, nil, 1, "Keys",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "$unique_id", ARDOUR.PluginType.LXVST, "")
assert(not plugin:isnil(), "no plug-in")
track:add_processor_by_index(plugin, 0, nil, true)
Session:save_state("", false, false, false, false, false)
close_session()
EOF
  timeout 120 ardour7-lua "$work/session.lua" >"$work/session.log" 2>&1
  grep -q 'type="lxvst"' "$work/session/keys.ardour" 2>/dev/null
}
scan
if ! make_session; then
  sleep 2
  scan
  make_session || { cat "$work/session.log"; echo "check-ardour-keyboard: could not make the session"; exit 1; }
fi

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -noreset -nolisten tcp -screen 0 1600x1000x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 -u "$displayfd" number || { echo "check-ardour-keyboard: Xvfb did not start"; exit 1; }
export DISPLAY=:$number
if [ -n "$wm" ]; then
  "$wm" >"$work/wm.log" 2>&1 &
  pids+=($!)
  sleep 1
fi
ardour -a -n "$work/session/keys.ardour" >"$artifacts/ardour.log" 2>&1 &
pids+=($!)

wait_for_window() {  # name pattern, seconds
  local id t
  for ((t = 0; t < $2 * 2; ++t)); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
shot() { import -window root "$artifacts/$1.png" 2>/dev/null; }
origin() {  # window id -> "x y" of its top-left corner on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}

main=$(wait_for_window '^keys - Ardour$' 120) || { shot failed-start; echo "check-ardour-keyboard: Ardour did not open the session"; exit 1; }
sleep 5
read -r mx my < <(origin "$main")
echo "Ardour main window at $mx,$my"
# Mixer window (the Mix button), then a double-click on the plug-in in the
# track's strip opens its editor.
xdotool mousemove $((mx + 1326)) $((my + 72)) click 1
sleep 3
xdotool mousemove $((mx + 338)) $((my + 214)) click --repeat 2 --delay 80 1
pluginwin=$(wait_for_window '^Keys: Brassvelour' 30) || { shot failed-open; echo "check-ardour-keyboard: the editor did not open"; exit 1; }
sleep 3
# The editor's own window: the 500x375 one inside the plug-in window's socket.
editor=$(xwininfo -tree -id "$pluginwin" | awk '/500x375\+/{print $1}' | tail -n1)
[ -n "$editor" ] || { shot failed-editor; echo "check-ardour-keyboard: no editor window"; exit 1; }
read -r ex ey < <(origin "$editor")
read -r px py < <(origin "$pluginwin")
shot opened

clock() { import -window root -crop 150x24+$((mx + 663))+$((my + 32)) +repage "$1" 2>/dev/null; }
rolling() {
  clock "$work/clock1.png"
  sleep 0.8
  clock "$work/clock2.png"
  local d
  d=$(compare -metric AE "$work/clock1.png" "$work/clock2.png" null: 2>&1)
  [ "${d%% *}" != 0 ]
}
focus() { printf '0x%x' "$(xdotool getwindowfocus -f)"; }
click() { xdotool mousemove $((ex + $1)) $((ey + $2)) click 1; sleep 0.8; }

failures=0
# Types Space; reports whether the transport rolled, and stops it again.
space_case() {  # name, expectation (roll|still)
  local got
  xdotool key space
  sleep 0.5
  if rolling; then got=roll; else got=still; fi
  shot "$1"
  [ "$got" = roll ] && { xdotool key space; sleep 0.5; rolling && xdotool key space; sleep 0.3; }
  local verdict=ok
  [ "$got" = "$2" ] || { verdict=FAIL; failures=$((failures + 1)); }
  printf '%-28s Space: transport %-5s focus %s  %s\n' "$1" "$got" "$(focus)" "$verdict"
}

# The editor lets go of the keyboard: the focus is elsewhere (Ardour's).
focus_given_back() {  # name
  local verdict=ok
  if [ "$(focus)" = "$editor" ]; then verdict=FAIL; failures=$((failures + 1)); fi
  printf '%-28s focus %s  %s\n' "$1" "$(focus)" "$verdict"
}

echo "editor window $editor in plug-in window $pluginwin; focus $(focus)"
xdotool mousemove $((px + 150)) $((py + 15))  # the plug-in window's tool bar
sleep 0.3
space_case pointer-outside roll
xdotool mousemove $((ex + 250)) $((ey + 300))
sleep 0.3
space_case pointer-over-editor roll
click 251 189
space_case after-closing-splash roll
click 250 320
space_case after-background-click roll
# A clicked control takes the arrows: Space still starts the transport, Left
# changes what the control shows (a knob steps by a frame of its strip,
# which can take a few presses), Escape gives the keyboard back.
arrows_case() {  # name, x, y of the control, crop "WxH+X+Y" of what shows its value
  local name=$1 crop=$4 presses=0 moved=still verdict=ok d
  click "$2" "$3"
  local clicked_focus
  clicked_focus=$(focus)
  space_case "after-$name-click" roll
  local w=${crop%%x*} rest=${crop#*x}
  local h=${rest%%+*} xy=${rest#*+}
  local cx=${xy%%+*} cy=${xy#*+}
  local geometry="${w}x${h}+$((ex + cx))+$((ey + cy))"
  import -window root -crop "$geometry" +repage "$work/before.png" 2>/dev/null
  while [ "$presses" -lt 40 ] && [ "$moved" = still ]; do
    xdotool key Left
    presses=$((presses + 1))
    sleep 0.1
    import -window root -crop "$geometry" +repage "$work/after.png" 2>/dev/null
    d=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)
    [ "${d%% *}" != 0 ] && moved=moved
  done
  shot "after-$name-click-left"
  if [ "$moved" != moved ]; then verdict=FAIL; failures=$((failures + 1)); fi
  printf '%-28s Left: %s after %d presses, focus %s (after click %s)  %s\n' "after-$name-click" \
    "$moved" "$presses" "$(focus)" "$clicked_focus" "$verdict"
  xdotool key Escape
  sleep 0.5
  focus_given_back "$name-then-escape"
  space_case "$name-then-escape" roll
}
arrows_case knob 249 135 90x18+205+190    # Delay and its read-out
arrows_case slider 250 362 460x22+20+350  # Dry/Wet
click 249 135
click 250 320
focus_given_back knob-then-background
space_case knob-then-background roll

echo "check-ardour-keyboard: $failures failure(s); screenshots in $artifacts"
if [ -n "${CHECK_ARDOUR_KEEP:-}" ]; then
  echo "Ardour stays on DISPLAY=$DISPLAY for ${CHECK_ARDOUR_KEEP}s (editor $editor)"
  sleep "$CHECK_ARDOUR_KEEP"
fi
[ "$failures" = 0 ]
