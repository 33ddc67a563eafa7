#!/usr/bin/env bash
# The session ends (logout sends SIGTERM) while a bought loot box waits unopened and the player is
# in a room: the box is paid back, the others in the room see the player leave within a second,
# and the application ends with status 0.
# Usage: session-end.sh WUMPETS WUMPETS_BACKEND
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
seed_player 3000
store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
points() { sqlite3 "$store" "SELECT json_extract(value, '$.pawPoints') FROM preferences WHERE key = 'playerStateV2'"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Another member of the room, on the official JavaScript client.
mkfifo "$work/peer.in"
node "$here/../interop/room-peer.mjs" "$url" "$key" SEND < "$work/peer.in" > "$work/peer.log" 2>&1 &
pids+=($!)
exec 7> "$work/peer.in"
wait_for_line "$work/peer.log" subscribed

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" --join send > "$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
wait_for_line "$work/app.log" 'Skipping onboarding' 10
player_name() { sqlite3 "$store" "SELECT value FROM preferences WHERE key = 'playerName'"; }
wait_for 10 "the player was given no name" 'name=$(player_name); [ -n "$name" ]'
wait_for 10 'the other member never saw $name: $(cat "$work/peer.log")' 'grep -q "\"name\":\"$name\"" "$work/peer.log"'

# A box bought and left unopened.
wait_for_line "$work/app.log" 'First frame'
xdotool mousemove 1130 725 click 1
click Rewards
click "Open Loot Box for 3000 paw points"
at "Loot Box" > /dev/null
wait_for 5 'the box was not paid for ($(points) points)' '[ "$(points)" = 0 ]'

seen=$(wc -l < "$work/peer.log")
sent=$(now_ms)
kill -TERM "$app_pid"
left=
while [ $(($(now_ms) - sent)) -lt 1000 ]; do
  if tail -n +"$((seen + 1))" "$work/peer.log" | grep '"type":"presence"' | tail -n1 | grep -qv "\"name\":\"$name\""; then
    left=$(($(now_ms) - sent))
    break
  fi
  sleep 0.02
done
[ -n "$left" ] || fail "the room did not see $name leave within a second: $(tail -n 3 "$work/peer.log")"
wait_for 5 "SIGTERM did not end the application" '! kill -0 "$app_pid" 2>/dev/null'
status=0
wait "$app_pid" || status=$?
[ "$status" = 0 ] || fail "the application ended with status $status"
[ "$(points)" = 3000 ] || fail "the unopened box was not paid back ($(points) points)"
echo quit >&7
echo "left the room ${left} ms after SIGTERM; 1 passed, 0 failed"
