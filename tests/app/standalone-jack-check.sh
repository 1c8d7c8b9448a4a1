#!/usr/bin/env bash
# Starts the built Standalone app as a user does, under a private Xvfb with a private JACK dummy
# server and a fresh home folder: with no audio settings saved it joins the running server and
# registers its ports, connected to the server's own. Then again with audio settings saved that
# name another device type: the saved settings win, and the app registers no port.
#   standalone-jack-check.sh STANDALONE_APP
set -euo pipefail

app=$(realpath "$1")
for tool in jackd jack_lsp Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A server of this run's own: JACK_DEFAULT_SERVER is the one a client joins.
export JACK_DEFAULT_SERVER="quenlis-app-check-$$"
export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
jack_lsp > /dev/null 2>&1 || { cat "$work/jackd.log" >&2; echo "jackd did not start" >&2; exit 1; }

exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# A home folder with the guided tour seen and the update check done, and an ALSA device as a
# sound card gives one: ALSA comes first in the framework's list of device types.
new_home() {
    export HOME=$work/$1
    mkdir -p "$HOME/.config/Quenlis"
    printf 1 > "$HOME/.config/Quenlis/.tour-plugin"
    printf '%s000' "$(date +%s)" > "$HOME/.config/Quenlis/.update-check"
    cat > "$HOME/.asoundrc" <<'ALSA'
pcm.quenlischeck {
    type null
    hint { show on; description "Check device" }
}
ALSA
}

# Starts the app and waits for its window to show: it shows once the audio device is set up.
start_app() {
    "$app" > "$work/app.log" 2>&1 < /dev/null &
    app_pid=$!
    for _ in $(seq 300); do
        [ -n "$(xdotool search --onlyvisible --pid "$app_pid" --name '^Quenlis$' 2>/dev/null)" ] && return 0
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/app.log" >&2
    echo "FAIL: the app's window did not open" >&2
    exit 1
}

stop_app() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

app_ports() {
    jack_lsp 2>/dev/null | grep '^Quenlis[-0-9]*:' || true
}

failures=0

# --- no saved audio settings: JACK -------------------------------------------------------------
new_home fresh
start_app
ports=$(app_ports)
expected=$'Quenlis:in_1\nQuenlis:in_2\nQuenlis:out_1\nQuenlis:out_2'
if [ "$(sort <<< "$ports")" != "$expected" ]; then
    echo "FAIL: with no saved audio settings the app's JACK ports are:" >&2
    echo "${ports:-(none)}" >&2
    failures=$((failures + 1))
else
    # Its outputs reach the server's playback ports.
    connections=$(jack_lsp -c Quenlis:out_1 2>/dev/null | tail -n +2 | tr -d ' \t')
    [ "$connections" = system:playback_1 ] || {
        echo "FAIL: Quenlis:out_1 is connected to '${connections}', not system:playback_1" >&2
        failures=$((failures + 1))
    }
fi
stop_app

# --- saved audio settings name ALSA: they win ----------------------------------------------------
new_home saved
cat > "$HOME/.config/Quenlis.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Check device" audioInputDeviceName="Check device"/>
  </VALUE>
</PROPERTIES>
XML
start_app
ports=$(app_ports)
if [ -n "$ports" ]; then
    echo "FAIL: with audio settings saved for ALSA the app joined JACK:" >&2
    echo "$ports" >&2
    failures=$((failures + 1))
fi
stop_app

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "the Standalone app joins a running JACK server unless its saved audio settings say otherwise: ok"
