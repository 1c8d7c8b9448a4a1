#!/usr/bin/env bash
# Renders a mix with one over through Quenlis in headless Ardour 7 (ardour7-lua, Dummy backend):
# a session export without the plug-in, then with its LV2 and its VST3 build, and compares each
# with the plain export. The plug-in must pass the over and everything after it untouched,
# delayed by its latency. A check by hand with a real host, never part of the tests.
#   scripts/ardour-export-check.sh [build folder]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh

build=$(realpath "${1:-build}")
artefacts=$build/Quenlis_artefacts/Release
[ -d "$artefacts/LV2/Quenlis.lv2" ] && [ -d "$artefacts/VST3/Quenlis.vst3" ] || { echo "build the plug-in first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.config/ardour7/export" "$HOME/.vst3"
cp -r "$artefacts/VST3/Quenlis.vst3" "$HOME/.vst3/"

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

{ ardour_session_lua "Quenlis Check Mix"; cat <<'EOF'; } > "$work/export.lua"
local kind = os.getenv ("QUENLIS_KIND")
if kind ~= "plain" then
	ARDOUR.LuaAPI.list_plugins ()   -- reads the scanner's cache
	local p = kind == "lv2" and ARDOUR.LuaAPI.new_plugin (Session, "https://brellow.audio/plugins/quenlis", ARDOUR.PluginType.LV2, "")
	                         or ARDOUR.LuaAPI.new_plugin (Session, "ABCDEF019182FAEB42726C77516E6C73", ARDOUR.PluginType.VST3, "")
	assert (not p:isnil (), "Quenlis " .. kind .. " not found")
	track:add_processor_by_index (p, 1, nil, true)
	print ("latency " .. p:signal_latency ())
end
local e = Session:simple_export ()
e:set_preset ("6d3c1e2a-5b7f-4c1d-9e2a-0f1b2c3d4e5f")
e:set_folder (dir)
e:set_name (kind)
e:set_range (0, 96000)
assert (e:run_export (), "export failed")
close_session ()
EOF

for kind in plain lv2 vst3; do
    if [ $kind = vst3 ]; then
        # Ardour's own scanner indexes the bundle; the sessions before have listed it as new.
        LD_LIBRARY_PATH=/usr/lib/ardour7 xvfb-run -a /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Quenlis.vst3" \
            > "$work/scan.log" 2>&1 || { cat "$work/scan.log" >&2; exit 1; }
    fi
    mkdir -p "$work/$kind"
    QUENLIS_KIND=$kind QUENLIS_DIR=$work/$kind LV2_PATH=$artefacts/LV2 \
        xvfb-run -a ardour7-lua "$work/export.lua" 2>&1 | grep -E '^(latency|Error)' | sed "s/^/$kind: /" || true
done

python3 - "$work" <<'EOF'
import array, os, struct, sys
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
plain = load("plain")
for kind in ("lv2", "vst3"):
    out = load(kind)
    best = min(range(0, 400), key=lambda d: sum(1 for i in range(2 * d, len(out), 97) if out[i] != plain[i - 2 * d]))
    wrong = sum(1 for i in range(2 * best, len(out)) if out[i] != plain[i - 2 * best])
    zeros = sum(1 for i in range(2 * best, len(out)) if out[i] == 0.0 and plain[i - 2 * best] != 0.0)
    print(f"{kind}: delayed by {best} samples, {wrong} samples differ from the plain export, {zeros} of them silenced")
EOF
