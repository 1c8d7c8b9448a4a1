#!/usr/bin/env bash
# Saves and loads a user preset of Quenlis in headless Ardour 7 (ardour7-lua, Dummy backend), the
# way Ardour's preset menu does, in its VST3 and its LV2 build: A/B set to B, the preset "x"
# saved, A/B set back to A, the preset loaded. For each build it prints
#   loaded=yes value_restored=yes   the load returned and A/B is B again: as Ardour reads it at once
#                                   and 0.5 s later (VST3), in the plug-in's state (LV2, whose A/B
#                                   control Ardour does not update)
#   loaded=hung                     the load never returned (the session is killed after a while)
# A check by hand with a real host, never part of the tests.
#   scripts/ardour-preset-check.sh [build folder]        (default: build)
# QUENLIS_CHECK_DISPLAY (":91") picks the X display the plug-in gets (default: the first free one
# from :99 on).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh

ardour_artefacts "${1:-build}"

work=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }; rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.vst3"
# The copy keeps the build's times: Ardour takes the scanner's cache only when it is newer than the bundle.
cp -a "$artefacts/VST3/Quenlis.vst3" "$HOME/.vst3/"
ardour_silence_script

# One X server for the scanner and the sessions: the plug-in's windowing code wants a display.
display=${QUENLIS_CHECK_DISPLAY:-99}
display=${display#:}
if [ -z "${QUENLIS_CHECK_DISPLAY:-}" ]; then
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
print (string.format ("loaded=%s control_at_once=%s control_later=%s", loaded and "yes" or "no", atOnce, later))
-- What the plug-in itself holds after the load.
plugin:save_preset ("after")
close_session ()
LUA

# "yes" when the LV2 preset file's plug-in state holds B: the state is the framework's base64 of
# the session, where a true flag is the value marker 2 after its name.
lv2_listen_b()
{
    python3 - "$1" <<'PY'
import re, sys
try:
    text = open(sys.argv[1]).read()
except OSError:
    sys.exit(print("no (no state saved after the load)"))
size, encoded = re.search(r'StateString> "([^"]*)"', text).group(1).split(".", 1)
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = 0
for i, c in enumerate(encoded):
    bits |= table.index(c) << (6 * i)
data = bits.to_bytes((len(encoded) * 6 + 7) // 8, "little")[:int(size)]
at = data.find(b"listenB\0")
print("yes" if at >= 0 and data[at + 8:at + 11] == b"\x01\x01\x02" else "no")
PY
}

for kind in vst3 lv2; do
    mkdir -p "$work/$kind"
    set +e
    QUENLIS_KIND=$kind QUENLIS_DIR=$work/$kind LV2_PATH=$artefacts/LV2 \
        timeout -k 5 90 ardour7-lua "$work/preset.lua" > "$work/$kind.log" 2>&1
    set -e
    if line=$(grep -E '^loaded=' "$work/$kind.log"); then
        if [ $kind = vst3 ]; then
            # What Ardour reads: its control follows the VST3 parameter.
            case $line in *control_at_once=1.0\ control_later=1.0*) restored=yes ;; *) restored=no ;; esac
            echo "$kind: ${line%% *} value_restored=$restored (A/B read by Ardour: ${line#* })"
        else
            # Ardour's control for an LV2 property keeps no boolean the plug-in sends (docs/hosts.md):
            # the plug-in's own state, saved after the load, says what it holds.
            restored=$(lv2_listen_b "$HOME/.lv2/Quenlis_after.lv2/after.ttl")
            echo "$kind: ${line%% *} value_restored=$restored (A/B in the plug-in's state after the load; Ardour's control: ${line#* })"
        fi
    elif grep -q '^loading' "$work/$kind.log"; then
        echo "$kind: loaded=hung"
    else
        echo "$kind: the check did not reach the load:" >&2
        grep -E "Error|parameter" "$work/$kind.log" | sed "s/^/$kind: /" >&2 || tail -5 "$work/$kind.log" >&2
    fi
done
