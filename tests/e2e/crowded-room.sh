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
start_openbox
seed_player 0
"$app" --join crwd > "$work/app.log" 2>&1 &
pids+=($!)
wait_for_line "$work/app.log" 'Joining room CRWD' 10
wait_for_line "$work/app.log" 'First frame'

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
    wait_for 5 "the popup did not open" "xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
  fi
  mkfifo "$work/peer$i.in"
  node "$here/../interop/room-peer.mjs" "$url" "$key" CRWD < "$work/peer$i.in" > "$work/peer$i.log" 2>&1 &
  pids+=($!)
  exec {fd}> "$work/peer$i.in"
  wait_for_line "$work/peer$i.log" subscribed
  echo "{\"track\":{\"id\":\"peer-$i\",\"name\":\"Member $i\",\"skin\":\"${skins[$i]}\"}}" >&$fd
done
wait_for 20 "twelve members' characters did not appear" "[ \"\$(xdotool search --onlyvisible --name '^Flumbo Zomps: Member' 2>/dev/null | wc -l)\" -ge 12 ]"
wait_for 5 "members who arrived while the popup was open lie over it" "above_members '^Flumbo Zomps\$'"
shot crowded-room-with-the-popup
xdotool key Escape
wait_for 5 "Escape did not close the popup" "! xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
shot crowded-room-1280x800

# The settings window, from the character's menu, is above the whole room while it is in use.
shown=$(our_windows)
xdotool mousemove 1130 640 click 3
wait_for 5 "a right click on the character opened no menu" '[ "$(our_windows)" -gt "$shown" ]'
xdotool key ctrl+comma
wait_for 5 "the settings window did not open" "xdotool search --onlyvisible --name '^Wumpets Settings\$' > /dev/null"
wait_for 5 "the room's characters lie over the settings window" "above_members '^Wumpets Settings\$'"
shot crowded-room-with-the-settings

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
