#!/usr/bin/env bash
# A local backend that cannot start (a file where its data folder should be): a newcomer's welcome
# appears at once and says why, in the backend's own words, and where its log is; a returning
# player is told the same in a desktop notification; the log is the user's alone.
# Usage: backend-cannot-start.sh WUMPETS
set -euo pipefail
app=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
start_accessibility_bus
touch "$XDG_DATA_HOME/wumpets-backend" # where the backend's folder would be

started=$(date +%s%N)
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" > "$work/app.log" 2>&1 &
pids+=($!)
wait_for_line "$work/app.log" 'Onboarding window should now be visible' 1
echo "the welcome appeared after $(( ($(date +%s%N) - started) / 1000000 )) ms"
log=$XDG_STATE_HOME/Wumpets/backend.log
grep -q "The local backend could not start: cannot create the data folder $XDG_DATA_HOME/wumpets-backend. Its log: $log" "$work/app.log" \
  || fail "the log does not say why in the backend's words"
# The free box: it cannot be drawn, and the welcome says why and where the log is.
click "OPEN YOUR GIFT"
xdotool key Return # the box
at "The skin catalogue cannot be reached right now. The local backend could not start: cannot create the data folder $XDG_DATA_HOME/wumpets-backend. Its log: $log" > /dev/null
echo "the welcome said why $(( ($(date +%s%N) - started) / 1000000 )) ms after the start"
shot backend-cannot-start
[ "$(stat -c %a "$log")" = 600 ] || fail "the backend's log is readable by others: $(stat -c %a "$log")"
at "TRY AGAIN" > /dev/null
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true

# A returning player: no welcome, a notification says the same.
sqlite3 "$XDG_DATA_HOME/Wumpets/preferences.sqlite3" "INSERT OR REPLACE INTO preferences VALUES ('playerStateV2', 'data',
  CAST('{\"pawPoints\":10,\"lifetimePawPoints\":10,\"currentStreak\":0,\"ownedSkinIds\":[],\"hasClaimedFreeLootBox\":true,\"unlockedBonkTiers\":[]}' AS BLOB))"
watch_notifications "$work/notifications"
"$app" > "$work/app.log" 2>&1 &
pids+=($!)
wait_for_line "$work/notifications" 'cannot create the data folder' 5
grep -q 'The local backend could not start' "$work/notifications" && grep -q "Its log: $log" "$work/notifications" \
  || fail "a returning player is not told: $(cat "$work/notifications")"
echo "1 passed, 0 failed"
