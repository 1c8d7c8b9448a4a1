#!/usr/bin/env bash
# By hand, never a test: the plug-in window's size in a real LV2 host. Runs jalv.gtk3 under a
# private Xvfb (1920x1200) on a private JACK dummy server and drives the window with xdotool as a
# user would: the resize corner dragged 200 px smaller, a new instance opened, the corner dragged
# 200 px larger, then the settings sheet's Window size set to 125 %, 100 % and 75 %, and last a
# uiScale of 2 in settings.json, which does not fit the display. After each step it prints the
# host's window, the plug-in's area in it, that area over the natural size, and the uiScale saved
# in settings.json; the last step also where the window ends on the screen.
#
#   scripts/jalv-window-size.sh
#
# HOME is a temporary folder (guided tour seen, update check done). Build first
# (scripts/build.sh release). QUENLIS_CHECK_DISPLAY and QUENLIS_CHECK_JACK as in jalv-host.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bundles=${WINDOW_LV2:-"$PWD/build/Quenlis_artefacts/Release/LV2"}
natural_w=1220                      # the window at scale 1 with every panel shown
natural_h=822

source scripts/jalv-host.sh
trap jalv_host_stop EXIT
jalv_host_start window
settings="$HOME/.config/Quenlis/settings.json"

size_of()   { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
area_w()    { size_of "$area" | cut -dx -f1; }
area_h()    { size_of "$area" | cut -dx -f2; }
saved()     { grep -o '"uiScale": *[0-9.]*' "$settings" | grep -o '[0-9.]*$'; }
scale_now() { awk -v w="$(area_w)" -v n="$natural_w" 'BEGIN { printf "%.4f", w / n }'; }

report()
{
    printf '%-34s window %-10s plug-in area %-10s area/natural %s  saved uiScale %s\n' \
        "$1" "$(size_of "$window")" "$(size_of "$area")" "$(scale_now)" "$(saved)"
}

# A point of the window given in the plug-in's natural coordinates, at the current scale.
screen_x()  { awk -v x="$1" -v s="$(scale_now)" -v o="$(xwininfo -id "$area" | awk '/Absolute upper-left X/ { print $4 }')" 'BEGIN { printf "%d", o + x * s }'; }
screen_y()  { awk -v y="$1" -v s="$(scale_now)" -v o="$(xwininfo -id "$area" | awk '/Absolute upper-left Y/ { print $4 }')" 'BEGIN { printf "%d", o + y * s }'; }

drag_corner()
{
    local dx=$1 w h
    w=$(area_w); h=$(area_h)
    drag_by $(( $(screen_x 0) + w - 6 )) $(( $(screen_y 0) + h - 6 )) "$dx" $(( dx * h / w ))
    sleep 1.5                       # past the 400 ms save
}

sheet_percent=100
choose_window_size()
{
    local target=$1 keys=()
    xdotool mousemove "$(screen_x 1192)" "$(screen_y 21)" click 1           # the settings action
    sleep 0.8
    xdotool mousemove "$(screen_x 610)" "$(screen_y 450)"
    for _ in $(seq 15); do xdotool click 5; done                               # to the form's end
    sleep 0.3
    xdotool mousemove "$(screen_x 689)" "$(screen_y 539)" click 1           # Window size
    sleep 0.8
    local steps=$(( (target - sheet_percent) / 25 ))
    local key=Down
    (( steps < 0 )) && { key=Up; steps=$(( -steps )); }
    for _ in $(seq $steps); do keys+=(key "$key"); done
    xdotool "${keys[@]}" key Return
    sheet_percent=$target
    sleep 1.5
    xdotool mousemove "$(screen_x 40)" "$(screen_y 700)" click 1            # outside the card: closes it
    sleep 0.5
}

echo "== jalv.gtk3 $(dpkg-query -W -f='${Version}' jalv 2>/dev/null || true), natural size ${natural_w}x${natural_h}"
open_host
report "opened"
drag_corner -200
report "corner dragged -200 px"
expected=$(scale_now)
close_host
open_host
report "new instance"
drag_corner 200
report "corner dragged +200 px"
close_host

printf '{ "uiScale": 1.0 }\n' >"$settings"
open_host
report "opened at 100 %"
for percent in 125 100 75; do
    choose_window_size "$percent"
    report "settings Window size ${percent} %"
done
close_host

# 200 % does not fit 1920x1200 with a host's title bar and menu: the window opens at the largest
# scale that does, and the saved choice stays.
printf '{ "uiScale": 2.0 }\n' >"$settings"
open_host
report "saved 200 %, opened"
corner=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                                        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x + w "," y + h }')
echo "   the window's bottom-right corner at $corner on a 1920x1200 screen"
close_host
echo "(after the -200 px drag the area stood for scale $expected)"
