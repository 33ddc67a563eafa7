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
for _ in $(seq 100); do grep -q subscribed "$work/peer.log" && break; sleep 0.1; done

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" --join send > "$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
for _ in $(seq 100); do grep -q 'Skipping onboarding' "$work/app.log" && break; sleep 0.1; done
name=
for _ in $(seq 100); do
  name=$(sqlite3 "$store" "SELECT value FROM preferences WHERE key = 'playerName'")
  [ -n "$name" ] && break
  sleep 0.1
done
for _ in $(seq 100); do grep -q "\"name\":\"$name\"" "$work/peer.log" && break; sleep 0.1; done
grep -q "\"name\":\"$name\"" "$work/peer.log" || fail "the other member never saw $name: $(cat "$work/peer.log")"

# A box bought and left unopened.
sleep 1
xdotool mousemove 1130 725 click 1
sleep 1
click Rewards
click "Open Loot Box for 3000 paw points"
at "Loot Box" > /dev/null
[ "$(points)" = 0 ] || fail "the box was not paid for ($(points) points)"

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
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "SIGTERM did not end the application"
status=0
wait "$app_pid" || status=$?
[ "$status" = 0 ] || fail "the application ended with status $status"
[ "$(points)" = 3000 ] || fail "the unopened box was not paid back ($(points) points)"
echo quit >&7
echo "left the room ${left} ms after SIGTERM; 1 passed, 0 failed"
