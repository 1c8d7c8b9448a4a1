#!/usr/bin/env bash
# Records B's level sample by sample while the host's transport rolls from the start, stops and
# rolls again, with B chosen and Match level on, and measures how far B is from the level it
# settles at: in headless Ardour 7 (ardour7-lua, Dummy backend, 48 kHz, 512-frame buffers) with the
# LV2 and the VST3 build on a track. In front of the plug-in a Lua DSP script plays the mix, a
# 150 Hz sine at 0.16 (-20.1 LUFS) on the left channel only and only while the transport
# rolls; after it a Lua DSP script records and marks where each roll began. The reference and the
# state choosing B with Match level on come from check-reference.sh (check_match_level=1): its
# right channel is a 200 Hz sine at 0.5, so the recording's right channel is B alone. The
# sequence: stopped for 1 s after loading, a roll from the start for 6 s, stopped for 4 s, a roll
# for 6 s, stopped.
# A check by hand with a real host, never part of the tests. Run after scripts/build.sh release.
#   scripts/level-match-check.sh [build folder]        (default: build)
# QUENLIS_LEVEL_HOSTS picks the hosts ("ardour-lv2 ardour-vst3", the default);
# QUENLIS_LEVEL_KEEP names a folder to keep the recordings in (HOST.f32: raw 48 kHz stereo float);
# QUENLIS_CHECK_DISPLAY (":91") the X display number Ardour runs on; by default the first free one.
#
# B's level is the RMS of the right channel in 10 ms windows (two periods of the sine) from each
# roll's first frame, in dB relative to that roll's settled level (the median over its last
# second). Per roll it prints the level at 0.02, 0.2, 0.5, 1, 2 and 3 s, the largest excess over
# the settled level in the first 0.5 s (silence while B waits for a reading counts as none) and the
# range from 0.5 to 3 s (a silent window there reads -inf). Last line per host:
#   level-match-check HOST: settled=FIRST,SECOND first_roll_max_0.5s=DB first_roll_0.5_3s=[LO,HI]
#       second_roll_max_0.5s=DB second_roll_0.5_3s=[LO,HI] ok=yes|no
# (settled in dBFS; ok=yes when no roll is over +1 dB in its first 0.5 s and each stays within
# 1 dB from 0.5 to 3 s). The script fails when a host is not ok.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh
. scripts/check-reference.sh

ardour_artefacts "${1:-build}"
hosts=${QUENLIS_LEVEL_HOSTS:-"ardour-lv2 ardour-vst3"}
uri="https://brellow.audio/plugins/quenlis"
seconds=30
record_seconds=19
capacity=$(( record_seconds * 48000 ))
ardour_source="Quenlis Check Mix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ardour_states=$work

# The mix: only while the transport rolls, so the time before a roll and each stop are silence.
mix_script()
{
    mkdir -p "$HOME/.config/ardour7/scripts"
    cat > "$HOME/.config/ardour7/scripts/_quenlis_mix.lua" <<'LUA'
ardour { ["type"] = "dsp", name = "Quenlis Check Mix", category = "Utility", license = "MIT",
         author = "Quenlis", description = [[A 150 Hz sine on the left while the transport rolls]] }
local step, phase = 0, 0
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_init (rate) step = 2 * math.pi * 150 / rate end
function dsp_run (ins, outs, n_samples)
	ARDOUR.DSP.memset (outs[2], 0, n_samples)
	if not Session:transport_rolling () then
		ARDOUR.DSP.memset (outs[1], 0, n_samples)
		return
	end
	local l = outs[1]:array ()
	for s = 1, n_samples do
		l[s] = 0.16 * math.sin (phase)
		phase = phase + step
	end
	phase = phase % (2 * math.pi)
end
LUA
}

# Let the plug-in open the reference, then record: stopped, a roll from the start, stopped, a roll,
# stopped; print where each roll began and about where it was stopped (ardour_take runs it).
sequence_lua()
{
    cat <<'EOF'
ARDOUR.LuaAPI.usleep (3000000)
head[2] = 1
ARDOUR.LuaAPI.usleep (1000000)
for k = 1, 2 do
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (6000000)
	print (string.format ("roll %d from %d to %d", k, math.floor (head[3]), math.floor (head[1])))
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (k == 1 and 4000000 or 1000000)
end
EOF
    ardour_recording_lua "$capacity"
}

# B's level over each roll.
#   analyse HOST FILE LOG
analyse()
{
    { check_recording_py; cat <<'EOF'; } | python3 - "$1" "$2" "$3"
import math, re
log = open(sys.argv[3]).read()
rolls = [(int(a), int(b)) for a, b in re.findall(r"^roll \d from (-?\d+) to (\d+)", log, re.M)]
window = rate // 100                    # 10 ms: two periods of the 200 Hz sine

def level(a):
    s = sum(v * v for v in right[a:a + window]) / window
    return 10 * math.log10(s) if s > 0 else -math.inf

def fmt(v):
    return f"{v:+.1f}" if math.isfinite(v) else "-inf"

figures, ok = [], len(rolls) == 2
for number, (start, stop) in enumerate(rolls, 1):
    if start < 0 or stop - start < 4 * rate or stop > n:
        print(f"{host} roll {number}: no roll recorded from {start} to {stop}")
        ok = False
        continue
    # The transport stops a cycle or two after the frame read before the request.
    settled = sorted(level(a) for a in range(stop - rate - window, stop - window, window))
    settled = settled[len(settled) // 2]
    rel = lambda t: level(start + int(t * rate)) - settled
    first = [rel(k / 100) for k in range(50)]
    after = [rel(k / 100) for k in range(50, 300)]
    most = max(first)
    lo, hi = min(after), max(after)
    print(f"{host} roll {number} at {start / rate:.3f} s: settled {settled:.2f} dBFS; "
          + " ".join(f"{t} s {fmt(rel(t))}" for t in (0.02, 0.2, 0.5, 1, 2, 3)) + " dB; "
          + "first heard at " + next((f"{k / 100:.2f} s" for k in range(300) if math.isfinite(rel(k / 100))), "never"))
    figures.append((settled, most, lo, hi))
    ok = ok and most <= 1.0 and lo >= -1.0 and hi <= 1.0

if len(figures) != 2:
    print(f"level-match-check {host}: rolls={len(figures)} ok=no")
    sys.exit(3)
(s1, m1, l1, h1), (s2, m2, l2, h2) = figures
print(f"level-match-check {host}: settled={s1:.2f},{s2:.2f} first_roll_max_0.5s={fmt(m1)} "
      f"first_roll_0.5_3s=[{fmt(l1)},{fmt(h1)}] second_roll_max_0.5s={fmt(m2)} "
      f"second_roll_0.5_3s=[{fmt(l2)},{fmt(h2)}] ok={'yes' if ok else 'no'}")
sys.exit(0 if ok else 3)
EOF
}

export HOME=$work/home
mkdir -p "$HOME/.vst3"
mix_script
ardour_recorder_script "$capacity"
check_reference_audio "$work/reference.wav" "$seconds"
check_match_level=1 check_reference "$work" "$uri" "$work/reference.wav" "$seconds"
cp -r "$artefacts/VST3/Quenlis.vst3" "$HOME/.vst3/"

failed=0
for host in $hosts; do
    dir=$work/$host
    ardour_take "${host#ardour-}" "$dir" sequence_lua
    if [ -n "${QUENLIS_LEVEL_KEEP:-}" ]; then
        mkdir -p "$QUENLIS_LEVEL_KEEP"
        cp "$dir/take.f32" "$QUENLIS_LEVEL_KEEP/$host.f32"
    fi
    grep '^roll ' "$dir/take.lua.log" || true
    status=0
    analyse "$host" "$dir/take.f32" "$dir/take.lua.log" || status=$?
    [ $status -eq 0 ] || [ $status -eq 3 ] || exit $status
    [ $status -eq 0 ] || failed=1
done
exit $failed
