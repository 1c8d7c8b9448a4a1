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
# folder (guided tour seen, update check done, window at 100 %); QUENLIS_CHECK_DISPLAY and
# QUENLIS_CHECK_JACK as in jalv-host.sh. Controls are found by the editor's layout at its default
# size (1220x822).
set -euo pipefail
cd "$(dirname "$0")/.."

bundles="$PWD/build/Quenlis_artefacts/Release/LV2"
typed="Night Drive"
saved=""
verdict=""

source scripts/jalv-host.sh
finish()
{
    local status=$?
    jalv_host_stop
    # The verdict is the last line, after anything the ending processes print.
    [ -n "$verdict" ] && echo "$verdict"
    exit "$status"
}
trap finish EXIT
jalv_host_start typing openbox xprop sox python3
library="$HOME/Music/Quenlis"

# A window manager, as on a desktop: it hands the keyboard to the host's window on each click
# into it, which is what an embedded plug-in window has to cope with.
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

# Twelve seconds of pink noise: long enough for a tonal balance.
audio="$work/Reference Take.wav"
sox -q -n -r 48000 -c 2 -b 24 "$audio" synth 12 pinknoise gain -20

open_host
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
