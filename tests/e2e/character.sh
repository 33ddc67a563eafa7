#!/usr/bin/env bash
# The real application and backend under Xvfb with a fresh profile: the first-run welcome gives a
# skin, then typed keys and clicks in another place are counted, credited and shown. Usage: character.sh WUMPETS WUMPETS_BACKEND
set -euo pipefail
app=$1
backend=$2
here=$(cd "$(dirname "$0")" && pwd)
# A display of our own, and an accessibility bus to see which screen of the welcome is up.
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
start_accessibility_bus

start_backend "$backend"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" > "$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
# A new player is welcomed first, and nothing is counted meanwhile. Without a window manager keys
# go to the window under the pointer: the welcome is centred on the 1280 x 800 screen.
wait_for_line "$work/app.log" 'Onboarding window should now be visible' 10
grep -q 'Showing onboarding!' "$work/app.log" || fail "no onboarding for a new player"
at "OPEN YOUR GIFT" > /dev/null
xdotool mousemove 640 400
for _ in $(seq 5); do xdotool key --delay 30 q; done
xdotool key Return        # OPEN YOUR GIFT
at "Open the loot box" > /dev/null
xdotool key Return        # the box
at "EQUIP & START" 15 > /dev/null # after the shake, the burst, the draw and the reveal
xdotool key Return
wait_for 10 "onboarding did not complete" "grep -q 'Complete! Calling onComplete()' \"\$work/app.log\""
wait_for_line "$work/app.log" 'First frame'

store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
query() { sqlite3 "$store" "SELECT $1 FROM preferences WHERE key = '$2'"; }
[ "$(query "json_extract(value, '$.hasClaimedFreeLootBox')" playerStateV2)" = 1 ] || fail "the free box is not claimed: $(query value playerStateV2)"
[ "$(query "json_array_length(value, '$.ownedSkinIds')" playerStateV2)" = 1 ] || fail "not exactly one skin owned"
won=$(query "json_extract(value, '$.ownedSkinIds[0]')" playerStateV2)
worn=$(query value selectedSkin)
grep -q "Equipping skin: $worn (id: $won)" "$work/app.log" || fail "selectedSkin $worn is not the name of the skin won ($won)"
[ "$(ls "$XDG_CACHE_HOME/Wumpets/SkinCache/$won" | wc -l)" = 4 ] || fail "the won skin's frames are not cached"

# Twenty keys and five clicks, none of them on the character.
for _ in $(seq 20); do xdotool key --delay 30 x; done
xdotool mousemove 200 200
for _ in $(seq 5); do xdotool click 1; sleep 0.05; done
counted() { [ "$(query "json_extract(value, '$.totalKeystrokes')" activityTrackerData)" = "$1" ] && [ "$(query "json_extract(value, '$.totalClicks')" activityTrackerData)" = "$2" ]; }
wait_for 5 'not 20 keys and 5 clicks: $(query value activityTrackerData)' 'counted 20 5'

today=$(date +%F)
[ "$(query "json_extract(value, '$.dailyStats[0].date')" activityTrackerData)" = "$today" ] || fail "today's entry"
[ "$(query "json_extract(value, '$.dailyStats[0].pointsEarned')" activityTrackerData)" = 25 ] || fail "points of the day"
[ "$(query "json_extract(value, '$.pawPoints')" playerStateV2)" = 25 ] || fail "paw points: $(query value playerStateV2)"
[ "$(query "json_extract(value, '\$[0].currentProgress')" dailyChallengesV1)" = 20 ] || fail "typing challenge"
[ "$(query "json_extract(value, '\$[1].currentProgress')" dailyChallengesV1)" = 5 ] || fail "click challenge"

# A held key counts every repeat the server makes of it, as a window with focus sees them (the
# repeat settings changed while the application runs, to follow them too).
xset r rate 250 40
xev -geometry 200x200+0+0 > "$work/xev.log" 2>&1 &
xev_pid=$!
pids+=($xev_pid)
wait_for_window '^Event Tester$'
xdotool mousemove 100 100 keydown a sleep 1.2 keyup a
held() { echo $(( $(query "json_extract(value, '$.totalKeystrokes')" activityTrackerData) - 20 )); }
delivered() { grep -c '^KeyPress' "$work/xev.log"; }
wait_for 5 'a held key counted $(held) times; the server delivered $(delivered)' \
  'h=$(held); d=$(delivered); [ "$d" -gt 20 ] && [ $((h - d)) -le 2 ] && [ $((d - h)) -le 2 ]'
kill "$xev_pid"

# The character at rest and mid-tap look different where it stands (bottom right, 50 in).
region=200x200+1030+550
import -window root -crop "$region" "$work/idle.png"
xdotool key --repeat 40 --delay 40 y &
typing=$!
picture_changes "$work/idle.png" "$work/tap.png" "$region" # the tap frame
wait "$typing"
opaque=$(convert "$work/idle.png" -alpha off -fill black -opaque black -format '%[fx:mean>0.01]' info:)
[ "$opaque" = 1 ] || fail "nothing is drawn where the character should be"
# A second launch hands over to the running copy and ends, so nothing is counted twice.
second=$("$app" 2>&1) || fail "a second launch failed: $second"
[[ $second == *"already running"* ]] || fail "a second launch did not hand over: $second"
kill -0 "$app_pid" || fail "the first copy ended"

if [ -n "${WUMPETS_E2E_SHOTS:-}" ]; then cp "$work/idle.png" "$work/tap.png" "$WUMPETS_E2E_SHOTS"/; fi
echo "1 passed, 0 failed"
