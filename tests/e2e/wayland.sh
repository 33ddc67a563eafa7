#!/usr/bin/env bash
# A Wayland session: weston with XWayland, on its X11 backend nested in Xvfb so that a real pointer
# reaches it. The application picks the /dev/input reader by the session (XWayland would show it
# no other program's presses) and, when it cannot read keys there, says exactly what to do; the
# character appears with a transparent window, and a click on its pill opens the popup.
# Usage: wayland.sh WUMPETS
set -euo pipefail
app=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
printf '{"backendURL":"http://127.0.0.1:9"}\n' > "$XDG_CONFIG_HOME/Wumpets/config.json"
seed_player 10
watch_notifications "$work/notifications"

socket=wumpets-$$
weston --backend=x11-backend.so --xwayland --socket="$socket" --width=1280 --height=800 > "$work/weston.log" 2>&1 &
pids+=($!)
wait_for_line "$work/weston.log" 'xserver listening on display' 10
xwayland=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*') || fail "weston started no XWayland: $(cat "$work/weston.log")"

# As a Wayland session starts it: the application chooses XWayland itself.
env -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland DISPLAY="$xwayland" "$app" > "$work/app.log" 2>&1 &
pids+=($!)
wait_for_line "$work/app.log" '\[INPUT\] Reading' 10
grep -q '\[INPUT\] Not an X11 session: presses are read from the devices under /dev/input' "$work/app.log" \
  || fail "the /dev/input reader was not chosen on a Wayland session"
if ! grep -q '\[INPUT\] Reading [1-9][0-9]* devices under /dev/input ([1-9]' "$work/app.log"; then
  # No keyboard can be read here (a machine without /dev/input, or not in the input group).
  grep -q 'Wumpets needs Accessibility permission for keyboard detection' "$work/app.log" || fail "no line says keys cannot be read"
  wait_for_line "$work/notifications" 'sudo usermod -aG input' 3
  grep -q 'log out and log in again' "$work/notifications" || fail "no notification says how to get keys read: $(cat "$work/notifications")"
fi

on_xwayland() { DISPLAY=$xwayland "$@"; }
wait_for 5 "the character window did not appear on XWayland" "on_xwayland xdotool search --onlyvisible --name '^Flumbo Zomps Character\$' > \"\$work/character\""
[ -s "$work/character" ] || fail "no character window on XWayland"
# Transparent outside the character: a window with an alpha channel, which weston composes.
on_xwayland xwininfo -id "$(head -n1 "$work/character")" | grep -q 'Depth: 32' || fail "the character window has no alpha channel"
shot wayland-session

# weston moves its pointer by the steps of the host's (its first motion only sets where it starts),
# so the pointer glides from the corner to the pill, which weston draws 32 points right of and
# below where the X11 window asked to be (its frame's margin).
glide() {
  xdotool mousemove 0 0
  sleep 0.1
  for i in $(seq 1 40); do xdotool mousemove $(($1 * i / 40)) $(($2 * i / 40)); sleep 0.02; done
  sleep 0.3
}
glide $((1130 + 32)) $((725 + 32))
xdotool click 1
wait_for 5 "a click on the pill did not open the popup" "on_xwayland xdotool search --onlyvisible --name '^Flumbo Zomps\$' > /dev/null"
shot wayland-popup
echo "1 passed, 0 failed"
