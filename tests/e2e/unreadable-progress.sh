#!/usr/bin/env bash
# Progress stored in a form the application cannot read: it starts afresh, keeps the old bytes
# and says where in a desktop notification. Usage: unreadable-progress.sh WUMPETS
set -euo pipefail
app=$1
# A display and a session bus of our own; dbus-monitor stands in for the notification service.
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$(dirname "$0")/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/profile.sh"
echo '{"backendURL":"http://127.0.0.1:9"}' > "$XDG_CONFIG_HOME/Wumpets/config.json"
store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
# The right JSON under the wrong kind of value, as a script might write it.
sqlite3 "$store" "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);
  INSERT INTO preferences VALUES ('playerStateV2', 'text', '{\"pawPoints\":60}');"

watch_notifications "$work/bus.log"
"$app" > "$work/app.log" 2>&1 &
pids+=($!)
wait_for_line "$work/bus.log" 'Your progress could not be read' 10

grep -q 'Your progress could not be read' "$work/bus.log" || fail "no desktop notification"
aside=$(sqlite3 "$store" "SELECT key FROM preferences WHERE key LIKE 'playerStateV2.unreadable-%'")
[ -n "$aside" ] || fail "the unreadable record was not kept"
[ "$(sqlite3 "$store" "SELECT value FROM preferences WHERE key = '$aside'")" = '{"pawPoints":60}' ] || fail "the kept copy differs"
grep -q "under the key \"$aside\"" "$work/bus.log" || fail "the notification does not say where the copy is: $(cat "$work/bus.log")"
grep -q "$store" "$work/bus.log" || fail "the notification does not name the store"
echo "1 passed, 0 failed"
