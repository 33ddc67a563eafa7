#!/usr/bin/env bash
# The real application and backend under Xvfb, with a screen reader's view of its controls: the
# pill opens the popup beside the character, and through it a player with 3000 points buys a loot
# box, redeems a bonk code and joins a room where the official JavaScript client sees them.
# Usage: popup.sh WUMPETS WUMPETS_BACKEND
set -euo pipefail
app=$1
backend=$2
here=$(cd "$(dirname "$0")" && pwd)
# A display and a session bus with the accessibility bus of our own.
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
start_accessibility_bus

start_backend "$backend"
code=$("$backend" --data-dir "$work/backend" codes add --tier 2)
seed_player 3000
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" > "$work/app.log" 2>&1 &
pids+=($!)
wait_for_line "$work/app.log" 'First frame'

store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
query() { sqlite3 "$store" "SELECT $1 FROM preferences WHERE key = '$2'"; }

# The pill under the character (bottom right, 50 in from the edges of the 1280 x 800 screen).
xdotool mousemove 1130 725 click 1
at Character > /dev/null
shot popup-beside-character
read -r x _ <<< "$(at Character)"
[ "$x" -lt 1030 ] || fail "the popup is not left of the character (tab at x=$x)"

# A loot box for all 3000 points; with none left, a screen reader hears that the box cannot be opened.
click Rewards
enabled() { "$here/atspi.py" Wumpets "$1" 10 --enabled || fail "no control named '$1'"; }
[ "$(enabled "Open Loot Box for 3000 paw points")" = enabled ] || fail "the box reads as disabled at 3000 points"
click "Open Loot Box for 3000 paw points"
at "Loot Box" > /dev/null
xdotool key Return
at "Equip Now" 15 > /dev/null # after the shake, the burst and the reveal
shot popup-loot-box
click "Equip Now"
wait_for 5 'the skin won is not worn: $(query value selectedSkin)' '[ "$(query value selectedSkin)" != "" ]'
[ "$(query "json_array_length(value, '$.ownedSkinIds')" playerStateV2)" = 1 ] || fail "no skin won: $(query value playerStateV2)"
points=$(query "json_extract(value, '$.pawPoints')" playerStateV2)
[ "$points" -lt 3000 ] || fail "the box cost nothing ($points points left)"

[ "$(enabled "Open Loot Box for 3000 paw points")" = disabled ] || fail "the box reads as enabled at $points points"

# A bonk code.
click FLUMB-XXXX-XXXX
xdotool type --delay 20 "$code"
click Redeem
at "Tier 2 skin unlocked!" > /dev/null
[ "$(query "json_extract(value, '$.unlockedBonkTiers[0]')" playerStateV2)" = 2 ] || fail "tier 2 is not unlocked"
shot popup-redeemed

# A room, met by the official JavaScript client.
mkfifo "$work/peer.in"
node "$here/../interop/room-peer.mjs" "$url" "$key" E2E1 < "$work/peer.in" > "$work/peer.log" 2>&1 &
pids+=($!)
exec 7> "$work/peer.in"
click Friends
click "Room code"
xdotool type --delay 20 e2e1
click "Join Room"
at "Room code E2E1" > /dev/null
name=$(query value playerName)
wait_for 10 'the other client does not see $name in the room: $(cat "$work/peer.log")' 'grep -q "\"name\":\"$name\"" "$work/peer.log"'
shot popup-room

# A member whose name is markup pointing at an address: the name shows as written, and nothing
# fetches that address.
/usr/bin/python3 - "$work/hits" > "$work/img.port" 2>/dev/null <<'PY' &
import http.server, sys
class Recorder(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[1], "a") as hits:
            hits.write(self.path + "\n")
        self.send_response(200)
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Recorder)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
pids+=($!)
wait_for 5 "the picture server did not start" '[ -s "$work/img.port" ]'
evil="<b>Evil</b><img src=\"http://127.0.0.1:$(cat "$work/img.port")/p.png\">"
/usr/bin/python3 -c 'import json, sys; print(json.dumps({"track": {"id": "js-peer", "name": sys.argv[1], "skin": "cat"}}))' "$evil" >&7
at "$evil" > /dev/null
nothing_for 0.5 # a fetch of the address, which must not come
shot popup-room-markup-name
[ ! -s "$work/hits" ] || fail "a name's markup fetched $(cat "$work/hits")"
echo quit >&7

# Escape closes the popup, and the pill opens it again on the same tab.
xdotool key Escape
wait_for 5 "Escape did not close the popup" "! xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
xdotool mousemove 1130 725 click 1
at "Leave Room" > /dev/null

# "Hide Wumpets" takes the popup and the character off the screen.
click Settings
shot popup-settings
click "Hide Wumpets"
wait_for 5 "the character is still on the screen" '! character_drawn'
wait_for 5 "the popup is still open" "! xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
echo "1 passed, 0 failed"
