#!/usr/bin/env bash
# The real application under Xvfb with and without a system tray: with an XEmbed tray (trayer) the
# icon docks, a left click opens the popover and "Quit Flumbo Zomps" ends the process with every
# press stored; without a tray, a right click on the character offers the same commands.
# Usage: tray.sh WUMPETS
set -euo pipefail
app=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
start_accessibility_bus
printf '{"backendURL":"http://127.0.0.1:9"}\n' > "$XDG_CONFIG_HOME/Wumpets/config.json"
seed_player 2345

store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
query() { sqlite3 "$store" "SELECT $1 FROM preferences WHERE key = '$2'"; }
start_app() {
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" > "$work/app.log" 2>&1 &
  app_pid=$!
  pids+=($app_pid)
  wait_for_line "$work/app.log" 'First frame'
}
panel_shown() { xdotool search --onlyvisible --class '^trayer$' > /dev/null; }
# Our icon's window, docked in the panel at the top right of the screen.
icon_docked() { xwininfo -root -tree | grep '("wumpets" "Wumpets")' | grep -qE ' \+1[12][0-9]{2}\+[0-9]{1,2}$'; }
ends_within() { for _ in $(seq "$(( $1 * 10 ))"); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done; return 1; }

# With a tray: a 100-point panel at the top right, where the icon docks at the right end.
trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 24 > /dev/null 2>&1 &
tray_pid=$!
pids+=($tray_pid)
wait_for 5 "the panel did not start" panel_shown
start_app
! grep -q 'No system tray' "$work/app.log" || fail "the tray was not found"
xdotool mousemove 640 300
for _ in $(seq 12); do xdotool key --delay 30 x; done
xdotool mousemove 1268 12 click 1
at "Quit Flumbo Zomps" > /dev/null
shot tray-popover
read -r x y <<< "$(at "Quit Flumbo Zomps")"
[ "$y" -lt 420 ] || fail "the popover is not under the icon (quit at $x,$y)"
xdotool mousemove "$x" "$y" click 1
ends_within 5 || fail "Quit did not end the application"
wait "$app_pid" || fail "the application ended with an error"
[ "$(query "json_extract(value, '$.totalKeystrokes')" activityTrackerData)" = 12 ] || fail "presses were lost: $(query value activityTrackerData)"
# Each key earned a point; the clicks on our own tray icon and popover earned nothing.
[ "$(query "json_extract(value, '$.totalClicks')" activityTrackerData)" = 0 ] || fail "clicks on our own windows counted: $(query value activityTrackerData)"
[ "$(query "json_extract(value, '$.pawPoints')" playerStateV2)" = 2357 ] || fail "points were lost: $(query value playerStateV2)"

# Without a tray: a line says where the commands are, a tray arriving later gets the icon, and the
# character's right-click menu quits either way.
kill "$tray_pid"
wait "$tray_pid" 2>/dev/null || true
wait_for 5 "the panel did not go" '! panel_shown'
start_app
grep -q 'No system tray on this desktop: right-click the character' "$work/app.log" || fail "no word about the missing tray"
# A tray that arrives later (a panel started after us at login) still gets the icon.
trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 24 > /dev/null 2>&1 &
tray_pid=$!
pids+=($tray_pid)
wait_for 5 "the late tray did not get the icon" "grep -q 'A system tray appeared' \"\$work/app.log\""
wait_for 5 "the icon did not dock in the late tray" icon_docked
xdotool mousemove 1268 12 click 1
at "Quit Flumbo Zomps" > /dev/null
shot tray-late
xdotool key Escape
wait_for 5 "Escape did not close the popover" "! xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
shown=$(our_windows)
xdotool mousemove 1130 640 click 3
wait_for 5 "a right click on the character opened no menu" '[ "$(our_windows)" -gt "$shown" ]'
shot tray-none-menu
# The menu has the keyboard: Up from nothing chosen is its last command.
xdotool key Up Return
ends_within 5 || fail "Quit from the character's menu did not end the application"
echo "1 passed, 0 failed"
