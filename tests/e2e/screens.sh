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
openbox > /dev/null 2>&1 &
pids+=($!)
sleep 0.5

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
for _ in $(seq 100); do grep -q 'Skipping onboarding' "$work/app.log" && break; sleep 0.1; done
for _ in $(seq 50); do geometry "Flumbo Zomps Character" > /dev/null && break; sleep 0.1; done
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
for _ in $(seq 50); do inside "$(geometry "Flumbo Zomps Character")" 0 0 1280 800 && break; sleep 0.1; done
character=$(geometry "Flumbo Zomps Character")
inside "$character" 0 0 1280 800 || fail "the character stayed off the monitors left: $character"
popup=$(geometry "Flumbo Zomps") || fail "the popup closed"
inside "$popup" 0 0 1280 800 || fail "the popup stayed off the monitors left: $popup"
read -r cx _ _ _ <<< "$character"
for _ in $(seq 30); do [ "$(query "CAST(value AS INTEGER)" windowPositionX)" = "$cx" ] && break; sleep 0.1; done
[ "$(query "CAST(value AS INTEGER)" windowPositionX)" = "$cx" ] || fail "the new place is not stored: x=$(query "CAST(value AS INTEGER)" windowPositionX)"
shot screens-monitor-removed
echo "1 passed, 0 failed"
