#!/usr/bin/env bash
# A newcomer's installed copy, as a user starts it from the menu under a window manager: the
# package's files in a prefix of their own, a fresh account without config.json. The application
# starts its own local backend, the welcome's free box is opened and its skin worn; another
# user's copy on the same machine gets a backend of its own and leaves the first one's alone; a
# second launch during the welcome raises it; the welcome cannot be maximised; closing the welcome ends that copy and its backend;
# SIGTERM ends the first the same orderly way; the next start needs no welcome and no wait.
# Usage: newcomer.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" dbus-run-session -- bash "$0" "$@"
fi
source "$here/profile.sh"
start_accessibility_bus
start_openbox
cmake --install "$build" --prefix "$work/prefix" > /dev/null
app=$work/prefix/bin/wumpets
backend=$work/prefix/bin/wumpets-backend
[ ! -e "$XDG_CONFIG_HOME/Wumpets/config.json" ] || fail "the profile is not fresh"

answers() { curl -s -o /dev/null -w '%{http_code}' -m 2 -H "apikey: $2" "$1/rest/v1/skins?select=id&id=eq.probe" || true; }
local_backend() { grep -o 'Started the local backend at http://127.0.0.1:[0-9]*' "$1" | grep -o 'http://.*'; }
ends_within() { for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || { wait "$1"; return; }; sleep 0.1; done; return 1; }

# The first user: the welcome, the free box, the skin worn.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" > "$work/app.log" 2>&1 &
first=$!
pids+=($first)
wait_for_line "$work/app.log" 'Showing onboarding' 15
url_a=$(local_backend "$work/app.log") || fail "no local backend was started"
key_a=$("$backend" anon-key | tail -n1)
click "OPEN YOUR GIFT"
xdotool key Return # the box, which the next screen's keys now reach
click "EQUIP & START"
wait_for_line "$work/app.log" 'Onboarding] Complete'
store=$XDG_DATA_HOME/Wumpets/preferences.sqlite3
won=$(sqlite3 "$store" "SELECT json_extract(value, '$.ownedSkinIds[0]') FROM preferences WHERE key = 'playerStateV2'")
worn=$(sqlite3 "$store" "SELECT value FROM preferences WHERE key = 'selectedSkin'")
[ -n "$won" ] && [ -n "$worn" ] && [ "$worn" != cat ] || fail "no skin won and worn (won '$won', worn '$worn')"
wait_for 5 "the won skin's frames were not fetched" '[ -f "$XDG_CACHE_HOME/Wumpets/SkinCache/$won/idle.png" ]'
[ "$(ls "$XDG_CACHE_HOME/Wumpets/SkinCache/$won" | wc -l)" = 4 ] || fail "the frames of $won were not fetched"
shot newcomer-skin-worn

# A second user on the same machine: a backend of its own; the first's keeps answering its key.
second=$work/second
mkdir -p "$second/data" "$second/config" "$second/cache" "$second/state"
mkdir -m 700 -p "$second/run"
as_second() { env XDG_DATA_HOME="$second/data" XDG_CONFIG_HOME="$second/config" XDG_CACHE_HOME="$second/cache" XDG_STATE_HOME="$second/state" XDG_RUNTIME_DIR="$second/run" "$@"; }
as_second "$app" > "$second/app.log" 2>&1 &
other=$!
pids+=($other)
wait_for_line "$second/app.log" 'Showing onboarding' 15
url_b=$(local_backend "$second/app.log") || fail "the second user got no backend of its own"
[ "$url_a" != "$url_b" ] || fail "both users share $url_a"
[ "$(answers "$url_a" "$key_a")" = 200 ] || fail "the first user's backend no longer answers its key"

# A second launch during the welcome brings the welcome back to the front.
wait_for 10 "the second user's welcome did not appear" 'xdotool search --onlyvisible --name "^Welcome to Flumbo Zomps$" > "$work/welcome"'
[ -s "$work/welcome" ] || fail "no window titled exactly \"Welcome to Flumbo Zomps\""
welcome=$(head -n1 "$work/welcome")
# The welcome has a fixed size: the window manager offers no maximising or resizing.
actions=$(xprop -id "$welcome" _NET_WM_ALLOWED_ACTIONS)
[[ $actions != *MAXIMIZE* && $actions != *RESIZE* ]] || fail "the welcome can be maximised or resized: $actions"
xdotool windowminimize --sync "$welcome"
said=$(as_second "$app" 2>&1)
[[ $said == *"brought to the front"* ]] || fail "the second launch did not reach the running copy: $said"
wait_for 3 "the welcome was not brought back" 'xdotool search --onlyvisible --name "^Welcome to Flumbo Zomps$" > /dev/null'

# Closing the welcome (Alt+F4 through the window manager) ends that copy, and its backend.
xdotool windowactivate --sync "$welcome" key --clearmodifiers alt+F4
ends_within "$other" 5 || fail "closing the welcome did not end the application with status 0"
wait_for 5 "the second user's backend outlived its application" '[ "$(answers "$url_b" x)" = 000 ]'

# SIGTERM (logout) ends the first copy in order, exit status 0, and its backend with it.
kill -TERM "$first"
ends_within "$first" 5 || fail "SIGTERM did not end the application with status 0"
grep -q 'Ending on SIGTERM' "$work/app.log" || fail "the signal was not taken through the orderly quit"
wait_for 5 "the first user's backend outlived its application" '[ "$(answers "$url_a" "$key_a")" = 000 ]'

# The next start goes straight to the character with the key the backend left, and the backend it
# starts answers that key (its start did not hold the character back).
"$app" > "$work/again.log" 2>&1 &
again=$!
pids+=($again)
wait_for_line "$work/again.log" 'Skipping onboarding'
url_c=$(local_backend "$work/again.log") || fail "the next start started no local backend"
[ "$(answers "$url_c" "$key_a")" = 200 ] || fail "the next start's backend does not answer the key it left"
kill -TERM "$again"
ends_within "$again" 5 || fail "SIGTERM did not end the next start with status 0"
echo "1 passed, 0 failed"
