#!/usr/bin/env bash
# By hand, never a test: typing into the plug-in window in a real LV2 host. Runs jalv.gtk3 with the
# built LV2 bundle under a private Xvfb (1920x1200) with a window manager (openbox) and a private
# JACK dummy server, and adds a reference as a user would: "Add reference", "Audio file...", the
# file typed into the open panel, then a click in the new-reference sheet's name field, a name
# typed with xdotool (XTEST, as a keyboard types), and the sheet's "Add reference". The name the
# library saved is read back from its curve file. The last line reads
#
#   typing-check: typed=NAME saved=NAME
#
# and the exit status is 0 only when the two agree.
#
#   scripts/typing-check.sh
#
# Build first (scripts/build.sh release); the bundle is taken from build/. HOME is a temporary
# folder (guided tour seen, update check done, window at 100 %). QUENLIS_CHECK_DISPLAY (":11") and
# QUENLIS_CHECK_JACK (a server name) choose the X display and JACK server to start; by default the
# first free display and a name of its own. Controls are found by the editor's layout at its
# default size (1220x822).
set -euo pipefail
cd "$(dirname "$0")/.."

uri="https://brellow.audio/plugins/quenlis"
bundles="$PWD/build/plugin/Quenlis_artefacts/Release/LV2"
typed="Night Drive"

for tool in jackd jack_lsp jalv.gtk3 Xvfb openbox xdotool xwininfo xprop sox python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
[ -d "$bundles/Quenlis.lv2" ] || { echo "no LV2 bundle in $bundles: build first" >&2; exit 1; }

work=$(mktemp -d)
export LV2_PATH="$bundles"
export HOME="$work/home"
library="$HOME/Music/Quenlis"
mkdir -p "$HOME/.config/Quenlis"
printf 1 >"$HOME/.config/Quenlis/.tour-plugin"
printf '%s000' "$(date +%s)" >"$HOME/.config/Quenlis/.update-check"
printf '{ "uiScale": 1.0 }\n' >"$HOME/.config/Quenlis/settings.json"
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="${QUENLIS_CHECK_JACK:-quenlis-typing-$$}"

pids=()
saved=""
verdict=""
cleanup()
{
    local status=$?
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
    # The verdict is the last line, after everything the cleanup may print.
    [ -n "$verdict" ] && echo "$verdict"
    exit "$status"
}
trap cleanup EXIT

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

# A window manager, as on a desktop: it hands the keyboard to the host's window on each click
# into it, which is what an embedded plug-in window has to cope with.
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

# Twelve seconds of pink noise: long enough for a tonal balance.
audio="$work/Reference Take.wav"
sox -q -n -r 48000 -c 2 -b 24 "$audio" synth 12 pinknoise gain -20

jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 </dev/null &
host_pid=$!
pids+=("$host_pid")
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$host_pid" --name '^Quenlis$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { cat "$work/jalv.log" >&2; echo "no jalv.gtk3 window" >&2; exit 1; }
# The plug-in's area: the host's socket child, the one window in the tree named like the host.
area=$(xwininfo -id "$window" -tree | awk '/"jalv.gtk3"/ { print $1; exit }')
sleep 2
left=$(xwininfo -id "$area" | awk '/Absolute upper-left X/ { print $4 }')
top=$(xwininfo -id "$area" | awk '/Absolute upper-left Y/ { print $4 }')

# A point of the editor in its own coordinates.
at() { xdotool mousemove $(( left + $1 )) $(( top + $2 )); }

wait_for_window()
{
    local name=$1 found=""
    for _ in $(seq 50); do
        found=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.2
    done
    return 1
}

echo "== jalv.gtk3 $(dpkg-query -W -f='${Version}' jalv 2>/dev/null || true) on $DISPLAY, plug-in area at ${left},${top}"

# The references panel's "Add reference", then "Audio file..." in its menu.
at 123 110; xdotool click 1
sleep 1
at 52 153; sleep 0.3; xdotool click 1
chooser=$(wait_for_window '^Choose a reference track$') || { echo "the open panel did not open" >&2; exit 1; }
sleep 0.5

# The open panel (a window of its own): its file name field sits 64 px above its bottom edge.
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove $(( X + WIDTH / 2 )) $(( Y + HEIGHT - 64 )) click 1
sleep 0.3
xdotool type --delay 20 "$audio"
xdotool key Return                   # goes to the file's folder
sleep 0.7
xdotool key Return                   # opens the file
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Choose a reference track$' >/dev/null 2>&1 || break; sleep 0.2; done
echo "file chosen: $(basename "$audio")"
sleep 2

# The new-reference sheet: a click in its name field, everything selected, the name typed, then
# its "Add reference" button (a key the field never got would not confirm either).
at 645 431; xdotool click 1
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 40 "$typed"
echo "typed into the name field: $typed"
sleep 0.5
at 716 620; xdotool click 1

curve=""
for _ in $(seq 100); do
    curve=$(find "$library" -name '*.qncurve' -print -quit 2>/dev/null || true)
    [ -n "$curve" ] && break
    sleep 0.2
done

if [ -n "$curve" ]; then
    echo "library file: ${curve#"$HOME"/}"
    # The name in the curve file's META chunk (a JSON object after the 12-byte header).
    saved=$(python3 - "$curve" <<'EOF'
import json, struct, sys
data = open(sys.argv[1], "rb").read()
at = 12
while at + 8 <= len(data):
    tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    if tag == b"META":
        print(json.loads(data[at + 8:at + 8 + size])["name"])
        break
    at += 8 + size
EOF
)
else
    echo "the library saved no reference" >&2
fi

verdict="typing-check: typed=$typed saved=$saved"
[ "$saved" = "$typed" ]
