#!/usr/bin/env bash
# Benchmark, never a test: CPU of a real LV2 host at rest, Quenlis against a peer plug-in from
# Debian in the same run. Starts a private JACK dummy server (48 kHz, 512 frames), runs jalv with
# each plug-in in turn, editor closed (jalv) and then open (jalv.gtk3 under Xvfb), no input
# connected, and prints per-thread CPU over a window from /proc/PID/task/*/stat.
#
# The peer with the editor closed is x42's EBU R128 meter (x42-plugins). Its window is OpenGL and
# does not start under Xvfb (jalv.gtk3 shows only a "Close" button), so with the editor open the
# peer is LSP's Spectrum Analyzer x2 (lsp-plugins-lv2), whose X11 window draws there.
#
# Every mode also runs the floor (bench/plugin/floor): a pass-through whose X11 window draws
# nothing. What the host spends on it is the host's own cost, under any plug-in's figure.
#
#   scripts/cpu-at-rest.sh               both plug-ins, editor closed and open
#   CPU_MODES=closed scripts/cpu-at-rest.sh
#   CPU_MODES=playing scripts/cpu-at-rest.sh   editor open, pink noise at -18 dBFS in
#   CPU_SECONDS=20 CPU_ROUNDS=3 scripts/cpu-at-rest.sh
#   CPU_SHOTS=/tmp/shots scripts/cpu-at-rest.sh   a screenshot of every open window measured,
#                                                 to see that each one really draws
#
# The plug-in runs with HOME pointed at a temporary folder: no settings, no library, no reference,
# the guided tour already seen. Build first (scripts/build.sh release, which builds the floor too).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${CPU_SECONDS:-10}          # measuring window
settle=${CPU_SETTLE:-4}             # seconds after the client appears, before measuring
rounds=${CPU_ROUNDS:-1}
modes=${CPU_MODES:-"closed open"}
rate=48000
period=512

quenlis_uri="https://brellow.audio/plugins/quenlis"
quenlis_bundles=${CPU_QUENLIS_LV2:-"$PWD/build/Quenlis_artefacts/Release/LV2"}   # another build to compare
floor_bundles="$PWD/build/bench/floor"
floor_uri="https://brellow.audio/plugins/quenlis-bench-floor"
x42_uri="http://gareus.org/oss/lv2/meters#EBUr128"
lsp_uri="http://lsp-plug.in/plugins/lv2/spectrum_analyzer_x2"
shots=${CPU_SHOTS:-}
signal_uri="http://gareus.org/oss/lv2/testsignal"   # its mode 4: pink noise

for tool in jackd jalv jalv.gtk3 jack_lsp lv2ls Xvfb ${shots:+import}; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
[ -d "$quenlis_bundles/Quenlis.lv2" ] || { echo "no LV2 bundle in $quenlis_bundles: build first" >&2; exit 1; }
[ -d "$floor_bundles/QuenlisBenchFloor.lv2" ] || { echo "no floor bundle in $floor_bundles: build first" >&2; exit 1; }

export LV2_PATH="$quenlis_bundles:$floor_bundles:/usr/lib/lv2"
plugins=$(lv2ls)
grep -qx "$quenlis_uri" <<<"$plugins" || { echo "lv2ls does not list $quenlis_uri" >&2; exit 1; }
grep -qx "$x42_uri" <<<"$plugins" || { echo "lv2ls does not list $x42_uri (x42-plugins)" >&2; exit 1; }
grep -qx "$signal_uri" <<<"$plugins" || { echo "lv2ls does not list $signal_uri (x42-plugins)" >&2; exit 1; }
grep -qx "$lsp_uri" <<<"$plugins" || { echo "lv2ls does not list $lsp_uri (lsp-plugins-lv2)" >&2; exit 1; }
grep -qx "$floor_uri" <<<"$plugins" || { echo "lv2ls does not list $floor_uri" >&2; exit 1; }
[ -z "$shots" ] || mkdir -p "$shots"

work=$(mktemp -d)
export HOME="$work/home"
# A user who has seen the guided tour: its animated example is not a plug-in at rest.
mkdir -p "$HOME/.config/Quenlis"
printf 1 >"$HOME/.config/Quenlis/.tour-plugin"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="quenlis-cpu-$$"
export JACK_NO_START_SERVER=1
ticks=$(getconf CLK_TCK)

jack_pid=""
xvfb_pid=""
host_pid=""
signal_pid=""

stop_pid()
{
    local pid=$1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup()
{
    stop_pid "$host_pid"
    stop_pid "$signal_pid"
    stop_pid "$xvfb_pid"
    stop_pid "$jack_pid"
    rm -rf "$work"
}
trap cleanup EXIT

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || { cat "$work/jackd.log" >&2; echo "jackd did not start" >&2; exit 1; }

start_xvfb()
{
    [ -n "$xvfb_pid" ] && return 0
    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 5>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
}

mode_text()
{
    case $1 in
        closed) echo "editor closed" ;;
        open) echo "editor open" ;;
        playing) echo "editor open, pink noise in" ;;
    esac
}

# The programme for the playing mode: x42's test signal in its own jalv, not measured.
signal_client="cpusignal$$"
start_signal()
{
    [ -n "$signal_pid" ] && return 0
    rm -f "$work/signal-stdin"
    mkfifo "$work/signal-stdin"
    jalv -n "$signal_client" -x -c mode=4 "$signal_uri" <>"$work/signal-stdin" >"$work/signal.log" 2>&1 &
    signal_pid=$!
    for _ in $(seq 300); do
        jack_lsp 2>/dev/null | grep -q "^$signal_client:out" && return 0
        sleep 0.1
    done
    echo "the test signal did not come up" >&2
    exit 1
}

# Prints "tid ticks name" for every thread of a process, ticks = utime + stime. Names longer than
# 15 characters never reach comm, so those threads keep the host's name; real-time threads are
# marked with their policy and priority (the JACK process thread is "fifo").
sample_threads()
{
    local pid=$1 task stat rest fields name
    for task in /proc/"$pid"/task/*; do
        stat=$(cat "$task/stat" 2>/dev/null) || continue
        rest=${stat##*) }
        read -r -a fields <<<"$rest"
        name=$(tr ' ' '_' <"$task/comm" 2>/dev/null)
        case ${fields[38]} in
            1) name="$name(fifo:${fields[37]})" ;;
            2) name="$name(rr:${fields[37]})" ;;
        esac
        printf '%s %s %s\n' "${task##*/}" $(( fields[11] + fields[12] )) "$name"
    done
}

# Runs one host with one plug-in and prints its per-thread table; the whole process's percentage
# of a core goes to the file named by the last argument.
measure()
{
    local label=$1 mode=$2 uri=$3 out=$4 host client="cpu$$$RANDOM"
    if [ "$mode" = closed ]; then
        host=jalv
    else
        start_xvfb
        host=jalv.gtk3
    fi

    # The console host reads commands from stdin; a FIFO nobody writes keeps it waiting.
    rm -f "$work/stdin"
    mkfifo "$work/stdin"
    "$host" -n "$client" -x "$uri" <>"$work/stdin" >"$work/$label-$mode.log" 2>&1 &
    host_pid=$!

    local appeared=""
    for _ in $(seq 300); do
        if jack_lsp 2>/dev/null | grep -q "^$client:"; then appeared=1; break; fi
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$appeared" ]; then
        echo "$label ($host) did not come up:" >&2
        tail -n 20 "$work/$label-$mode.log" >&2
        exit 1
    fi

    if [ "$mode" = playing ]; then
        start_signal
        local port
        for port in $(jack_lsp -p "$client:" 2>/dev/null | awk '/^[^\t ]/ { name = $0 } /properties: input/ { print name }'); do
            jack_connect "$signal_client:out" "$port"
        done
    fi

    sleep "$settle"
    if [ -n "$shots" ] && [ "$mode" != closed ]; then
        import -window root "$shots/round$round-$mode-$label.png" 2>/dev/null || true
    fi
    sample_threads "$host_pid" >"$work/before"
    local t0=$(date +%s.%N)
    sleep "$seconds"
    sample_threads "$host_pid" >"$work/after"
    local t1=$(date +%s.%N)
    stop_pid "$host_pid"
    host_pid=""

    echo "== $label, $(mode_text "$mode") ($host)"
    awk -v ticks="$ticks" -v t0="$t0" -v t1="$t1" -v out="$out" '
        NR == FNR { before[$1] = $2; next }
        {
            d = $2 - ($1 in before ? before[$1] : 0)
            pct = 100 * d / ticks / (t1 - t0)
            total += pct
            if (d > 0) printf "   %6.2f %%  %-8s %s\n", pct, $1, $3
        }
        END { printf "%.3f %.1f\n", total, t1 - t0 > out }' "$work/before" "$work/after" | sort -rn
    awk '{ printf "   %6.2f %%  whole process over %.1f s\n", $1, $2 }' "$out"
}

# The peer for a mode: one whose window really draws when the editor is open.
peer_label()
{
    case $1 in
        closed) echo x42 ;;
        *) echo LSP ;;
    esac
}

peer_uri()
{
    case $1 in
        closed) echo "$x42_uri" ;;
        *) echo "$lsp_uri" ;;
    esac
}

summary=()
for round in $(seq "$rounds"); do
    for mode in $modes; do
        peer=$(peer_label "$mode")
        measure "$peer" "$mode" "$(peer_uri "$mode")" "$work/peer"
        measure Floor "$mode" "$floor_uri" "$work/floor"
        measure Quenlis "$mode" "$quenlis_uri" "$work/quenlis"
        x=$(cut -d" " -f1 "$work/peer")
        f=$(cut -d" " -f1 "$work/floor")
        q=$(cut -d" " -f1 "$work/quenlis")
        summary+=("$(awk -v r="$round" -v m="$(mode_text "$mode")" -v p="$peer" -v x="$x" -v f="$f" -v q="$q" 'BEGIN {
            printf "round %d, %-27s  %-4s %6.2f %%   floor %5.2f %%   Quenlis %6.2f %%   difference %+6.2f %%   ratio %s   above the floor %+5.2f %%",
                   r, m, p, x, f, q, q - x, (x > 0 ? sprintf ("%.2f", q / x) : "-"), q - f }')")
    done
done

echo
echo "== whole process, % of one core over ${seconds} s (jalv, JACK dummy ${rate} Hz / ${period});"
echo "   peer: x42 EBU R128 with the editor closed, LSP Spectrum Analyzer x2 with it open;"
echo "   floor: a pass-through whose window draws nothing (the host's own cost)"
printf '%s\n' "${summary[@]}"
