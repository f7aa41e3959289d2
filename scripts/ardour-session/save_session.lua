-- ardour7-lua save_session.lua SESSION_DIR NAME PLUGIN_NAME EXPORT_DIR VALUE...
-- Creates a session with one stereo track: the test clicks, then the plug-in
-- with program 1 loaded and the given parameter values. Exports 3 s of the
-- master bus as "before.wav", saves, and prints what it set.
local dir, name, plugin_name, export_dir = arg[1], arg[2], arg[3], arg[4]
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (dir, name, 48000)
assert (session, "cannot create the session in " .. dir)

local track = session:new_audio_track (2, 2, nil, 1, "Delay",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local clicks = ARDOUR.LuaAPI.new_luaproc (session, "Brassvelour Session Check Clicks")
assert (not clicks:isnil (), "the test clicks script is not found")
track:add_processor_by_index (clicks, 0, nil, true)
local insert = ARDOUR.LuaAPI.new_plugin (session, plugin_name, ARDOUR.PluginType.LXVST, "")
assert (not insert:isnil (), "Ardour does not know the plug-in " .. plugin_name)
track:add_processor_by_index (insert, 1, nil, true)
local plugin = insert:to_insert ():plugin (0)

-- Ardour lists a VST 2.4 plug-in's programs as presets "VST:<id>:<4 digits>".
local program1 = plugin:preset_by_uri (string.format ("VST:%s:0001", plugin:unique_id ()))
assert (program1 and program1.valid, "Ardour offers no program 1")
assert (plugin:load_preset (program1), "loading program 1 failed")
for i = 5, #arg do
  assert (ARDOUR.LuaAPI.set_processor_param (insert, i - 5, tonumber (arg[i])), "cannot set parameter " .. (i - 5))
end
for i = 0, plugin:parameter_count () - 1 do
  print (string.format ("parameter %d %.9g %s", i, ARDOUR.LuaAPI.get_processor_param (insert, i, true), plugin:parameter_label (i)))
end
print ("preset " .. plugin:last_preset ().label)

local export = session:simple_export ()
export:set_range (0, 3 * 48000)
export:set_folder (export_dir)
export:set_name ("before")
assert (export:set_preset ("6f1c2a52-9d0e-4c1b-8a57-b2a55e1c0f3d"), "the export preset is not installed")
assert (export:run_export (), "the export failed")
session:save_state ("", false, false, false, false, false)
print ("saved")
close_session ()
