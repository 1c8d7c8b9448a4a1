#!/usr/bin/env bash
# Records the plug-in's output sample by sample while the host's transport rolls from the start,
# stops, rolls again and stops, with B chosen and silence at the input, and measures each edge: in
# jalv.gtk3 (LV2) on a private JACK dummy server under a private Xvfb, whose JACK transport
# jack_transport drives and jack_rec records, and in headless Ardour 7 (ardour7-lua, Dummy
# backend) with the VST3 and the LV2 build, where a Lua DSP script after the plug-in records.
# The reference codes its position in its left channel (0.1 + 0.4·n/N) and carries a 200 Hz sine
# at 0.5 in its right, so the recording shows where B was cut, faded, stopped and resumed.
# A check by hand with real hosts, never part of the tests. Run after scripts/build.sh release.
#   scripts/transport-fade-check.sh [build folder]        (default: build)
# QUENLIS_FADE_HOSTS picks the hosts ("jalv ardour-vst3 ardour-lv2", the default);
# QUENLIS_FADE_KEEP names a folder to keep the recordings in (HOST.wav or HOST.f32, 48 kHz stereo);
# QUENLIS_CHECK_DISPLAY and QUENLIS_CHECK_JACK as in jalv-host.sh.
#
# Each edge is where the output leaves or reaches B at full level: a roll's first sound, a stop's
# last sample at full level. Per edge it prints the largest sample-to-sample step (either channel)
# within 2 ms of the edge and over the whole fade with 2 ms either side, the fade's length and B's
# position there; at a resume, how far B's position moved from where the stop left it. A break
# in B during a roll (B off its position or its level) is listed as an edge of its own.
# Last line per host:
#   transport-fade-check HOST: own_step=S first_roll=S stop=S resume=S stop_again=S [breaks=N
#       largest_break=S] clicks=yes|no
# (the steps over each fade; clicks=no when each is at most twice the signal's own largest step).
# The script fails when a host clicked, or sounded B where it should not.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh
. scripts/check-reference.sh
. scripts/jalv-host.sh

ardour_artefacts "${1:-build}"
hosts=${QUENLIS_FADE_HOSTS:-"jalv ardour-vst3 ardour-lv2"}
seconds=30
record_seconds=13

ardour_work=$(mktemp -d)
trap 'jalv_host_stop; rm -rf "$ardour_work"' EXIT
ardour_states=$ardour_work

# The edges in a recording (a WAV file, or raw little-endian float frames named *.f32). CYCLE,
# when given, is the host's period, whole cycles of which the recorder may miss (jack_rec does now
# and then on a busy machine): a roll that jumps by whole cycles exactly at a cycle boundary of the
# recording is counted as such a gap, not as B's.
#   analyse HOST FILE [CYCLE]
analyse()
{
    { check_recording_py; cat <<'EOF'; } | python3 - "$1" "$2" "$seconds" "${3:-0}"
seconds, cycle = int(sys.argv[3]), int(sys.argv[4])
total = seconds * rate
window = rate // 500                    # 2 ms

# At full level the left channel climbs by the same tiny amount each sample; in a fade it moves
# by far more.
def on_climb(k):
    return heard[k] and heard[k - 1] and abs((left[k] - left[k - 1]) - 0.4 / total) < 2e-7
run = 8
def full(i):
    return i >= run and all(on_climb(k) for k in range(i - run + 1, i + 1))

# Per roll: where the fade-in ends (f, the first sample at full level) and the fade-out begins
# (u, the last), and any break in between: a run of samples off the climb, where B left its
# position or its level.
edges = []          # (kind, edge sample, start, end, B's position in frames, jump in frames or None)
own = max((step(k) for k in range(n) if full(k)), default=0.0)
for s, e in segments:
    f = next((k - run for k in range(s + run, e + 1) if full(k)), None)
    u = next((k for k in range(e, s - 1, -1) if full(k)), None)
    if f is None or u is None or u - f <= 4 * window:
        print(f"{host}: sound from {s / rate:.3f} s to {e / rate:.3f} s never at full level")
        continue
    breaks, k = [], f + 1
    while k <= u:
        if on_climb(k):
            k += 1
            continue
        j = k
        while j < u and not on_climb(j + 1):
            j += 1
        breaks.append((k - 1, j))          # last full sample before, first after
        k = j + 1
    # B's gain, from the longest stretch without a break, to read positions.
    stretches = [(a, b) for a, b in zip([f] + [b for _, b in breaks], [a for a, _ in breaks] + [u])]
    a, b = max(stretches, key=lambda t: t[1] - t[0])
    a, b = a + window, b - window
    gain = (left[b] - left[a]) / (b - a) * total / 0.4 if b - a > rate // 10 else 1.0
    pos = lambda k: (left[k] / gain - 0.1) / 0.4 * total
    if s > 0:
        edges.append(("roll", s, s, f, pos(f) - (f - s), None))
    for a, b in breaks:
        jump = pos(b) - pos(a) - (b - a)
        lost = cycle > 0 and b - a == 1 and b % cycle == 0 and round(jump) > 0 and round(jump) % cycle == 0 \
               and abs(jump - round(jump)) < 0.5
        edges.append(("gap" if lost else "break", a + 1, a + 1, b, pos(b), jump))
    if e + 1 < n:
        edges.append(("stop", u + 1, u + 1, e + 1, pos(u) + 1, None))

figures = []
last_stop = None
for number, (kind, edge, a, b, position, jump) in enumerate(edges, 1):
    near = largest(edge - window, edge + window)
    over = largest(a - window, b + window)
    if kind not in ("break", "gap"):
        figures.append(over)
    line = (f"{host} edge {number} {kind} at {edge / rate:.3f} s: step_2ms={near:.4f} step_fade={over:.4f} "
            f"fade_ms={(b - a) / rate * 1000:.1f} position_s={round(position) / rate:.4f} ({round(position)} samples)")
    if kind == "roll" and last_stop is not None:
        line += f" resumed_offset_samples={round(position - last_stop):+d}"
    if kind == "gap":
        line = (f"{host} edge {number} gap in the recording at {edge / rate:.3f} s: {round(jump) // cycle} whole "
                f"cycle(s) of {cycle} frames missing at a cycle boundary, B's position +{round(jump)} samples")
    if kind == "break":
        line = (f"{host} edge {number} break in the roll at {edge / rate:.3f} s: step={over:.4f}, "
                f"B's position jumped by {round(jump):+d} samples to {round(position)}"
                + (f" over {b - a - 1} samples off full level" if b - a > 1 else ""))
    if kind == "stop":
        last_stop = position
    print(line)

kinds = [k for k, *_ in edges if k in ("roll", "stop")]
names = ["first_roll", "stop", "resume", "stop_again"]
if kinds != ["roll", "stop", "roll", "stop"]:
    print(f"{host}: expected roll, stop, roll, stop; found {', '.join(kinds) or 'no edge'}")
    names = [f"edge{k}" for k in range(1, len(kinds) + 1)]
broken = [largest(a - window, b + window) for kind, _, a, b, *_ in edges if kind == "break"]
clicks = not kinds or any(v > 2 * own for v in figures + broken)
print(f"transport-fade-check {host}: own_step={own:.4f} "
      + " ".join(f"{name}={v:.4f}" for name, v in zip(names, figures))
      + (f" breaks={len(broken)} largest_break={max(broken):.4f}" if broken else "")
      + (f" recording_gaps={sum(k == 'gap' for k, *_ in edges)}" if any(k == "gap" for k, *_ in edges) else "")
      + f" clicks={'yes' if clicks else 'no'}")
sys.exit(3 if clicks or kinds != ["roll", "stop", "roll", "stop"] else 0)
EOF
}

# analyse (same arguments), and leave a mark when the host clicked or its edges were not a roll, a
# stop, a roll and a stop (the Ardour part runs in a subshell).
measure()
{
    local status=0
    if [ -n "${QUENLIS_FADE_KEEP:-}" ]; then
        mkdir -p "$QUENLIS_FADE_KEEP"
        cp "$2" "$QUENLIS_FADE_KEEP/$1.${2##*.}"
    fi
    analyse "$@" || status=$?
    [ $status -ne 3 ] || : > "$ardour_work/clicked"
    [ $status -eq 0 ] || [ $status -eq 3 ] || exit $status
}

# --- Ardour, headless --------------------------------------------------------------------------
capacity=$(( record_seconds * 48000 ))

# Let the plug-in open the reference, then record: stopped, rolling from the start, stopped,
# rolling again, stopped; and write what was kept to take.f32 (ardour_take runs it).
sequence_lua()
{
    cat <<EOF
ARDOUR.LuaAPI.usleep (3000000)
head[2] = 1
ARDOUR.LuaAPI.usleep (1000000)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (3000000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (2000000)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (3000000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1500000)
EOF
    ardour_recording_lua "$capacity"
}

# ardour_measure lv2|vst3: a take in Ardour with that build, measured.
ardour_measure()
{
    ardour_take "$1" "$ardour_work/$1-take" sequence_lua
    measure "ardour-$1" "$ardour_work/$1-take/take.f32"
}

case " $hosts " in *" ardour-"*)
    (
        export HOME=$ardour_work/home
        mkdir -p "$HOME/.vst3" "$HOME/.config/ardour7/scripts"
        ardour_silence_script
        ardour_recorder_script "$capacity"
        check_reference_audio "$ardour_work/reference.wav" "$seconds"
        check_reference "$ardour_work" "$uri" "$ardour_work/reference.wav" "$seconds"
        cp -r "$artefacts/VST3/Quenlis.vst3" "$HOME/.vst3/"
        case " $hosts " in *" ardour-vst3 "*) ardour_measure vst3 ;; esac
        case " $hosts " in *" ardour-lv2 "*) ardour_measure lv2 ;; esac
    )
esac

# --- jalv.gtk3 on a JACK dummy server ----------------------------------------------------------
case " $hosts " in *" jalv "*)
    bundles=$artefacts/LV2
    jalv_host_start transport-fade-check jack_rec jack_transport
    check_reference_audio "$work/reference.wav" "$seconds"
    check_reference "$work" "$uri" "$work/reference.wav" "$seconds"
    open_host -l "$work/jalv-state"
    outputs=()
    for _ in $(seq 100); do
        mapfile -t outputs < <(jack_lsp -p 2>/dev/null | awk '/^[^\t ]/ { name = $0 } /properties: output/ && name !~ /^system:/ { print name }')
        [ "${#outputs[@]}" -gt 0 ] && break
        sleep 0.1
    done
    [ "${#outputs[@]}" -eq 2 ] || { cat "$work/jalv.log" >&2; echo "jalv.gtk3 has ${#outputs[@]} outputs: ${outputs[*]}" >&2; exit 1; }

    # Let the plug-in open the reference, then record: stopped, rolling from the start, stopped,
    # rolling again, stopped.
    sleep 3
    jack_rec -f "$work/take.wav" -b 32 -d "$record_seconds" "${outputs[@]}" > "$work/jack_rec.log" 2>&1 &
    recorder=$!
    sleep 1
    echo play | jack_transport > /dev/null 2>&1
    sleep 3
    echo stop | jack_transport > /dev/null 2>&1
    sleep 2
    echo play | jack_transport > /dev/null 2>&1
    sleep 3
    echo stop | jack_transport > /dev/null 2>&1
    wait "$recorder" || { cat "$work/jack_rec.log" >&2; exit 1; }
    measure jalv "$work/take.wav" 512          # jalv-host.sh's period
    ;;
esac

# A click anywhere, or B where it should not sound, fails the script.
if [ -e "$ardour_work/clicked" ]; then exit 1; fi
