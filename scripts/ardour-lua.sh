# Sourced by the scripts that drive headless Ardour 7 (ardour7-lua) by hand: transport-check.sh
# and ardour-export-check.sh.
#
#   ardour_session_lua PROCESSOR    prints the Lua that starts the Dummy backend at 48 kHz with
#                                   512-frame buffers and creates the session "check" in the folder
#                                   $QUENLIS_DIR names, with one stereo track, `track`, whose first
#                                   processor is the Lua DSP script named PROCESSOR; `dir` holds
#                                   that folder for the lines that follow.

ardour_session_lua()
{
    cat <<LUA
local dir = os.getenv ("QUENLIS_DIR")
ARDOUR.config ():set_hide_dummy_backend (false)
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000); AudioEngine:set_buffer_size (512)
AudioEngine:start (false)
create_session (dir .. "/session", "check", 48000)
local track = Session:new_audio_track (2, 2, nil, 1, "mix", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "$1"), 0, nil, true)
LUA
}
