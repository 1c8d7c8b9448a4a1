# Sourced by the scripts that drive the built LV2 bundle in jalv.gtk3 by hand (jalv-window-size.sh,
# typing-check.sh, transport-fade-check.sh), and for its setting up by qtractor-window-size.sh: a
# temporary HOME (guided tour seen, update check done, window at 100 %), a
# private JACK dummy server and a private Xvfb at 1920x1200, and the host opened and closed.
#
#   bundles=...; jalv_host_start NAME [TOOL...]     NAME names the JACK server; TOOLs are checked too
#   open_host [ARG...] / close_host                 window: the host's top-level; area: the plug-in's;
#                                                   ARGs go to jalv.gtk3 before the plug-in's URI
#   jalv_host_stop                                  ends what was started (call it from the EXIT trap)
#   drag_by X Y DX DY                               drags the mouse from X,Y by DX,DY as a hand does
#   host_window PID NAME                            the visible window of PID named NAME, waited for
#                                                   up to 20 s (fails without one)
#
# QUENLIS_CHECK_DISPLAY (":11") and QUENLIS_CHECK_JACK choose the X display and the JACK server to
# start; by default the first free display and a server named after the script.

uri="https://brellow.audio/plugins/quenlis"
pids=()
host_pid=""
window=""
area=""
work=""

jalv_host_start()
{
    local name=$1
    shift
    for tool in jackd jack_lsp jalv.gtk3 Xvfb xdotool xwininfo "$@"; do
        command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
    done
    [ -d "$bundles/Quenlis.lv2" ] || { echo "no LV2 bundle in $bundles: build first" >&2; exit 1; }

    work=$(mktemp -d)
    # The build's bundle alone: an installed copy has the same URI.
    export LV2_PATH="$bundles"
    export HOME="$work/home"
    mkdir -p "$HOME/.config/Quenlis"
    printf 1 >"$HOME/.config/Quenlis/.tour-plugin"
    printf '%s000' "$(date +%s)" >"$HOME/.config/Quenlis/.update-check"
    printf '{ "uiScale": 1.0 }\n' >"$HOME/.config/Quenlis/settings.json"
    export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
    export JACK_DEFAULT_SERVER="${QUENLIS_CHECK_JACK:-quenlis-$name-$$}"

    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
    jack_lsp >/dev/null 2>&1 || { cat "$work/jackd.log" >&2; echo "jackd did not start" >&2; exit 1; }

    if [ -n "${QUENLIS_CHECK_DISPLAY:-}" ]; then
        Xvfb "$QUENLIS_CHECK_DISPLAY" -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        pids+=($!)
        export DISPLAY="$QUENLIS_CHECK_DISPLAY"
    else
        exec 5>"$work/display"
        Xvfb -displayfd 5 -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
        [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
        export DISPLAY=":$(head -n1 "$work/display")"
    fi
    for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    xwininfo -root >/dev/null 2>&1 || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start on $DISPLAY" >&2; exit 1; }
}

jalv_host_stop()
{
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "$work" ]; then rm -rf "$work"; fi
}

open_host()
{
    jalv.gtk3 "$@" "$uri" >"$work/jalv.log" 2>&1 </dev/null &
    host_pid=$!
    window=$(host_window "$host_pid" '^Quenlis$') || { cat "$work/jalv.log" >&2; echo "no jalv.gtk3 window" >&2; exit 1; }
    # The plug-in's area: the host's socket child, the one window in the tree named like the host.
    area=$(xwininfo -id "$window" -tree | awk '/"jalv.gtk3"/ { print $1; exit }')
    sleep 2
}

close_host()
{
    kill "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
    host_pid=""
}

drag_by()
{
    local x=$1 y=$2 dx=$3 dy=$4 steps=10 i
    xdotool mousemove "$x" "$y" mousedown 1
    for i in $(seq $steps); do
        xdotool mousemove $(( x + dx * i / steps )) $(( y + dy * i / steps ))
        sleep 0.05
    done
    xdotool mouseup 1
}

host_window()
{
    local found=""
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1 || true)
        [ -n "$found" ] && break
        sleep 0.2
    done
    [ -n "$found" ] && echo "$found"
}
