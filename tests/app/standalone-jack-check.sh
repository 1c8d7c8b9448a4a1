#!/usr/bin/env bash
# Starts the built Standalone app as a user does, under a private Xvfb with a private JACK dummy
# server and a fresh home folder: with no audio settings saved it joins the running server and
# registers its ports, connected to the server's own. When the server goes away the window's
# notification line says so, and when a server of the same name starts again the app joins it by
# itself and the line goes. Then again with audio settings saved that name another device type:
# the saved settings win, and the app registers no port. Started with no server and no sound card
# the line says so; with settings that name JACK the app joins a server that starts later. Settings
# that choose JACK without naming its clients, as the app saves JACK chosen while no server runs,
# join the server's own clients: at the start, or once a server starts; saved as the choice of no
# client, they join nothing.
#   standalone-jack-check.sh STANDALONE_APP
set -euo pipefail

app=$(realpath "$1")
for tool in jackd jack_lsp Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
app_pid=""
jack_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A server of this run's own: JACK_DEFAULT_SERVER is the one a client joins.
export JACK_DEFAULT_SERVER="quenlis-app-check-$$"
export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
start_jack() {
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
    jack_lsp > /dev/null 2>&1 || { cat "$work/jackd.log" >&2; echo "jackd did not start" >&2; exit 1; }
}
stop_jack() {
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
}
start_jack

exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# A home folder with the guided tour seen and the update check done, and an ALSA device as a
# sound card gives one: ALSA comes first in the framework's list of device types. The input is
# unmuted, so the window's notification line shows only what the app says about its device.
# Audio settings, if given, are saved, and a further setting of the app's.
#   new_home NAME [DEVICESETUP_XML [VALUE_XML]]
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
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<PROPERTIES>'
        echo '  <VALUE name="shouldMuteInput" val="0"/>'
        if [ -n "${2:-}" ]; then
            printf '  <VALUE name="audioSetup">\n    %s\n  </VALUE>\n' "$2"
        fi
        if [ -n "${3:-}" ]; then
            printf '  %s\n' "$3"
        fi
        echo '</PROPERTIES>'
    } > "$HOME/.config/Quenlis.settings"
}

# ALSA without its configuration has no device, whatever sound cards the machine has.
: > "$work/no-alsa.conf"
no_sound_card=(ALSA_CONFIG_PATH="$work/no-alsa.conf")

# Starts the app, with the environment assignments given, and waits for its window to show: it
# shows once the audio device is set up.
start_app() {
    env "$@" "$app" > "$work/app.log" 2>&1 < /dev/null &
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

# Waits up to SECONDS for a check to pass.
#   within SECONDS CHECK...
within() {
    local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
    shift
    until "$@"; do
        (( $(date +%s%N) < deadline )) || return 1
        sleep 0.1
    done
}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

app_ports() {
    jack_lsp 2>/dev/null | grep '^Quenlis[-0-9]*:' || true
}

# The app's ports are registered and its outputs reach the server's playback ports.
expected_ports=$'Quenlis:in_1\nQuenlis:in_2\nQuenlis:out_1\nQuenlis:out_2'
out_1_connections() {
    jack_lsp -c Quenlis:out_1 2>/dev/null | tail -n +2 | tr -d ' \t'
}
joined() {
    [ "$(app_ports | sort)" = "$expected_ports" ] && [ "$(out_1_connections)" = system:playback_1 ]
}
# Waits a few seconds for the app to join the server, and says what it found if it does not.
#   check_joined WHEN
check_joined() {
    within 5 joined && return
    local ports
    ports=$(app_ports)
    if [ "$(sort <<< "$ports")" != "$expected_ports" ]; then
        fail "$1 the app's JACK ports are:"$'\n'"${ports:-(none)}"
    else
        fail "$1 Quenlis:out_1 is connected to '$(out_1_connections)', not system:playback_1"
    fi
}

# The window's notification line: the framework's light yellow bar under the title bar, across
# the window's width; a column near the window's left edge crosses it.
notice_shown() {
    local window pixels
    window=$(xdotool search --onlyvisible --pid "$app_pid" --name '^Quenlis$' 2>/dev/null) || return 1
    pixels=$(import -window "${window%%$'\n'*}" -crop 1x120+6+0 -depth 8 txt:- 2>/dev/null) || return 1
    grep -qi '#FAFAD2' <<< "$pixels"
}
notice_hidden() {
    ! notice_shown
}

# --- no saved audio settings: JACK -------------------------------------------------------------
new_home fresh
start_app
check_joined "with no saved audio settings"
notice_hidden || fail "with JACK running the window shows a notification line"

# --- the server goes away and comes back ---------------------------------------------------------
stop_jack
within 5 notice_shown || fail "the window says nothing when the JACK server goes away"
start_jack
check_joined "after the JACK server came back"
within 3 notice_hidden || fail "the notification line stays after the app rejoined the server"
stop_app

# --- saved audio settings name ALSA: they win ----------------------------------------------------
new_home saved '<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Check device" audioInputDeviceName="Check device"/>'
start_app
ports=$(app_ports)
[ -z "$ports" ] || fail "with audio settings saved for ALSA the app joined JACK:"$'\n'"$ports"
notice_hidden || fail "with its ALSA device running the window shows a notification line"
stop_app

# --- no server and no sound card -----------------------------------------------------------------
stop_jack
new_home nothing
start_app "${no_sound_card[@]}"
within 3 notice_shown || fail "started with no JACK server and no sound card the window says nothing"
stop_app

# --- settings that name JACK, no server at the start: the app joins one that starts ---------------
new_home later '<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>'
start_app "${no_sound_card[@]}"
within 3 notice_shown || fail "with JACK chosen and no server running the window says nothing"
start_jack
check_joined "with JACK chosen and a server started after the app,"
within 3 notice_hidden || fail "the notification line stays after the app joined the server"
stop_app

# --- JACK saved without clients, as the app saves it when chosen with no server: the server's own --
jack_without_clients='<DEVICESETUP deviceType="JACK" audioOutputDeviceName="" audioInputDeviceName=""/>'
new_home defaults "$jack_without_clients"
start_app
check_joined "with JACK saved without clients and a server running,"
notice_hidden || fail "with JACK saved without clients and joined the window shows a notification line"
stop_app

# --- the same saved as the choice of no JACK client, made while a server ran: none ----------------
new_home none "$jack_without_clients" '<VALUE name="audioNoneChosen" val="1"/>'
start_app
within 3 notice_shown || fail "with no JACK client chosen the window says nothing"
sleep 2
ports=$(app_ports)
[ -z "$ports" ] || fail "with no JACK client chosen the app joined the server:"$'\n'"$ports"
stop_app

# --- and with no server at the start: the app joins one that starts -------------------------------
stop_jack
new_home waiting "$jack_without_clients"
start_app "${no_sound_card[@]}"
within 3 notice_shown || fail "with JACK saved without clients and no server running the window says nothing"
start_jack
check_joined "with JACK saved without clients and a server started after the app,"
within 3 notice_hidden || fail "the notification line stays after the app joined the server's own clients"
stop_app

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "the Standalone app joins a running JACK server unless its saved audio settings say otherwise," \
     "says when it has no audio device and rejoins a JACK server that comes back: ok"
