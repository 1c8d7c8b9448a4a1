#!/usr/bin/env bash
# Plays the reference (B) through the built LV2 plug-in and measures what comes out with the host's
# transport stopped and then rolling: in headless Ardour 7 (ardour7-lua, Dummy backend), then in
# jalv on a private JACK dummy server, whose transport jalv passes on. The plug-in's input is
# silence, so anything at the output is the reference. B must wait while the host is stopped and
# play while it rolls; the host tells the plug-in its transport only when it changes (jalv: a
# stopped position at its first cycle, then each change of JACK's transport).
# A check by hand with real hosts, never part of the tests. Run after scripts/build.sh release.
#   scripts/transport-check.sh [build folder]        (default: build)
# QUENLIS_CHECK_JACK names the JACK server it starts (by default one named after the script).
# Last lines: transport-check: stopped_plays_b=yes|no rolling_plays_b=yes|no
#             transport-check jalv: stopped_plays_b=yes|no rolling_plays_b=yes|no stopped_again_plays_b=yes|no
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ardour-lua.sh
. scripts/check-reference.sh

build=$(realpath "${1:-build}")
bundle=$build/Quenlis_artefacts/Release/LV2/Quenlis.lv2
[ -d "$bundle" ] || { echo "build the plug-in first" >&2; exit 1; }
uri=$(sed -n 's/^<\(https:[^>]*quenlis\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)
[ -n "$uri" ] || { echo "no plug-in URI in $bundle/manifest.ttl" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts"

# The reference: 30 s of noise at -20 dBFS, and a curve file naming it, made from the test fixture.
sox -q -n -r 48000 -c 2 -b 24 "$work/reference.wav" synth 30 pinknoise gain -20
check_reference "$work" "$uri" "$work/reference.wav" 30

# Silence in front of the plug-in, a meter after it: the sum of squares and the frame count
# since the session script last cleared them.
ardour_silence_script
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

{ ardour_session_lua "Quenlis Check Silence"; ardour_check_plugin_lua; cat <<'EOF'; } > "$work/check.lua"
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

QUENLIS_DIR=$work LV2_PATH=$bundle/..:$work/lv2 \
    timeout 120 xvfb-run -a ardour7-lua "$work/check.lua" > "$work/ardour.log" 2>&1 || true
grep -E '^(stopped|rolling|stopped-again) rms|Error|assert' "$work/ardour.log" || { cat "$work/ardour.log" >&2; exit 1; }

# The matched reference reads about 0.02; the threshold sits far below it and far above silence.
plays() { awk -v r="$(sed -n "s/^$1 rms //p" "$work/ardour.log")" 'BEGIN { print (r != "" && r > 0.001) ? "yes" : "no" }'; }
echo "transport-check: stopped_plays_b=$(plays stopped) rolling_plays_b=$(plays rolling)"

# --- jalv on a JACK dummy server ---------------------------------------------------------------
for tool in jackd jalv jack_lsp jack_rec jack_transport; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="${QUENLIS_CHECK_JACK:-quenlis-transport-check-$$}"
pids=()
# jalv may not end on the first signal while its stdin thread waits: then it is killed.
stop_pid() {
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
stop_all() {
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do stop_pid "${pids[i]}"; done
    rm -rf "$work"
}
trap stop_all EXIT
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
jack_lsp > /dev/null 2>&1 || { cat "$work/jackd.log" >&2; echo "jackd did not start" >&2; exit 1; }

# The console host reads commands from stdin; a FIFO nobody writes keeps it waiting.
client=quenlis-transport-check
mkfifo "$work/jalv-stdin"
LV2_PATH=$bundle/.. jalv -n "$client" -x -l "$work/jalv-state" "$uri" <> "$work/jalv-stdin" > "$work/jalv.log" 2>&1 &
pids+=($!)
outputs=()
for _ in $(seq 100); do
    mapfile -t outputs < <(jack_lsp -p "$client:" 2>/dev/null | awk '/^[^\t ]/ { name = $0 } /properties: output/ { print name }')
    [ "${#outputs[@]}" -gt 0 ] && break
    sleep 0.1
done
[ "${#outputs[@]}" -gt 0 ] || { cat "$work/jalv.log" >&2; echo "jalv did not come up" >&2; exit 1; }

# The RMS of two seconds of the plug-in's outputs.
record_rms() {
    rm -f "$work/take.wav"
    jack_rec -f "$work/take.wav" -d 2 "${outputs[@]}" > /dev/null 2>&1
    sox "$work/take.wav" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'
}
transport() {
    echo "$1" | jack_transport > /dev/null 2>&1
    sleep 0.5
}

# Let the plug-in open the reference, then measure: stopped, rolling, stopped again.
sleep 3
stopped=$(record_rms)
transport play
rolling=$(record_rms)
transport stop
stopped_again=$(record_rms)
echo "jalv stopped rms $stopped"
echo "jalv rolling rms $rolling"
echo "jalv stopped-again rms $stopped_again"
over() { awk -v r="$1" 'BEGIN { print (r != "" && r > 0.001) ? "yes" : "no" }'; }
echo "transport-check jalv: stopped_plays_b=$(over "$stopped") rolling_plays_b=$(over "$rolling") stopped_again_plays_b=$(over "$stopped_again")"
