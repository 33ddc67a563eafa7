#!/usr/bin/env bash
# Two copies of the real application, each with its own profile on its own Xvfb display, meet in a
# room through an invite link (one from its command line, one handed to the running copy as a
# browser would); keys typed on one display make that player's character tap on the other; then
# the official JavaScript client joins as a third player and appears on both displays.
# Usage: remote-players.sh WUMPETS WUMPETS_BACKEND
set -euo pipefail
app=$1
backend=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" bash "$0" "$@"
fi
source "$here/profile.sh"
start_backend "$backend"
display_a=$DISPLAY
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display_b" > /dev/null 2>&1 &
pids+=($!)
wait_for 10 "the second display did not start" '[ -s "$work/display_b" ]'
display_b=":$(head -n1 "$work/display_b")"

# Player A's profile is the one profile.sh made; player B gets its own, on the same backend.
profile_a=$work
profile_b=$work/b
mkdir -p "$profile_b/data/Wumpets" "$profile_b/config/Wumpets"
mkdir -m 700 -p "$profile_b/run"
cp "$XDG_CONFIG_HOME/Wumpets/config.json" "$profile_b/config/Wumpets/"
seed_player 0
XDG_DATA_HOME=$profile_b/data seed_player 0
# B wears the catalogue's sky (blue), A the shipped cat (orange): each must see the other's.
sqlite3 "$profile_b/data/Wumpets/preferences.sqlite3" "INSERT INTO preferences VALUES ('selectedSkin', 'text', 'sky')"
as_b() { env DISPLAY="$display_b" XDG_DATA_HOME="$profile_b/data" XDG_CONFIG_HOME="$profile_b/config" XDG_CACHE_HOME="$profile_b/cache" XDG_RUNTIME_DIR="$profile_b/run" "$@"; }

"$app" --join k7qx > "$profile_a/app.log" 2>&1 &
pids+=($!)
as_b "$app" > "$profile_b/app.log" 2>&1 &
pids+=($!)
wait_for_line "$profile_b/app.log" 'First frame'
handed=$(as_b "$app" "wumpets://join/K7QX" 2>&1)
[[ $handed == *"it joins the room"* ]] || fail "the link was not handed to the running copy: $handed"
wait_for_line "$profile_a/app.log" '\[JOIN\] Joining room K7QX from an invitation'
wait_for_line "$profile_b/app.log" '\[JOIN\] Joining room K7QX from an invitation'
name_a=$(sqlite3 "$profile_a/data/Wumpets/preferences.sqlite3" "SELECT value FROM preferences WHERE key = 'playerName'")
name_b=$(sqlite3 "$profile_b/data/Wumpets/preferences.sqlite3" "SELECT value FROM preferences WHERE key = 'playerName'")
wait_for_line "$profile_b/app.log" "\[WINDOWS\] Creating new window for: $name_a"
wait_for_line "$profile_a/app.log" "\[WINDOWS\] Creating new window for: $name_b"

# A's character on B's display: left of B's own, which stands 50 in from the bottom right.
region=200x200+810+550
# Each is drawn in its own skin: blue outweighs red in B's window on A's display, red in A's on B's.
tint() { DISPLAY=$1 import -window root -crop "$region" png:- | convert - -format '%[fx:mean.r-mean.b]' info:; }
wait_for 10 "B is not drawn in its sky skin on A's display (red minus blue $(tint "$display_a"))" "awk -v t=\"\$(tint \"\$display_a\")\" 'BEGIN { exit !(t < -0.02) }'"
wait_for 10 'A is not drawn in the cat on B'"'"'s display (red minus blue $(tint "$display_b"))' "awk -v t=\"\$(tint \"\$display_b\")\" 'BEGIN { exit !(t > 0.02) }'"
DISPLAY=$display_b import -window root -crop "$region" "$work/remote-idle.png"
DISPLAY=$display_a xdotool mousemove 300 300
DISPLAY=$display_a xdotool key --repeat 40 --delay 40 x &
typing=$!
picture_changes "$work/remote-idle.png" "$work/remote-tap.png" "$region" "$display_b" # A's character on B's display taps
wait "$typing"
grep -q '\[CALLBACK\] onRemoteEvent: player=.*, event=tapLeft, sceneExists=true' "$profile_b/app.log" || fail "B's log has no tap callback"
grep -q '\[CALLBACK\] onRemoteEvent: player=.*, event=tapRight, sceneExists=true' "$profile_b/app.log" || fail "B's log has no right tap"

# The official JavaScript client joins as a third player.
mkfifo "$work/peer.in"
node "$here/../interop/room-peer.mjs" "$url" "$key" K7QX < "$work/peer.in" > "$work/peer.log" 2>&1 &
pids+=($!)
exec 7> "$work/peer.in"
wait_for_line "$profile_a/app.log" '\[WINDOWS\] Creating new window for: JS Peer'
wait_for_line "$profile_b/app.log" '\[WINDOWS\] Creating new window for: JS Peer'
if [ -n "${WUMPETS_E2E_SHOTS:-}" ]; then
  sleep 0.6 # the newcomer's first frames, for the pictures
  cp "$work/remote-idle.png" "$work/remote-tap.png" "$WUMPETS_E2E_SHOTS"/
  DISPLAY=$display_a import -window root "$WUMPETS_E2E_SHOTS/room-display-a.png"
  DISPLAY=$display_b import -window root "$WUMPETS_E2E_SHOTS/room-display-b.png"
fi
echo quit >&7
wait_for_line "$profile_a/app.log" '\[WINDOWS\] Removing window for player who left'

# A link to the room B is in changes nothing; a link to another room asks before leaving this one.
as_b "$app" "wumpets://join/K7QX" > /dev/null 2>&1
wait_for_line "$profile_b/app.log" '\[JOIN\] Already in room K7QX: nothing to do for the invitation'
as_b "$app" "wumpets://join/ZZ99" > /dev/null 2>&1
wait_for_line "$profile_b/app.log" '\[JOIN\] An invitation to room ZZ99 while in room K7QX: asking first'
wait_for 5 "B's popup did not open to ask" "DISPLAY=\$display_b xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
! grep -q 'Joining room ZZ99' "$profile_b/app.log" || fail "the link took B out of its room unasked"
if [ -n "${WUMPETS_E2E_SHOTS:-}" ]; then DISPLAY=$display_b import -window root "$WUMPETS_E2E_SHOTS/room-invite-asked.png"; fi
echo "1 passed, 0 failed"
