-- A session with one track (mono or stereo) holding three seconds of pink noise and the plug-in, as a user
-- would set it up; run by ardour7-lua (scripts/ardour-session.sh). The noise is a region of its own, bounced
-- from Ardour's noise generator, so that every export of the session plays the same samples.
local dir, name = os.getenv ("SESSION_DIR"), os.getenv ("SESSION_NAME")
local channels = tonumber (os.getenv ("TRACK_CHANNELS"))
local uri = os.getenv ("PLUGIN_URI")
local rate, seconds = 48000, 3

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0, "no audio engine")
assert (create_session (dir, name, rate), "no session")

local length = rate * seconds
local track = Session:new_audio_track (channels, 2, nil, 1, "track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()

local noise = ARDOUR.LuaAPI.new_luaproc (Session, "ACE Noise")
assert (not noise:isnil (), "no noise generator")
track:add_processor_by_index (noise, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param (noise, 1, 2) -- pink
local region = track:to_track ():bounce_range (0, length, ARDOUR.InterThreadInfo (), noise, true, "noise")
assert (not region:isnil (), "no region")
-- no fades at the region's ends: the track plays the samples as they are
region:to_audioregion ():set_fade_in_active (false)
region:to_audioregion ():set_fade_out_active (false)
track:to_track ():playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
track:remove_processor (noise, nil, true)

local plugin = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
assert (not plugin:isnil (), "the plug-in is not found (LV2_PATH)")
track:add_processor_by_index (plugin, 0, nil, true)

Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made: " .. dir)
