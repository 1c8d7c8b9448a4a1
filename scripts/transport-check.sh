#!/usr/bin/env bash
# Plays the reference (B) through the built LV2 plug-in in headless Ardour 7 (ardour7-lua, Dummy
# backend) and measures what comes out with the transport stopped and then rolling. The track's
# own signal is silence, so anything at the output is the reference. B must wait while Ardour is
# stopped and play while it rolls; Ardour tells the plug-in its transport only when it changes.
# A check by hand with a real host, never part of the tests. Run after scripts/build.sh release.
#   scripts/transport-check.sh [build folder]        (default: build)
# Last line: transport-check: stopped_plays_b=yes|no rolling_plays_b=yes|no
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh

build=$(realpath "${1:-build}")
bundle=$build/Quenlis_artefacts/Release/LV2/Quenlis.lv2
[ -d "$bundle" ] || { echo "build the plug-in first" >&2; exit 1; }
uri=$(sed -n 's/^<\(https:[^>]*quenlis\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)
[ -n "$uri" ] || { echo "no plug-in URI in $bundle/manifest.ttl" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/Music/Quenlis" "$work/lv2/quenlis-transport-check.lv2"

# The reference: 30 s of noise at -20 dBFS, and a curve file naming it, made from the test fixture.
sox -q -n -r 48000 -c 2 -b 24 "$work/reference.wav" synth 30 pinknoise gain -20
python3 - "$work" "$uri" tests/fuzz/corpus/curvefile/analysed.qncurve <<'EOF'
import json, struct, sys
work, uri, fixture = sys.argv[1:]

# The fixture with its META chunk pointing at the new audio.
data = open(fixture, "rb").read()
size = struct.unpack("<I", data[16:20])[0]
meta = json.loads(data[20:20 + size])
meta.update(id="7", name="Transport Check", sourcePath=f"{work}/reference.wav", durationSeconds=30.0, sampleRate=48000.0)
text = json.dumps(meta).encode()
open(f"{work}/home/Music/Quenlis/Transport Check.qncurve", "wb").write(data[:16] + struct.pack("<I", len(text)) + text + data[20 + size:])

# The session the plug-in restores: this reference, B chosen. The framework's binary form of a
# value tree: type, properties (name, size, marker, value), children.
def compressed(n):
    b = n.to_bytes((n.bit_length() + 7) // 8, "little") if n else b""
    return bytes([len(b)]) + b
def string(s):
    return s.encode() + b"\0"
def prop(name, value):
    if isinstance(value, bool):
        v = bytes([2 if value else 3])
    elif isinstance(value, int):
        v = b"\x01" + struct.pack("<i", value)
    else:
        v = b"\x05" + string(value)
    return string(name) + compressed(len(v)) + v
props = [("schemaVersion", 4), ("referenceId", "7"), ("referenceName", "Transport Check"), ("listenB", True)]
session = string("QuenlisSession") + compressed(len(props)) + b"".join(prop(*p) for p in props) + compressed(0)

# The framework's own base64: the byte count, a dot, then 6-bit groups taken from the lowest bit
# up, in its own alphabet.
def framework_base64(data):
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    return f"{len(data)}." + "".join(table[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))

# An LV2 preset holding that state, for Ardour to load into the plug-in.
preset = "urn:quenlis:transport-check"
bundle = f"{work}/lv2/quenlis-transport-check.lv2"
prefixes = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n")
open(f"{bundle}/manifest.ttl", "w").write(prefixes + f"<{preset}> a pset:Preset ; lv2:appliesTo <{uri}> ; rdfs:seeAlso <preset.ttl> .\n")
open(f"{bundle}/preset.ttl", "w").write(prefixes + f'<{preset}> a pset:Preset ; lv2:appliesTo <{uri}> ; rdfs:label "transport check" ;\n'
                                        f'  state:state [ <{uri}:StateString> "{framework_base64(session)}" ] .\n')
EOF

# Silence in front of the plug-in, a meter after it: the sum of squares and the frame count
# since the session script last cleared them.
cat > "$HOME/.config/ardour7/scripts/_quenlis_silence.lua" <<'EOF'
ardour { ["type"] = "dsp", name = "Quenlis Check Silence", category = "Utility", license = "MIT",
         author = "Quenlis", description = [[Silence on every channel]] }
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do ARDOUR.DSP.memset (outs[c], 0, n_samples) end
end
EOF
cat > "$HOME/.config/ardour7/scripts/_quenlis_meter.lua" <<'EOF'
ardour { ["type"] = "dsp", name = "Quenlis Check Meter", category = "Utility", license = "MIT",
         author = "Quenlis", description = [[Sum of squares of what passes]] }
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
function dsp_init (rate) self:shmem ():allocate (2); self:shmem ():clear () end
function dsp_run (ins, outs, n_samples)
	local acc = self:shmem ():to_float (0):array ()
	for c = 1, #ins do
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
		local a = ins[c]:array ()
		for s = 1, n_samples do acc[1] = acc[1] + a[s] * a[s] end
	end
	acc[2] = acc[2] + n_samples * #ins
end
EOF

{ ardour_session_lua "Quenlis Check Silence"; cat <<'EOF'; } > "$work/check.lua"
local uri = os.getenv ("QUENLIS_URI")
ARDOUR.LuaAPI.list_plugins ()
local p = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
assert (not p:isnil (), "Quenlis LV2 not found")
track:add_processor_by_index (p, 1, nil, true)
local plugin = p:to_insert ():plugin (0)
local preset = plugin:preset_by_label ("transport check")
assert (preset, "the check's preset was not found")
assert (plugin:load_preset (preset), "the check's preset did not load")
local meter = ARDOUR.LuaAPI.new_luaproc (Session, "Quenlis Check Meter")
track:add_processor_by_index (meter, 2, nil, true)
local acc = meter:to_insert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()

local function rms_over (seconds)
	acc[1] = 0; acc[2] = 0
	ARDOUR.LuaAPI.usleep (seconds * 1000000)
	return acc[2] > 0 and math.sqrt (acc[1] / acc[2]) or 0
end

-- Let the plug-in open the reference, then measure: stopped, rolling, stopped again.
ARDOUR.LuaAPI.usleep (3000000)
print (string.format ("stopped rms %.6f", rms_over (2)))
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
print (string.format ("rolling rms %.6f", rms_over (2)))
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
print (string.format ("stopped-again rms %.6f", rms_over (2)))
close_session ()
EOF

QUENLIS_URI=$uri QUENLIS_DIR=$work LV2_PATH=$bundle/..:$work/lv2 \
    timeout 120 xvfb-run -a ardour7-lua "$work/check.lua" > "$work/ardour.log" 2>&1 || true
grep -E '^(stopped|rolling|stopped-again) rms|Error|assert' "$work/ardour.log" || { cat "$work/ardour.log" >&2; exit 1; }

# The matched reference reads about 0.02; the threshold sits far below it and far above silence.
plays() { awk -v r="$(sed -n "s/^$1 rms //p" "$work/ardour.log")" 'BEGIN { print (r != "" && r > 0.001) ? "yes" : "no" }'; }
echo "transport-check: stopped_plays_b=$(plays stopped) rolling_plays_b=$(plays rolling)"
