#!/usr/bin/env bash
# By hand, never a test: the plug-in window's size in Qtractor (LV2). Runs Qtractor under a private
# Xvfb (1920x1200) with openbox, on a private JACK dummy server, with a session holding one audio
# track with the built LV2 bundle on it, opens the plug-in's window from the track's plug-in list
# and drives it with xdotool as a user would: Qtractor's window dragged to 1400x850 and 1300x1000
# and back, the settings sheet's Window size at 75 % and the plug-in's corner dragged 200 px smaller
# (both below the size Qtractor opened its window at), the window closed and opened again,
# Qtractor's window dragged to 1150x900, and the corner dragged 200 px smaller. After each step it
# prints Qtractor's window, the smallest size it holds the window to, the plug-in's window in it and
# the uiScale saved in settings.json. QUENLIS_CHECK_SHOTS names a folder for a screenshot of each
# step.
#
#   scripts/qtractor-window-size.sh
#
# HOME is a temporary folder (guided tour seen, update check done, window at 100 %). Build first
# (scripts/build.sh release). Qtractor 0.9.31 starts its audio engine only with an ALSA sequencer:
# without /dev/snd/seq the script preloads a stand-in built from QUENLIS_SEQ_STAND_IN
# (../shared/tools/qtractor-seq-stand-in.c beside the main checkout by default). QUENLIS_CHECK_DISPLAY and
# QUENLIS_CHECK_JACK as in jalv-host.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bundles=${WINDOW_LV2:-"$PWD/build/Quenlis_artefacts/Release/LV2"}
natural_w=1220                      # the window at scale 1 with every panel shown
natural_h=822
shots=${QUENLIS_CHECK_SHOTS:-}

source scripts/jalv-host.sh         # the temporary HOME, JACK and Xvfb; jalv itself is not used

# Qtractor may hold on to a session it thinks changed: it gets a moment to quit, then is ended,
# before the JACK server it is a client of.
stop()
{
    if [ -n "$host_pid" ]; then
        kill "$host_pid" 2>/dev/null || true
        for _ in $(seq 30); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$host_pid" 2>/dev/null || true
        wait "$host_pid" 2>/dev/null || true
        host_pid=""
    fi
    jalv_host_stop
}
trap stop EXIT
jalv_host_start qtractor qtractor openbox
settings="$HOME/.config/Quenlis/settings.json"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

preload=""
if [ ! -e /dev/snd/seq ]; then
    checkout=$(dirname "$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || echo "$PWD/.git")")
    stand_in=${QUENLIS_SEQ_STAND_IN:-"$checkout/../shared/tools/qtractor-seq-stand-in.c"}
    [ -f "$stand_in" ] || { echo "no /dev/snd/seq and no sequencer stand-in at $stand_in" >&2; exit 1; }
    cc -shared -fPIC -O2 -o "$work/libseqstandin.so" "$stand_in"
    preload="$work/libseqstandin.so"
fi

# Qtractor's settings for an unattended start, and the session.
mkdir -p "$HOME/.config/rncbc.org" "$work/session"
cat >"$HOME/.config/rncbc.org/Qtractor.conf" <<'CONF'
[Default]
AutoMonitor=false
SessionBackup=false

[AutoSave]
Enabled=false
CONF
cat >"$work/session/check.qtr" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="check">
 <properties>
  <directory>$work/session</directory>
  <sample-rate>48000</sample-rate>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus name="Master" mode="duplex"><channels>2</channels><auto-connect>0</auto-connect></audio-bus>
  </audio-engine>
 </devices>
 <tracks>
  <track name="Track 1" type="audio">
   <properties><input-bus>Master</input-bus><output-bus>Master</output-bus></properties>
   <plugins>
    <plugin type="LV2">
     <filename>$uri</filename><index>0</index><label>Quenlis</label><activated>1</activated>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
XML

LD_PRELOAD="$preload" qtractor "$work/session/check.qtr" >"$work/qtractor.log" 2>&1 </dev/null &
host_pid=$!
main=$(host_window "$host_pid" 'check\.qtr') || { cat "$work/qtractor.log" >&2; echo "no Qtractor window" >&2; exit 1; }
sleep 2

geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                                      /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'; }
size_of()  { geometry "$1" | awk '{ print $3 "x" $4 }'; }
smallest() { xprop -id "$window" WM_NORMAL_HINTS | awk '/minimum size/ { print $5 "x" $7 }'; }
saved()    { grep -o '"uiScale": *[0-9.]*' "$settings" | grep -o '[0-9.]*$'; }

# The plug-in window: the one child of Qtractor's window for it.
open_editor()
{
    local x y w h
    read -r x y w h <<<"$(geometry "$main")"
    xdotool mousemove $(( x + 182 )) $(( y + 179 )) click --repeat 2 --delay 80 1   # the track's "Quenlis"
    window=""
    for _ in $(seq 50); do
        window=$(xdotool search --onlyvisible --name '^Quenlis - ' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || { echo "the plug-in's window did not open" >&2; exit 1; }
    sleep 2
    area=$(xwininfo -id "$window" -children | awk '/child(ren)?:/ { getline; print $1; exit }')
}

close_editor()
{
    xdotool windowactivate --sync "$window" key alt+F4
    sleep 1.5
}

step=0
report()
{
    step=$(( step + 1 ))
    printf '%-38s Qtractor %-10s smallest %-9s plug-in window %-10s saved uiScale %s\n' \
        "$1" "$(size_of "$window")" "$(smallest)" "$(size_of "$area")" "$(saved)"
    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        import -window root "$shots/$(printf '%02d' "$step")-${1// /-}.png"
    fi
}

frame() { xdotool windowsize "$window" "$1" "$2"; sleep 2.5; report "Qtractor's window dragged to $1x$2"; }

# A point of the interface given in its natural coordinates: the content is the largest copy of
# the natural size that fits the plug-in window, centred.
point()
{
    local x y w h
    read -r x y w h <<<"$(geometry "$area")"
    awk -v px="$1" -v py="$2" -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v nw=$natural_w -v nh=$natural_h 'BEGIN {
        s = w / nw; if (h / nh < s) s = h / nh
        printf "%d %d", x + (w - nw * s) / 2 + px * s, y + (h - nh * s) / 2 + py * s }'
}

choose_window_size()
{
    local target=$1 keys=()
    xdotool mousemove $(point 1192 21) click 1                 # the settings action
    sleep 0.8
    xdotool mousemove $(point 610 450)
    for _ in $(seq 15); do xdotool click 5; done                # to the form's end
    sleep 0.3
    xdotool mousemove $(point 689 539) click 1                 # Window size, at 100 %
    sleep 0.8
    for _ in $(seq $(( (100 - target) / 25 ))); do keys+=(key Up); done
    xdotool "${keys[@]}" key Return
    sleep 2.5
    xdotool mousemove $(point 40 700) click 1                  # outside the card: closes it
    sleep 0.5
}

drag_corner()
{
    local dx=$1 x y w h
    read -r x y w h <<<"$(geometry "$area")"
    drag_by $(( x + w - 6 )) $(( y + h - 6 )) "$dx" $(( dx * natural_h / natural_w ))
    sleep 2.5                       # past the 400 ms save and the host's second to follow
}

echo "== Qtractor $(dpkg-query -W -f='${Version}' qtractor 2>/dev/null || true), natural size ${natural_w}x${natural_h}"
open_editor
report "opened at 100 %"
frame 1400 850
frame 1300 1000
frame 1220 822
choose_window_size 75
report "settings Window size 75 %"
drag_corner -200
report "corner dragged -200 px"
close_editor
open_editor
report "closed and opened again"
frame 1150 900
drag_corner -200
report "corner dragged -200 px"
close_editor
