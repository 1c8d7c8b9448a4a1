#!/usr/bin/env bash
# Records the plug-in's output sample by sample while B is heard and the host bypasses the plug-in
# and brings it back twice, as Ardour's bypass button does, and counts the clicks: in headless
# Ardour 7 (ardour7-lua, Dummy backend, 48 kHz, 256-frame buffers) with the LV2 and the VST3
# build on a track, silence at the input, the state with B chosen (check-reference.sh), a Lua DSP
# script after the plug-in recording. The transport rolls from the start, the plug-in is bypassed
# and brought back twice, and the transport stops.
# The bypass is the plug-in insert's enable (false) and enable (true), what Ardour's bypass button
# calls: for a plug-in with a bypass control of its own (the LV2 lv2:enabled port, the VST3 bypass
# parameter) Ardour sets that control, keeps running the plug-in and leaves the transition to it.
# (The processor's deactivate () instead stops running the plug-in, and Ardour's own pass-through
# cuts at once: no plug-in can fade there. On activate () B fades in again.)
# A check by hand with a real host, never part of the tests. Run after scripts/build.sh release.
#   scripts/bypass-fade-check.sh [build folder]        (default: build)
# QUENLIS_BYPASS_HOSTS picks the hosts ("ardour-lv2 ardour-vst3", the default);
# QUENLIS_BYPASS_KEEP names a folder to keep the recordings in (HOST.f32: raw 48 kHz stereo float);
# QUENLIS_CHECK_DISPLAY (":91") the X display number Ardour runs on; by default the first free one.
#
# Each edge is where B starts or stops sounding (silence is the mix, bypassed or not): the roll,
# each bypass, each return and the stop. Per edge it prints the largest sample-to-sample step
# (either channel) over 25 ms on B's side of it and 2 ms on the other, which holds any fade of the
# plug-in's (10 ms at the transport, 15 ms at A/B), and B's position there, which shows whether
# the reference ran on while bypassed. A step more than twice the sine's own (0.0131, measured
# where B plays at full level) is a click. Last line per host:
#   bypass-fade-check HOST: own_step=S edges=N largest=S clicks=N
# The script fails when a host clicked or the edges were not the six expected.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh
. scripts/check-reference.sh

ardour_artefacts "${1:-build}"
hosts=${QUENLIS_BYPASS_HOSTS:-"ardour-lv2 ardour-vst3"}
uri="https://brellow.audio/plugins/quenlis"
seconds=30
record_seconds=13
capacity=$(( record_seconds * 48000 ))
ardour_buffer=256

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ardour_states=$work

# The edges in a recording (raw little-endian float frames).
#   analyse HOST FILE
analyse()
{
    { check_recording_py; cat <<'EOF'; } | python3 - "$1" "$2" "$seconds"
seconds = int(sys.argv[3])
total = seconds * rate
window = rate // 500            # 2 ms
fade = rate // 40               # 25 ms

# The sine's own step, where B plays at full level: away from any edge.
own = max((largest(s + fade + window, e - fade - window) for s, e in segments if e - s > 4 * fade), default=0.0)

edges = []          # (kind, sample, largest step)
for s, e in segments:
    if s > 0:
        edges.append(("in", s, largest(s - window, s + fade)))
    if e + 1 < n:
        edges.append(("out", e + 1, largest(e + 1 - fade, e + 1 + window)))

clicks = 0
for number, (kind, at, big) in enumerate(edges, 1):
    # B's position at the edge, read where B plays at full level (the level match is 0 dB here).
    where = at + fade if kind == "in" else at - fade
    position = (left[where] - 0.1) / 0.4 * total - (where - at)
    click = own > 0 and big > 2 * own
    clicks += click
    print(f"{host} edge {number} B {'starts' if kind == 'in' else 'stops'} at {at / rate:.4f} s: "
          f"step={big:.4f}{' click' if click else ''} B_position_s={position / rate:.3f}")

print(f"bypass-fade-check {host}: own_step={own:.4f} edges={len(edges)} "
      f"largest={max((b for *_, b in edges), default=0.0):.4f} clicks={clicks}")
sys.exit(3 if clicks or len(edges) != 6 or own == 0 else 0)
EOF
}

# Let the plug-in open the reference, then record: roll from the start, bypass and return twice,
# stop (ardour_take runs it).
sequence_lua()
{
    cat <<'EOF'
ARDOUR.LuaAPI.usleep (3000000)
head[2] = 1
ARDOUR.LuaAPI.usleep (500000)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (2000000)
for _ = 1, 2 do
	p:to_insert ():enable (false)
	ARDOUR.LuaAPI.usleep (1000000)
	p:to_insert ():enable (true)
	ARDOUR.LuaAPI.usleep (1500000)
end
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
EOF
    ardour_recording_lua "$capacity"
}

export HOME=$work/home
mkdir -p "$HOME/.vst3"
ardour_silence_script
ardour_recorder_script "$capacity"
check_reference_audio "$work/reference.wav" "$seconds"
check_reference "$work" "$uri" "$work/reference.wav" "$seconds"
cp -r "$artefacts/VST3/Quenlis.vst3" "$HOME/.vst3/"

failed=0
for host in $hosts; do
    dir=$work/$host
    ardour_take "${host#ardour-}" "$dir" sequence_lua
    if [ -n "${QUENLIS_BYPASS_KEEP:-}" ]; then
        mkdir -p "$QUENLIS_BYPASS_KEEP"
        cp "$dir/take.f32" "$QUENLIS_BYPASS_KEEP/$host.f32"
    fi
    status=0
    analyse "$host" "$dir/take.f32" || status=$?
    [ $status -eq 0 ] || [ $status -eq 3 ] || exit $status
    [ $status -eq 0 ] || failed=1
done
exit $failed
