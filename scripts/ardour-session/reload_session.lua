-- ardour7-lua reload_session.lua SESSION_DIR NAME EXPORT_DIR
-- Loads the saved session in a new process, prints the plug-in's parameter
-- values and the preset Ardour shows, exports the same 3 s as "after.wav",
-- compares the two exports, then finds out which program holds the values.
local dir, name, export_dir = arg[1], arg[2], arg[3]
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = load_session (dir, name)
assert (session, "cannot load the session")

local insert
for route in session:get_routes ():iter () do
  if route:name () == "Delay" then insert = route:nth_plugin (1) end
end
assert (insert and not insert:isnil (), "the plug-in is not in the reloaded session")
local plugin = insert:to_insert ():plugin (0)
local function print_parameters (prefix)
  for i = 0, plugin:parameter_count () - 1 do
    print (string.format ("%s %d %.9g %s", prefix, i, ARDOUR.LuaAPI.get_processor_param (insert, i, true), plugin:parameter_label (i)))
  end
end
print_parameters ("parameter")
print ("preset " .. plugin:last_preset ().label)

local export = session:simple_export ()
export:set_range (0, 3 * 48000)
export:set_folder (export_dir)
export:set_name ("after")
assert (export:set_preset ("6f1c2a52-9d0e-4c1b-8a57-b2a55e1c0f3d"), "the export preset is not installed")
assert (export:run_export (), "the export failed")

-- The samples of a 32-bit float WAV file.
local function samples (path)
  local file = assert (io.open (path, "rb"))
  local data = file:read ("a")
  file:close ()
  local at = 13
  while at < #data do
    local id, size = string.unpack ("<c4I4", data, at)
    if id == "data" then
      local values = {}
      for offset = at + 8, at + 7 + size - 3, 4 do values[#values + 1] = string.unpack ("<f", data, offset) end
      return values
    end
    at = at + 8 + size + size % 2
  end
  error ("no sound data in " .. path)
end
local before, after = samples (export_dir .. "/before.wav"), samples (export_dir .. "/after.wav")
local difference, peak = 0, 0
for i = 1, math.max (#before, #after) do
  difference = math.max (difference, math.abs ((before[i] or 1e9) - (after[i] or -1e9)))
  peak = math.max (peak, math.abs (before[i] or 0))
end
print (string.format ("samples %d %d peak %.9g difference %.9g", #before, #after, peak, difference))

-- Ardour sets the values on whichever program the plug-in has selected:
-- loading each program in turn shows where they went.
for program = 0, 1 do
  plugin:load_preset (plugin:preset_by_uri (string.format ("VST:%s:%04d", plugin:unique_id (), program)))
  print_parameters ("program" .. program)
end
print ("reloaded")
close_session ()
