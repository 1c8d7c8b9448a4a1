#!/usr/bin/env bash
# Renders a mix with one over through Quenlis in headless Ardour 7 (ardour7-lua, Dummy backend):
# a session export without the plug-in, then with its LV2 and its VST3 build, first with A
# chosen, then with B chosen and a reference playing (a 1 kHz sine at 0.5, heard for a second in
# real time before the export), then with A and Mono on (the mix heard summed for a second
# first), and compares each with the plain export. The plug-in must pass the over and everything
# after it untouched, in stereo, delayed by its latency, whatever A/B and Mono are. (A band solo
# is not part of the saved state, so no session can set it: it is checked in Ardour's window.)
# A check by hand with a real host, never part of the tests.
#   scripts/ardour-export-check.sh [build folder]        (default: build)
# QUENLIS_CHECK_DISPLAY (":11") chooses the X display Ardour runs on (by default a free one).
# Last lines: ardour-export-check lv2|vst3: mix_exported=yes|no   (the export with B chosen)
#             ardour-export-check lv2|vst3 mono: mix_exported=yes|no
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh
. scripts/check-reference.sh

ardour_artefacts "${1:-build}"
uri=$(sed -n 's/^<\(https:[^>]*quenlis\)>$/\1/p' "$artefacts/LV2/Quenlis.lv2/manifest.ttl" | head -n 1)
[ -n "$uri" ] || { echo "no plug-in URI in the LV2 bundle's manifest" >&2; exit 1; }

xvfb()
{
    if [ -n "${QUENLIS_CHECK_DISPLAY:-}" ]; then
        # The display is free again only once the last run's server has gone.
        local n=${QUENLIS_CHECK_DISPLAY#:} i
        for i in $(seq 50); do [ -e "/tmp/.X$n-lock" ] || break; sleep 0.2; done
        xvfb-run -n "$n" "$@"
    else
        xvfb-run -a "$@"
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.config/ardour7/export" "$HOME/.vst3"
cp -r "$artefacts/VST3/Quenlis.vst3" "$HOME/.vst3/"

# The reference B plays: 10 s of a 1 kHz sine at 0.5, and the states that choose it with B.
sox -q -n -r 48000 -c 2 -b 24 "$work/reference.wav" synth 10 sine 1000 gain -6.02
check_reference "$work/states" "$uri" "$work/reference.wav" 10

# The mix: a quiet sine that follows the transport, with one over (+5.6 dBFS left, +10.9 right) at 0.5 s.
cat > "$HOME/.config/ardour7/scripts/_quenlis_mix.lua" <<'EOF'
ardour { ["type"] = "dsp", name = "Quenlis Check Mix", category = "Utility", license = "MIT",
         author = "Quenlis", description = [[A quiet sine with one over at 0.5 s]] }
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
function dsp_run (ins, outs, n_samples)
	local t0 = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for c = 1, #outs do
		local a = outs[c]:array ()
		for s = 1, n_samples do
			local t = t0 + s - 1
			local v = 0.25 * math.sin (t * 0.01 * c)
			if t == 24000 then v = (c == 1) and 1.9 or -3.5 end
			a[s] = rolling and v or 0
		end
	end
end
EOF

# 32-bit float WAV at the session rate (Ardour's own "BWAV 32float" format).
cat > "$HOME/.config/ardour7/export/quenlis-check.preset" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="6d3c1e2a-5b7f-4c1d-9e2a-0f1b2c3d4e5f" name="Quenlis check">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename><Folder relative="1" path="export"/></ExportFilename>
</ExportPreset>
EOF

# The export, after B or the mono sum (when chosen) has been heard for a second in real time.
export_lua()
{
    cat <<'EOF'
local kind = os.getenv ("QUENLIS_KIND")
if kind:find ("-b$") or kind:find ("-mono$") then
	ARDOUR.LuaAPI.usleep (3000000)      -- the plug-in opens the reference
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (1000000)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
end
local e = Session:simple_export ()
e:set_preset ("6d3c1e2a-5b7f-4c1d-9e2a-0f1b2c3d4e5f")
e:set_folder (dir)
e:set_name (kind)
e:set_range (0, 96000)
assert (e:run_export (), "export failed")
-- What Lua still holds is freed only when luasession exits, after the session has gone, and
-- Ardour 7.3 then reads the freed session (now and then a heap corruption that aborts): the
-- export, the track and the plug-in go before the session.
e = nil; track = nil; route = nil
collectgarbage ()
close_session ()
EOF
}

# plain, lv2, vst3: a new session with the plug-in (A); lv2-b, lv2-mono: the same with the LV2
# preset that chooses B, or A and Mono, loaded.
{ ardour_session_lua "Quenlis Check Mix"; cat <<'EOF'; export_lua; } > "$work/export.lua"
local kind = os.getenv ("QUENLIS_KIND")
if kind ~= "plain" then
	ARDOUR.LuaAPI.list_plugins ()   -- reads the scanner's cache
	local p = kind:find ("^lv2") and ARDOUR.LuaAPI.new_plugin (Session, "https://brellow.audio/plugins/quenlis", ARDOUR.PluginType.LV2, "")
	                              or ARDOUR.LuaAPI.new_plugin (Session, "ABCDEF019182FAEB42726C77516E6C73", ARDOUR.PluginType.VST3, "")
	assert (not p:isnil (), "Quenlis " .. kind .. " not found")
	track:add_processor_by_index (p, 1, nil, true)
	local label = ({ ["lv2-b"] = "transport check", ["lv2-mono"] = "mono check" })[kind]
	if label then
		local plugin = p:to_insert ():plugin (0)
		local preset = plugin:preset_by_label (label)
		assert (preset, "the check's preset was not found")
		assert (plugin:load_preset (preset), "the check's preset did not load")
	end
	print ("latency " .. p:signal_latency ())
end
EOF

# vst3-b, vst3-mono: a session is saved with the plug-in, the state that chooses B, or A and
# Mono, is written into the session file and the session opened again (ardour-lua.sh says why).
ardour_vst3_session_lua "Quenlis Check Mix" > "$work/save.lua"
{ ardour_reopen_lua; echo 'print ("latency " .. route:nth_plugin (1):signal_latency ())'; export_lua; } > "$work/reopen.lua"

ardour_export()
{
    mkdir -p "$work/$1"
    QUENLIS_KIND=$1 QUENLIS_DIR=$work/$1 LV2_PATH=$artefacts/LV2:$work/states/lv2 \
        xvfb timeout 180 ardour7-lua "$2" > "$work/$1.log" 2>&1 || true
    grep -E '^(latency|Error)|assert' "$work/$1.log" | sed "s/^/$1: /" || true
}

for kind in plain lv2 vst3 lv2-b vst3-b lv2-mono vst3-mono; do
    case $kind in
    vst3)
        # Ardour's own scanner indexes the bundle; the sessions before have listed it as new.
        LD_LIBRARY_PATH=/usr/lib/ardour7 xvfb /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Quenlis.vst3" \
            > "$work/scan.log" 2>&1 || { cat "$work/scan.log" >&2; exit 1; }
        ardour_export $kind "$work/export.lua" ;;
    vst3-b|vst3-mono)
        state=$([ $kind = vst3-b ] && echo transport-check || echo mono-check)
        ardour_export $kind "$work/save.lua"
        ardour_put_vst3_state "$work/$kind/session/check.ardour" "$work/states/$state.vstpreset"
        ardour_export $kind "$work/reopen.lua" ;;
    *)
        ardour_export $kind "$work/export.lua" ;;
    esac
done

python3 - "$work" <<'EOF'
import array, math, os, struct, sys
work = sys.argv[1]
def load(kind):
    # The data chunk of the 32-bit float WAV file, interleaved.
    folder = f"{work}/{kind}"
    name = next(n for n in os.listdir(folder) if n.endswith(".wav"))
    data = open(f"{folder}/{name}", "rb").read()
    at = 12
    while data[at:at + 4] != b"data":
        at += 8 + struct.unpack("<I", data[at + 4:at + 8])[0]
    size = struct.unpack("<I", data[at + 4:at + 8])[0]
    a = array.array('f')
    a.frombytes(data[at + 8:at + 8 + size])
    return a
def compare(kind, plain):
    try:
        out = load(kind)
    except (OSError, StopIteration):
        print(f"{kind}: no export")
        return False
    if len(out) != len(plain):
        # A run that ended early (see its log in the work folder) leaves a short file.
        print(f"{kind}: {len(out) // 2} frames exported where the plain export has {len(plain) // 2}")
        return False
    best = min(range(0, 400), key=lambda d: sum(1 for i in range(2 * d, len(out), 97) if out[i] != plain[i - 2 * d]))
    wrong = sum(1 for i in range(2 * best, len(out)) if out[i] != plain[i - 2 * best])
    zeros = sum(1 for i in range(2 * best, len(out)) if out[i] == 0.0 and plain[i - 2 * best] != 0.0)
    # How much of the reference's 1 kHz the left channel holds over the second half: its
    # correlation with a 1 kHz sine and cosine, as an amplitude.
    left = out[len(out) // 2::2]
    c = sum(x * math.cos(2 * math.pi * 1000 * i / 48000) for i, x in enumerate(left))
    s = sum(x * math.sin(2 * math.pi * 1000 * i / 48000) for i, x in enumerate(left))
    # The mono sum shows as frames whose channels are equal.
    equal = sum(1 for i in range(0, len(out), 2) if out[i] == out[i + 1] and out[i] != 0.0)
    print(f"{kind}: delayed by {best} samples, {wrong} samples differ from the plain export, {zeros} of them silenced,"
          f" 1 kHz at {2 * math.hypot(c, s) / max(len(left), 1):.4f}, {equal} of {len(out) // 2} frames with equal channels")
    return wrong == 0 and len(out) > 0
try:
    plain = load("plain")
except (OSError, StopIteration):
    sys.exit("plain: no export")
for kind in ("lv2", "vst3"):
    compare(kind, plain)
for kind in ("lv2", "vst3"):
    same = compare(kind + "-b", plain)
    print(f"ardour-export-check {kind}: mix_exported={'yes' if same else 'no'}")
for kind in ("lv2", "vst3"):
    same = compare(kind + "-mono", plain)
    print(f"ardour-export-check {kind} mono: mix_exported={'yes' if same else 'no'}")
EOF
