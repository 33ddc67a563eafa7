#!/usr/bin/env bash
# A crowded room on a 1280 x 800 screen under openbox: twelve members of the official JavaScript
# client, each in a skin of its own, appear as twelve windows wholly on the screen and none on
# another; members who arrive while the popup is open stay below it, and the settings window, while
# the player works in it, is above them all.
# Usage: crowded-room.sh WUMPETS WUMPETS_BACKEND
set -euo pipefail
app=$1
backend=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" bash "$0" "$@"
fi
source "$here/profile.sh"
start_backend "$backend"
openbox > /dev/null 2>&1 &
pids+=($!)
sleep 0.5
seed_player 0
"$app" --join crwd > "$work/app.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'Joining room CRWD' "$work/app.log" && break; sleep 0.1; done

# Whether the window named $1 is above every member's window in the window manager's stacking.
above_members() {
  local window stacking position
  window=$(xdotool search --onlyvisible --name "$1" | head -n1)
  [ -n "$window" ] || return 1
  # Bottom to top, as decimal ids (xdotool's form).
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  position() { local i=0 id; for id in $stacking; do i=$((i + 1)); [ $((id)) = "$1" ] && echo $i; done; }
  for member in $(xdotool search --onlyvisible --name '^Flumbo Zomps: Member'); do
    [ "$(position "$member")" -lt "$(position "$window")" ] || return 1
  done
}

skins=(cat smokey tiger golden sky midnight cocoa mint lilac panda biscuit tuxedo)
for i in $(seq 0 11); do
  # Half of them arrive while the popup is open (the pill under the character, bottom right).
  if [ "$i" = 6 ]; then
    xdotool mousemove 1130 725 click 1
    for _ in $(seq 50); do xdotool search --onlyvisible --name '^Flumbo Zomps$' > /dev/null && break; sleep 0.1; done
  fi
  mkfifo "$work/peer$i.in"
  node "$here/../interop/room-peer.mjs" "$url" "$key" CRWD < "$work/peer$i.in" > "$work/peer$i.log" 2>&1 &
  pids+=($!)
  exec {fd}> "$work/peer$i.in"
  for _ in $(seq 100); do grep -q subscribed "$work/peer$i.log" && break; sleep 0.1; done
  echo "{\"track\":{\"id\":\"peer-$i\",\"name\":\"Member $i\",\"skin\":\"${skins[$i]}\"}}" >&$fd
done
for _ in $(seq 100); do [ "$(xdotool search --onlyvisible --name '^Flumbo Zomps: Member' 2>/dev/null | wc -l)" -ge 12 ] && break; sleep 0.2; done
sleep 1
shot crowded-room-with-the-popup
above_members '^Flumbo Zomps$' || fail "members who arrived while the popup was open lie over it"
xdotool key Escape
sleep 0.3
shot crowded-room-1280x800

# The settings window, from the character's menu, is above the whole room while it is in use.
xdotool mousemove 1130 640 click 3
sleep 0.5
xdotool key ctrl+comma
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Wumpets Settings$' > /dev/null && break; sleep 0.1; done
sleep 1
shot crowded-room-with-the-settings
above_members '^Wumpets Settings$' || fail "the room's characters lie over the settings window"

# Each window's frame, as the X server has it: all twelve on the screen, none on another.
xdotool search --onlyvisible --name '^Flumbo Zomps: Member' > "$work/windows" || true
[ "$(wc -l < "$work/windows")" = 12 ] || fail "$(wc -l < "$work/windows") of the twelve members have a window"
while read -r window; do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT"
done < "$work/windows" > "$work/frames"
awk '{ if ($1 < 0 || $2 < 0 || $1 + $3 > 1280 || $2 + $4 > 800) { print "off the screen: " $0; bad = 1 } x[NR] = $1; y[NR] = $2; w[NR] = $3; h[NR] = $4 }
     END { for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++)
             if (x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] && y[j] < y[i] + h[i]) { print "overlapping: " i " and " j; bad = 1 }
           exit bad }' "$work/frames" || fail "the windows are not all on the screen and apart: $(cat "$work/frames")"
echo "1 passed, 0 failed"
