#!/usr/bin/env bash
# Monitors that come and go, under openbox: a character remembered on a monitor that is gone starts
# on the nearest one, with the mended place stored; the popup opens beside it on its own monitor;
# when that monitor is removed while running, the character and the popup move onto the one left.
# Usage: screens.sh WUMPETS
set -euo pipefail
app=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 WUMPETS_XVFB_SCREEN=2560x1024x24 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
start_accessibility_bus
printf '{"backendURL":"http://127.0.0.1:9"}\n' > "$XDG_CONFIG_HOME/Wumpets/config.json"
seed_player 10
store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
query() { sqlite3 "$store" "SELECT $1 FROM preferences WHERE key = '$2'"; }
# Bottom-left points around the primary monitor's bottom (y = 800 in X terms): far beyond both.
sqlite3 "$store" "INSERT INTO preferences VALUES ('windowPositionX', 'number', 6000), ('windowPositionY', 'number', -3000)"

# A laptop panel of 1280 x 800 (primary) and an external 1280 x 1024 to its right.
xrandr --setmonitor laptop 1280/338x800/211+0+0 screen > /dev/null
xrandr --setmonitor external 1280/338x1024/270+1280+0 none > /dev/null
start_openbox

geometry() { # X Y WIDTH HEIGHT of the window named exactly $1
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}
inside() { # inside "X Y W H" LEFT TOP RIGHT BOTTOM
  read -r x y w h <<< "$1"
  [ "$x" -ge "$2" ] && [ "$y" -ge "$3" ] && [ $((x + w)) -le "$4" ] && [ $((y + h)) -le "$5" ]
}

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" > "$work/app.log" 2>&1 &
pids+=($!)
wait_for_line "$work/app.log" 'First frame'
character=$(geometry "Flumbo Zomps Character") || fail "no character window"
# The external monitor's bottom right corner, the one nearest to where it was.
inside "$character" 1280 0 2560 1024 || fail "the character is not on the external monitor: $character"
read -r cx cy cw ch <<< "$character"
[ $((cx + cw)) = 2560 ] && [ $((cy + ch)) = 1024 ] || fail "the character is not in the corner nearest its old place: $character"
grep -q 'The remembered place (6000, -3000) is on no screen' "$work/app.log" || fail "the mended place is not told"
[ "$(query "CAST(value AS INTEGER)" windowPositionX)" = "$cx" ] || fail "the mended place is not stored: x=$(query "CAST(value AS INTEGER)" windowPositionX)"
shot screens-two-monitors

# The popup, opened by the pill, is beside the character on the external monitor.
xdotool mousemove $((cx + cw / 2)) $((cy + ch - 25)) click 1
at Character > /dev/null
popup=$(geometry "Flumbo Zomps") || fail "no popup"
inside "$popup" 1280 0 2560 1024 || fail "the popup is not on the character's monitor: $popup"
shot screens-popup-on-the-external-monitor

# The external monitor is unplugged: everything comes to the laptop's panel.
xrandr --delmonitor external > /dev/null
wait_for 5 'the character is not on the laptop screen after the unplug: $(geometry "Flumbo Zomps Character")' 'inside "$(geometry "Flumbo Zomps Character")" 0 0 1280 800'
wait_for 5 'the popup stayed off the monitors left (or closed): $(geometry "Flumbo Zomps")' 'inside "$(geometry "Flumbo Zomps")" 0 0 1280 800'
character=$(geometry "Flumbo Zomps Character")
read -r cx _ _ _ <<< "$character"
wait_for 3 'the new place is not stored: x=$(query "CAST(value AS INTEGER)" windowPositionX)' '[ "$(query "CAST(value AS INTEGER)" windowPositionX)" = "$cx" ]'
shot screens-monitor-removed
echo "1 passed, 0 failed"
