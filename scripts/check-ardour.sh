#!/usr/bin/env bash
# check-ardour.sh [BUILD_DIR]: the LV2 bundle in Ardour 7, on demand (slow, and
# skipped when Ardour is not installed; the test command does not run it).
# Ardour's headless Lua session (ardour7-lua), on a JACK server with the dummy
# driver, finds the plug-in by its URI, inserts it on two audio tracks and
# renders (bounces) one second through each: a silent track comes out as the
# plug-in's own anti-denormal noise (about 1e-20, its signature), a track with
# a sine generator before it comes out sounding. Exit status 0 when it passed
# or was skipped.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/release}" && pwd)
for tool in ardour7-lua jackd jack_wait; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-ardour: skipped: $tool is not installed (packages ardour, jackd2)"
    exit 0
  fi
done
bundles="$build/lv2-bundles"
if [ ! -f "$bundles/brassvelour.lv2/brassvelour_dsp.so" ]; then
  echo "check-ardour: $bundles/brassvelour.lv2 is not built (scripts/build.sh $build)" >&2
  exit 1
fi

work=$(mktemp -d)
server="brassvelour-ardour-$$"
jackd --no-realtime -n "$server" -d dummy -r 44100 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
jack_wait -w -s "$server" -t 10 >/dev/null

cat >"$work/check.lua" <<LUA
AudioEngine:set_backend("JACK", "", "")
assert(create_session("$work/session", "brassvelour-check", 44100), "no session")
local function newTrack(name)
  return Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, true):front()
end
local function newBrassvelour()
  return ARDOUR.LuaAPI.new_plugin(Session, "https://brassvelour.org/plugins/brassvelour",
                                  ARDOUR.PluginType.LV2, "")
end
-- One second bounced through the track up to \`endpoint\`; its peak.
local function peak(track, endpoint, includingIt)
  local region = track:bounce_range(0, 44100, ARDOUR.InterThreadInfo(), endpoint, includingIt, "check")
  return region:to_audioregion():maximum_amplitude(nil)
end

local plugin = newBrassvelour()
if plugin:isnil() then
  print("RESULT: FAIL: Ardour did not find https://brassvelour.org/plugins/brassvelour")
else
  print("found: " .. plugin:display_name())
  -- A silent track: what comes out is the plug-in's own anti-denormal noise,
  -- about 1e-20, which nothing else would put there.
  local silent = newTrack("Silent")
  silent:add_processor_by_index(plugin, 0, nil, true)
  local before = peak(silent, plugin, false)
  local noise = peak(silent, plugin, true)
  -- A tone through a second instance.
  local toned = newTrack("Tone")
  local tone = ARDOUR.LuaAPI.new_luaproc(Session, "SinGen")
  local echo = newBrassvelour()
  toned:add_processor_by_index(tone, 0, nil, true)
  toned:add_processor_by_index(echo, 1, nil, true)
  local sounding = peak(toned, echo, true)
  print(string.format("peaks: silence %g, after Brassvelour %g; a tone after Brassvelour %g",
                      before, noise, sounding))
  if before == 0 and noise > 1e-22 and noise < 1e-18 and sounding > 0.001 then
    print("RESULT: PASS")
  else
    print("RESULT: FAIL: the rendered audio does not show the plug-in at work")
  end
end
close_session()
LUA

export JACK_DEFAULT_SERVER="$server"
export LV2_PATH="$bundles:/usr/lib/lv2"
timeout 300 ardour7-lua "$work/check.lua" >"$work/ardour.log" 2>&1 || true
grep -E '^(found|peaks|RESULT):' "$work/ardour.log" || { tail -20 "$work/ardour.log" >&2; exit 1; }
grep -q '^RESULT: PASS' "$work/ardour.log"
