# Sourced by the scripts that drive headless Ardour 7 (ardour7-lua) by hand: transport-check.sh,
# transport-fade-check.sh and ardour-export-check.sh.
#
#   ardour_engine_lua               prints the Lua that starts the Dummy backend at 48 kHz with
#                                   512-frame buffers; `dir` holds the folder $QUENLIS_DIR names
#   ardour_session_lua PROCESSOR    prints the Lua that starts the Dummy backend at 48 kHz with
#                                   512-frame buffers and creates the session "check" in the folder
#                                   $QUENLIS_DIR names, with one stereo track, `track`, whose first
#                                   processor is the Lua DSP script named PROCESSOR; `dir` holds
#                                   that folder for the lines that follow.
#   ardour_silence_script           writes the Lua DSP script "Quenlis Check Silence" (silence on
#                                   every channel) into $HOME's Ardour scripts folder
#   ardour_check_plugin_lua         prints the Lua that puts Quenlis's LV2 build after the
#                                   track's first processor and loads its preset "transport check"
#                                   (check-reference.sh writes it); `plugin` holds the plug-in

ardour_engine_lua()
{
    cat <<LUA
local dir = os.getenv ("QUENLIS_DIR")
ARDOUR.config ():set_hide_dummy_backend (false)
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000); AudioEngine:set_buffer_size (512)
AudioEngine:start (false)
LUA
}

ardour_session_lua()
{
    ardour_engine_lua
    cat <<LUA
create_session (dir .. "/session", "check", 48000)
local track = Session:new_audio_track (2, 2, nil, 1, "mix", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "$1"), 0, nil, true)
LUA
}

ardour_silence_script()
{
    mkdir -p "$HOME/.config/ardour7/scripts"
    cat > "$HOME/.config/ardour7/scripts/_quenlis_silence.lua" <<'LUA'
ardour { ["type"] = "dsp", name = "Quenlis Check Silence", category = "Utility", license = "MIT",
         author = "Quenlis", description = [[Silence on every channel]] }
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do ARDOUR.DSP.memset (outs[c], 0, n_samples) end
end
LUA
}

ardour_check_plugin_lua()
{
    cat <<'LUA'
ARDOUR.LuaAPI.list_plugins ()
local p = ARDOUR.LuaAPI.new_plugin (Session, "https://brellow.audio/plugins/quenlis", ARDOUR.PluginType.LV2, "")
assert (not p:isnil (), "Quenlis LV2 not found")
track:add_processor_by_index (p, 1, nil, true)
local plugin = p:to_insert ():plugin (0)
local preset = plugin:preset_by_label ("transport check")
assert (preset, "the check's preset was not found")
assert (plugin:load_preset (preset), "the check's preset did not load")
LUA
}
