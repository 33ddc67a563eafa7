#!/usr/bin/env bash
# The application on a desktop put together as users have one: openbox, the picom compositor
# (xrender backend) and an LXQt panel whose StatusNotifierItem host starts after the application
# (as at login). The icon reaches the late tray over D-Bus and opens the popover, a click on it is
# not counted as a press elsewhere, its menu shows no keys; the character's
# window is translucent around the character; Quit from the popover ends the application.
# Usage: desktop.sh WUMPETS WUMPETS_BACKEND
set -euo pipefail
app=$1
backend=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
start_accessibility_bus
start_backend "$backend"
seed_player 100
pixel() { import -window root -crop "1x1+$1+$2" txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }

start_openbox
start_picom

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" > "$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
wait_for_line "$work/app.log" 'Skipping onboarding' 10
# The tray is looked for once the character is up: wait for the line, however slow the build.
wait_for 10 "a tray was found before the panel started" "grep -q 'No system tray on this desktop' \"\$work/app.log\""

# The panel, with only its StatusNotifierItem host, at the top of the screen.
cat > "$work/panel.conf" <<'CONF'
panels=panel1

[panel1]
plugins=statusnotifier
position=Top
panelSize=32
iconSize=22
desktop=0

[statusnotifier]
alignment=Right
type=statusnotifier
CONF
lxqt-panel --config "$work/panel.conf" > "$work/panel.log" 2>&1 &
pids+=($!)
wait_for 10 "the late tray did not get the icon" "grep -q 'A system tray appeared' \"\$work/app.log\""
items=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
  org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems)
grep -q 'StatusNotifierItem' <<< "$items" || fail "no item registered with the StatusNotifierItem host: $items"
# The panel's right end, where it draws the icon: plain before it does.
icon_drawn() { [ "$(import -window root -crop 24x24+1253+4 png:- | convert - -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]; }
wait_for 5 "the panel does not draw the icon" icon_drawn
shot desktop-late-tray

# The host's menu shows the commands without keys, which do nothing in the host's own menu.
item=$(grep -o '"[^"]*StatusNotifierItem[^"]*"' <<< "$items" | head -n1 | tr -d '"')
menu=$(dbus-send --session --print-reply --dest="${item%%/*}" "/${item#*/}" org.freedesktop.DBus.Properties.Get \
  string:org.kde.StatusNotifierItem string:Menu | grep -o 'object path "[^"]*"' | cut -d'"' -f2)
layout=$(dbus-send --session --print-reply --dest="${item%%/*}" "$menu" com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string:)
grep -q 'Quit Flumbo Zomps' <<< "$layout" || fail "the host's menu lacks the commands: $layout"
! grep -q '"shortcut"' <<< "$layout" || fail "the host's menu shows keys that do nothing there"

# A click on the icon is not a press elsewhere: two clicks (the popover opens and closes) earn
# nothing, and a click on the desktop after them earns its point.
store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
points() { sqlite3 "$store" "SELECT json_extract(value, '$.pawPoints') FROM preferences WHERE key = 'playerStateV2'"; }
xdotool mousemove 1265 16 click 1
at "Quit Flumbo Zomps" > /dev/null
xdotool mousemove 1265 16 click 1
wait_for 5 "the second click on the icon did not close the popover" "! xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
nothing_for 1 # a held click is recorded 0.8 s after it happened, unless the host reported it
[ "$(points)" = 100 ] || fail "clicks on the tray icon were counted: $(points) points"
xdotool mousemove 300 500 click 1
wait_for 3 'a click on the desktop was not counted once: $(points) points' '[ "$(points)" = 101 ]'

# Around the character the compositor shows what lies below: the same colour as the bare desktop.
[ "$(pixel 1034 554)" = "$(pixel 600 400)" ] || fail "the character window is not translucent ($(pixel 1034 554) against $(pixel 600 400))"

# The icon, drawn by the panel at its right end, opens the popover; its Quit ends the application.
xdotool mousemove 1265 16 click 1
at "Quit Flumbo Zomps" > /dev/null
shot desktop-popover
read -r x y <<< "$(at "Quit Flumbo Zomps")"
xdotool mousemove "$x" "$y" click 1
wait_for 5 "Quit did not end the application" '! kill -0 "$app_pid" 2>/dev/null'
wait "$app_pid" || fail "the application ended with an error"
echo "1 passed, 0 failed"
