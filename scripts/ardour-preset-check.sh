#!/usr/bin/env bash
# Saves and loads a user preset of Quenlis in headless Ardour 7 (ardour7-lua, Dummy backend), the
# way Ardour's preset menu does, in its VST3 and its LV2 build: A/B set to B, the preset "x"
# saved, A/B set back to A, the preset loaded. For each build it prints
#   loaded=yes value_restored=yes   the load returned and A/B reads B again, at once and later
#   loaded=hung                     the load never returned (the session is killed after a while)
# A check by hand with a real host, never part of the tests.
#   scripts/ardour-preset-check.sh [build folder]        (default: build)
# QUENLIS_XVFB_SERVERNUM picks the X display number the plug-in gets (default: the first free one).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh

build=$(realpath "${1:-build}")
artefacts=$build/Quenlis_artefacts/Release
[ -d "$artefacts/LV2/Quenlis.lv2" ] && [ -d "$artefacts/VST3/Quenlis.vst3" ] || { echo "build the plug-in first" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }; rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.vst3"
cp -r "$artefacts/VST3/Quenlis.vst3" "$HOME/.vst3/"
ardour_silence_script

# One X server for the scanner and the sessions: the plug-in's windowing code wants a display.
display=${QUENLIS_XVFB_SERVERNUM:-99}
if [ -z "${QUENLIS_XVFB_SERVERNUM:-}" ]; then
    while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
fi
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=:$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb :$display did not start" >&2; exit 1; }

# Ardour's own scanner indexes the VST3 bundle.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Quenlis.vst3" \
    > "$work/scan.log" 2>&1 || { cat "$work/scan.log" >&2; exit 1; }

{ ardour_session_lua "Quenlis Check Silence"; cat <<'LUA'; } > "$work/preset.lua"
local kind = os.getenv ("QUENLIS_KIND")
ARDOUR.LuaAPI.list_plugins ()   -- reads the scanner's cache
local p = kind == "lv2" and ARDOUR.LuaAPI.new_plugin (Session, "https://brellow.audio/plugins/quenlis", ARDOUR.PluginType.LV2, "")
                         or ARDOUR.LuaAPI.new_plugin (Session, "ABCDEF019182FAEB42726C77516E6C73", ARDOUR.PluginType.VST3, "")
assert (not p:isnil (), "Quenlis " .. kind .. " not found")
track:add_processor_by_index (p, 1, nil, true)
local insert = p:to_insert ()
local plugin = insert:plugin (0)

-- The A/B control as Ardour shows it: a port parameter in the VST3 build, a property in the LV2 one.
local listenB
local automatable = insert:to_automatable ()
for param in automatable:all_automatable_params ():iter () do
	local control = automatable:automation_control (param, false)
	if not control:isnil () and (control:name () == "A/B" or control:name ():find (":listenB$")) then listenB = control end
end
assert (listenB, "no A/B control")

-- Each setting goes to the plug-in through the running engine before it is read or saved.
local function set (value)
	listenB:set_value (value, PBD.GroupControlDisposition.NoGroup)
	ARDOUR.LuaAPI.usleep (300000)
end
local function value () return listenB:get_value () end

set (1)
assert (value () == 1, "A/B did not go to B")
assert (plugin:save_preset ("x").valid, "the preset was not saved")
set (0)
assert (value () == 0, "A/B did not go back to A")

io.stderr:write ("loading\n")
local loaded = plugin:load_preset (plugin:preset_by_label ("x"))
local atOnce = value ()
ARDOUR.LuaAPI.usleep (500000)
local later = value ()
print (string.format ("loaded=%s value_restored=%s (A/B at once %s, 0.5 s later %s)",
                      loaded and "yes" or "no", (atOnce == 1 and later == 1) and "yes" or "no", atOnce, later))
close_session ()
LUA

for kind in vst3 lv2; do
    mkdir -p "$work/$kind"
    set +e
    QUENLIS_KIND=$kind QUENLIS_DIR=$work/$kind LV2_PATH=$artefacts/LV2 \
        timeout -k 5 90 ardour7-lua "$work/preset.lua" > "$work/$kind.log" 2>&1
    set -e
    if grep -q '^loaded=' "$work/$kind.log"; then
        grep -E '^loaded=' "$work/$kind.log" | sed "s/^/$kind: /"
    elif grep -q '^loading' "$work/$kind.log"; then
        echo "$kind: loaded=hung"
    else
        echo "$kind: the check did not reach the load:" >&2
        grep -E "Error|parameter" "$work/$kind.log" | sed "s/^/$kind: /" >&2 || tail -5 "$work/$kind.log" >&2
    fi
done
