# Sourced by the scripts that drive headless Ardour 7 (ardour7-lua) by hand: transport-check.sh,
# transport-fade-check.sh, bypass-fade-check.sh, level-match-check.sh, ardour-export-check.sh and
# ardour-preset-check.sh.
#
#   ardour_artefacts BUILD          sets `artefacts` to the Release artefacts of the build folder
#                                   BUILD, and fails when its LV2 or VST3 bundle is missing
#   ardour_xvfb_run COMMAND...      runs COMMAND under xvfb-run on the first free X display from
#                                   $QUENLIS_CHECK_DISPLAY's number on (":91"), by default from :99
#   ardour_engine_lua               prints the Lua that starts the Dummy backend at 48 kHz with
#                                   $ardour_buffer-frame buffers (512 unless the script sets it);
#                                   `dir` holds the folder $QUENLIS_DIR names
#   ardour_session_lua PROCESSOR    prints the Lua that starts the Dummy backend as above and
#                                   creates the session "check" in the folder
#                                   $QUENLIS_DIR names, with one stereo track, `track`, whose first
#                                   processor is the Lua DSP script named PROCESSOR; `dir` holds
#                                   that folder for the lines that follow.
#   ardour_silence_script           writes the Lua DSP script "Quenlis Check Silence" (silence on
#                                   every channel) into $HOME's Ardour scripts folder
#   ardour_check_plugin_lua         prints the Lua that puts Quenlis's LV2 build after the
#                                   track's first processor and loads its preset "transport check"
#                                   (check-reference.sh writes it); `plugin` holds the plug-in
#                                   and `p` its processor
#   ardour_vst3_session_lua FIRST [THIRD]
#                                   prints the Lua that saves the session "check" as
#                                   ardour_session_lua makes it with the Lua DSP script FIRST first,
#                                   Quenlis's VST3 build second and the Lua DSP script THIRD third
#   ardour_reopen_lua               prints the Lua that starts the Dummy backend as above and opens
#                                   the saved session "check" again; `route` holds its track
#   ardour_put_vst3_state FILE PRESET
#                                   writes the state in the VST3 preset file PRESET into the VST3
#                                   plug-in's place in the saved session FILE. (Builds before the
#                                   framework patch 0015-vst3-deferred-param-restart hung Ardour 7.3
#                                   when it loaded a VST3 preset; opening a session never did, so
#                                   the checks take this road for every build.)
#   ardour_recorder_script CAPACITY writes the Lua DSP script "Quenlis Check Recorder", which keeps
#                                   up to CAPACITY frames of what passes it in its shared memory:
#                                   [0] frames kept, [1] recording (set by the session script),
#                                   [2] the frames kept when the transport last began to roll (-1
#                                   until it does while recording), then the left channel, then
#                                   the right
#   ardour_recording_lua CAPACITY   prints the Lua that, with `shm` the recorder's memory and
#                                   `head` its first floats, stops recording, writes what was kept
#                                   to `dir`/take.f32 (raw stereo float frames) and closes the
#                                   session
#   ardour_run DIR SCRIPT           runs ardour7-lua on the Lua file SCRIPT under ardour_xvfb_run
#                                   (180 s at most) with QUENLIS_DIR=DIR and $artefacts/LV2 and
#                                   $ardour_states/lv2 on LV2_PATH ($ardour_states: the folder
#                                   check_reference wrote); what it prints goes to SCRIPT.log
#   ardour_take KIND DIR COMMAND... records in DIR what passes "Quenlis Check Recorder" after
#                                   Quenlis's KIND build (lv2 or vst3) holding the state that chooses
#                                   B, with the Lua DSP script $ardour_source in front ("Quenlis
#                                   Check Silence" unless the script sets it): LV2 loads the preset
#                                   (ardour_check_plugin_lua); VST3 has Ardour index the bundle in
#                                   $HOME/.vst3 (a first session lists it as new, Ardour's own
#                                   scanner then indexes it), saves a session
#                                   (ardour_vst3_session_lua), writes $ardour_states's VST3 state
#                                   into it (ardour_put_vst3_state) and opens it again. COMMAND prints
#                                   the Lua that then plays and records, with `p` the plug-in's
#                                   processor, `shm` the recorder's memory and `head` its first
#                                   floats, and ends with ardour_recording_lua. It prints the line
#                                   "recorded N frames" (and any error) and fails without a recording
#                                   in DIR/take.f32. The Lua DSP scripts must be written first.

ardour_artefacts()
{
    artefacts=$(realpath "$1")/Quenlis_artefacts/Release
    [ -d "$artefacts/LV2/Quenlis.lv2" ] && [ -d "$artefacts/VST3/Quenlis.vst3" ] || { echo "build the plug-in first" >&2; exit 1; }
}

ardour_xvfb_run()
{
    local from=()
    [ -z "${QUENLIS_CHECK_DISPLAY:-}" ] || from=(-n "${QUENLIS_CHECK_DISPLAY#:}")
    xvfb-run -a "${from[@]}" "$@"
}

ardour_engine_lua()
{
    cat <<LUA
local dir = os.getenv ("QUENLIS_DIR")
ARDOUR.config ():set_hide_dummy_backend (false)
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000); AudioEngine:set_buffer_size (${ardour_buffer:-512})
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

ardour_recorder_script()
{
    mkdir -p "$HOME/.config/ardour7/scripts"
    cat > "$HOME/.config/ardour7/scripts/_quenlis_recorder.lua" <<LUA
ardour { ["type"] = "dsp", name = "Quenlis Check Recorder", category = "Utility", license = "MIT",
         author = "Quenlis", description = [[Keeps what passes, sample by sample]] }
local capacity = $1
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
local rolled = false
function dsp_init (rate)
	self:shmem ():allocate (3 + 2 * capacity); self:shmem ():clear ()
	self:shmem ():to_float (0):array ()[3] = -1
end
function dsp_run (ins, outs, n_samples)
	for c = 1, #ins do
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	local shm = self:shmem ()
	local head = shm:to_float (0):array ()
	local rolling = Session:transport_rolling ()
	if head[2] == 0 then rolled = rolling; return end
	local at = math.floor (head[1])
	if rolling and not rolled then head[3] = at end
	rolled = rolling
	local n = math.min (n_samples, capacity - at)
	if n <= 0 then return end
	ARDOUR.DSP.copy_vector (shm:to_float (3 + at), ins[1], n)
	ARDOUR.DSP.copy_vector (shm:to_float (3 + capacity + at), ins[2], n)
	head[1] = at + n
end
LUA
}

ardour_recording_lua()
{
    cat <<LUA
head[2] = 0
ARDOUR.LuaAPI.usleep (100000)

local kept = math.floor (head[1])
local l = shm:to_float (3):array ()
local r = shm:to_float (3 + $1):array ()
local file = io.open (dir .. "/take.f32", "wb")
local parts = {}
for i = 1, kept do
	parts[#parts + 1] = string.pack ("<ff", l[i], r[i])
	if #parts == 4096 then file:write (table.concat (parts)); parts = {} end
end
file:write (table.concat (parts))
file:close ()
print (string.format ("recorded %d frames", kept))
close_session ()
LUA
}

ardour_vst3_session_lua()
{
    ardour_session_lua "$1"
    cat <<'LUA'
ARDOUR.LuaAPI.list_plugins ()
local p = ARDOUR.LuaAPI.new_plugin (Session, "ABCDEF019182FAEB42726C77516E6C73", ARDOUR.PluginType.VST3, "")
assert (not p:isnil (), "Quenlis VST3 not found")
track:add_processor_by_index (p, 1, nil, true)
LUA
    [ -z "${2:-}" ] || echo "track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, \"$2\"), 2, nil, true)"
    cat <<'LUA'
Session:save_state ("", false, false, false, false, false)
p = nil; track = nil
collectgarbage ()
close_session ()
LUA
}

ardour_reopen_lua()
{
    ardour_engine_lua
    cat <<'LUA'
load_session (dir .. "/session", "check")
local route = Session:route_by_name ("mix")
assert (not route:isnil (), "the saved track was not found")
LUA
}

ardour_put_vst3_state()
{
    python3 - "$1" "$2" <<'EOF'
import base64, re, sys
path, preset = sys.argv[1:]
text = open(path).read()
chunk = base64.b64encode(open(preset, "rb").read()).decode()
text, count = re.subn(r'(<Processor [^>]*type="vst3"[^>]*>.*?<chunk>)[^<]*(</chunk>)', lambda m: m.group(1) + chunk + m.group(2), text, flags=re.S)
if count != 1:
    sys.exit(f"{path}: {count} VST3 states found")
open(path, "w").write(text)
EOF
}

ardour_run()
{
    QUENLIS_DIR=$1 LV2_PATH=$artefacts/LV2:${ardour_states:?}/lv2 \
        ardour_xvfb_run timeout 180 ardour7-lua "$2" > "$2.log" 2>&1 || true
}

ardour_take()
{
    local kind=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    if [ "$kind" = vst3 ]; then
        { ardour_session_lua "Quenlis Check Silence"; echo "ARDOUR.LuaAPI.list_plugins (); close_session ()"; } > "$dir/list.lua"
        ardour_run "$dir/list" "$dir/list.lua"
        LD_LIBRARY_PATH=/usr/lib/ardour7 ardour_xvfb_run timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Quenlis.vst3" \
            > "$dir/scan.log" 2>&1 || { cat "$dir/scan.log" >&2; exit 1; }
        ardour_vst3_session_lua "${ardour_source:-Quenlis Check Silence}" "Quenlis Check Recorder" > "$dir/save.lua"
        ardour_run "$dir" "$dir/save.lua"
        [ -f "$dir/session/check.ardour" ] || { cat "$dir/save.lua.log" >&2; echo "ardour-vst3: no session saved" >&2; exit 1; }
        ardour_put_vst3_state "$dir/session/check.ardour" "${ardour_states:?}/transport-check.vstpreset"
        { ardour_reopen_lua; cat <<'LUA'; } > "$dir/take.lua"
local p = route:nth_plugin (1)
local shm = route:nth_plugin (2):to_insert ():plugin (0):to_luaproc ():shmem ()
LUA
    else
        { ardour_session_lua "${ardour_source:-Quenlis Check Silence}"; ardour_check_plugin_lua; cat <<'LUA'; } > "$dir/take.lua"
local recorder = ARDOUR.LuaAPI.new_luaproc (Session, "Quenlis Check Recorder")
track:add_processor_by_index (recorder, 2, nil, true)
local shm = recorder:to_insert ():plugin (0):to_luaproc ():shmem ()
LUA
    fi
    { echo "local head = shm:to_float (0):array ()"; "$@"; } >> "$dir/take.lua"
    ardour_run "$dir" "$dir/take.lua"
    grep -E '^recorded|Error|assert' "$dir/take.lua.log" || { cat "$dir/take.lua.log" >&2; exit 1; }
    [ -s "$dir/take.f32" ] || { echo "ardour-$kind: no recording" >&2; exit 1; }
}
