-- Renders the shared test signal through Tonmark's VST 3 bundle in a
-- headless Ardour session ("None (Dummy)" backend): a stereo track with the
-- test signal generator and Tonmark, exported as 32-bit float WAV.
-- Run by tests/vst3/ardour_render.sh, which sets these:
local dir = os.getenv ("TONMARK_ARDOUR_DIR")
local frames = tonumber (os.getenv ("TONMARK_ARDOUR_FRAMES"))
local preset = os.getenv ("TONMARK_ARDOUR_PRESET")
local dry = os.getenv ("TONMARK_ARDOUR_DRY") == "1"  -- the signal alone, no plug-in
-- The format to load, by Ardour's plug-in type name: VST3 by default, LV2
-- for tests/lv2/ardour_render.sh.
local format = os.getenv ("TONMARK_ARDOUR_FORMAT") or "VST3"
local kind = ARDOUR.PluginType[format]
assert (kind, "no plug-in type " .. format)

assert (AudioEngine:set_backend ("None (Dummy)", "", ""))
local s = create_session (dir .. "/session", "render", 48000)
assert (s, "no session")

local tracks = s:new_audio_track (2, 2, nil, 1, "Tonmark", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local gen = ARDOUR.LuaAPI.new_luaproc (s, "Tonmark Test Signal")
assert (not gen:isnil (), "no test signal generator")
assert (track:add_processor_by_index (gen, 0, nil, true) == 0)

-- Ardour knows the plug-ins its scanner put in the cache (the script runs
-- ardour-vst3-scanner first).
local found = nil
if not dry then
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.name == "Velkora Tonmark" and p.type == kind then found = p end
end
assert (found, "Ardour found no Tonmark " .. format)
local fx = ARDOUR.LuaAPI.new_plugin (s, found.unique_id, kind, "")
assert (not fx:isnil (), "Tonmark did not load")
assert (track:add_processor_by_index (fx, 1, nil, true) == 0)
print ("tonmark:", found.unique_id)
end

local e = s:simple_export ()
e:set_folder (dir)
e:set_name ("ardour")
e:set_range (0, frames)
assert (e:set_preset (preset), "no export preset")
assert (e:run_export (), "export failed")
-- The frames the generator ran (silence) before the signal started: the
-- plug-in, added after it, ran as many or a few engine cycles fewer.
print ("silent frames:", math.floor (ARDOUR.LuaAPI.get_processor_param (gen, 0)))
print ("cycle:", s:get_block_size ())
print ("exported")
-- Out before the session is torn down: Ardour has been seen to abort there,
-- and what a program that aborts had buffered for a file is lost (the
-- script would not know that the export was done, nor its silence).
io.stdout:flush ()
-- TONMARK_ARDOUR_ABORT=1: this tool aborts here, as it has been seen to
-- (the test of the script's way with such an end).
if os.getenv ("TONMARK_ARDOUR_ABORT") == "1" then os.execute ("kill -ABRT $PPID") end
close_session ()
