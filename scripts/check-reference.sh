# Sourced by the scripts that play a reference through the plug-in with B chosen in real hosts by
# hand (transport-check.sh, transport-fade-check.sh, bypass-fade-check.sh, level-match-check.sh).
#
#   check_reference DIR URI AUDIO SECONDS
#       writes a curve file naming AUDIO (a 48 kHz file SECONDS long) into $HOME/Music/Quenlis and
#       the session the plug-in restores, that reference with B chosen, three ways:
#       DIR/lv2/quenlis-transport-check.lv2   an LV2 preset labelled "transport check" (Ardour:
#                                             put DIR/lv2 on LV2_PATH)
#       DIR/jalv-state                        a state folder for jalv -l
#       DIR/transport-check.vstpreset         a VST3 preset file (the form Ardour keeps a VST3
#                                             plug-in's state in within its session file)
#       and the same reference with A chosen and Mono on, as the LV2 preset "mono check"
#       (DIR/lv2/quenlis-mono-check.lv2) and DIR/mono-check.vstpreset.
#       B plays unmatched, at the reference's own level: the checks play silence as the mix, which
#       has no loudness to match (B would wait for one). check_match_level=1 chooses level matching.
#
#   check_reference_audio PATH SECONDS
#       writes that reference's audio: SECONDS at 48 kHz, 32-bit float, whose left channel codes
#       the position (0.1 + 0.4·n/N) and whose right is a 200 Hz sine at 0.5, so a recording of B
#       shows where it was cut, faded, stopped and resumed
#
#   check_recording_py
#       prints the Python that begins an analysis of such a recording, run as
#       `python3 - HOST FILE ...`: it reads FILE (a WAV file, or raw little-endian stereo float
#       frames named *.f32) into `left` and `right` (`n` frames; it fails when there are none),
#       and gives `heard` (per frame, whether either channel is off zero), `step (i)` (the
#       larger sample-to-sample step of the two channels into frame i), `largest (a, b)` (the
#       largest step over frames a to b) and `segments` (the first and last frame of each run of
#       heard frames); `host`, `path`, `rate` (48000) and the modules array, struct and sys too

check_reference()
{
    mkdir -p "$HOME/Music/Quenlis" "$1/lv2/quenlis-transport-check.lv2" "$1/lv2/quenlis-mono-check.lv2" "$1/jalv-state"
    python3 - "$1" "$2" "$3" "$4" tests/fuzz/corpus/curvefile/analysed.qncurve "${check_match_level:-0}" <<'EOF'
import json, os, struct, sys
work, uri, audio, seconds, fixture, match_level = sys.argv[1:]
home = os.environ["HOME"]

# The fixture with its META chunk pointing at the new audio.
data = open(fixture, "rb").read()
size = struct.unpack("<I", data[16:20])[0]
meta = json.loads(data[20:20 + size])
meta.update(id="7", name="Transport Check", sourcePath=audio, durationSeconds=float(seconds), sampleRate=48000.0)
text = json.dumps(meta).encode()
open(f"{home}/Music/Quenlis/Transport Check.qncurve", "wb").write(data[:16] + struct.pack("<I", len(text)) + text + data[20 + size:])

# The sessions the plug-in restores: this reference with B chosen, or with A and Mono. The
# framework's binary form of a value tree: type, properties (name, size, marker, value), children.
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
def session(props):
    return string("QuenlisSession") + compressed(len(props)) + b"".join(prop(*p) for p in props) + compressed(0)
reference = [("schemaVersion", 4), ("referenceId", "7"), ("referenceName", "Transport Check"),
             ("matchLevel", match_level == "1")]

# The framework's own base64: the byte count, a dot, then 6-bit groups taken from the lowest bit
# up, in its own alphabet.
def framework_base64(data):
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    return f"{len(data)}." + "".join(table[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))

prefixes = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n")

for name, state in (("transport-check", session(reference + [("listenB", True)])),
                    ("mono-check", session(reference + [("mono", True), ("listenB", False)]))):
    # An LV2 preset holding that state, for Ardour to load into the plug-in.
    preset = f"urn:quenlis:{name}"
    bundle = f"{work}/lv2/quenlis-{name}.lv2"
    label = name.replace("-", " ")
    open(f"{bundle}/manifest.ttl", "w").write(prefixes + f"<{preset}> a pset:Preset ; lv2:appliesTo <{uri}> ; rdfs:seeAlso <preset.ttl> .\n")
    open(f"{bundle}/preset.ttl", "w").write(prefixes + f'<{preset}> a pset:Preset ; lv2:appliesTo <{uri}> ; rdfs:label "{label}" ;\n'
                                            f'  state:state [ <{uri}:StateString> "{framework_base64(state)}" ] .\n')

    # The same state as a VST3 preset file: a header naming the processor's class, the
    # component's state (the plug-in's own bytes, as it writes them), and the list of chunks.
    class_id = b"ABCDEF019182FAEB42726C77516E6C73"
    header = 4 + 4 + len(class_id) + 8
    vstpreset = (b"VST3" + struct.pack("<i", 1) + class_id + struct.pack("<q", header + len(state)) + state
                 + b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", header, len(state)))
    open(f"{work}/{name}.vstpreset", "wb").write(vstpreset)

    # The state that chooses B as a state folder for jalv -l.
    if name == "transport-check":
        open(f"{work}/jalv-state/state.ttl", "w").write(prefixes + f'<> a pset:Preset ; lv2:appliesTo <{uri}> ;\n'
                                                        f'  state:state [ <{uri}:StateString> "{framework_base64(state)}" ] .\n')
EOF
}

check_reference_audio()
{
    python3 - "$1" "$2" <<'EOF'
import math, struct, sys
path, seconds = sys.argv[1], int(sys.argv[2])
rate = 48000
n = seconds * rate
frames = bytearray()
for i in range(n):
    frames += struct.pack("<ff", 0.1 + 0.4 * i / n, 0.5 * math.sin(2 * math.pi * 200 * i / rate))
fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<II", 4, n) \
       + b"data" + struct.pack("<I", len(frames)) + bytes(frames)
open(path, "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
EOF
}

check_recording_py()
{
    cat <<'EOF'
import array, struct, sys
host, path = sys.argv[1], sys.argv[2]
rate = 48000

def load(path):
    data = open(path, "rb").read()
    if path.endswith(".f32"):
        a = array.array("f")
        a.frombytes(data[:len(data) // 8 * 8])
        return list(a[0::2]), list(a[1::2])
    at, tag, bits, chans = 12, None, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if cid == b"fmt ":
            tag, chans = struct.unpack("<HH", data[at + 8:at + 12])
            bits = struct.unpack("<H", data[at + 22:at + 24])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", data[at + 32:at + 34])[0]
        elif cid == b"data":
            body = data[at + 8:at + 8 + size]
            break
        at += 8 + size + (size & 1)
    if tag == 3 and bits == 32:
        a = array.array("f"); a.frombytes(body); scale = 1.0
    elif tag == 1 and bits == 32:
        a = array.array("i"); a.frombytes(body); scale = 1.0 / 2147483648.0
    else:
        sys.exit(f"{path}: unexpected format {tag}/{bits}")
    return [v * scale for v in a[0::chans]], [v * scale for v in a[1::chans]]

left, right = load(path)
n = len(left)
if n == 0:
    sys.exit(f"{host}: nothing recorded")
heard = [left[i] != 0.0 or right[i] != 0.0 for i in range(n)]

def step(i):
    return max(abs(left[i] - left[i - 1]), abs(right[i] - right[i - 1])) if 0 < i < n else 0.0
def largest(a, b):
    return max((step(i) for i in range(max(1, a), min(n, b + 1))), default=0.0)

segments, i = [], 0
while i < n:
    if heard[i]:
        j = i
        while j + 1 < n and heard[j + 1]:
            j += 1
        segments.append((i, j))
        i = j + 1
    else:
        i += 1
EOF
}
