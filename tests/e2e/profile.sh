# Sourced by the end-to-end scripts once they run on their own display: a fresh profile in a
# temporary folder, the processes they start (in pids) ended on exit, and fail() that shows the
# application's output.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  if [ -n "${WUMPETS_E2E_SHOTS:-}" ] && [ -n "${DISPLAY:-}" ]; then import -window root "$WUMPETS_E2E_SHOTS/failure.png" || true; fi
  echo "--- application output"; cat "$work/app.log" || true; exit 1
}

# Waits until CONDITION (shell code) holds, looking every 0.1 s for at most SECONDS; when it does
# not come, the test fails saying WHAT (expanded then, so single-quoted it can show what there is).
#   wait_for SECONDS WHAT CONDITION
wait_for() {
  local deadline=$(($(date +%s%N) / 1000000 + $1 * 1000))
  until eval "$3"; do
    [ "$(($(date +%s%N) / 1000000))" -lt "$deadline" ] || fail "$(eval "printf '%s' \"$2\"") (not within $1 s)"
    sleep 0.1
  done
}
# Waits for a line in a log file.   wait_for_line FILE TEXT [SECONDS]
wait_for_line() { wait_for "${3:-10}" "no '$2' in $(basename "$1")" "grep -q -- $(printf %q "$2") $(printf %q "$1")"; }

# Every copy started prints "First frame ... after launch" once its character is on the screen.
WUMPETS_LAUNCH_NS=$(date +%s%N)
export WUMPETS_LAUNCH_NS
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_DATA_HOME/Wumpets" "$XDG_CONFIG_HOME/Wumpets"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# A player past the first-run welcome with this many paw points.
seed_player() {
  sqlite3 "$XDG_DATA_HOME/Wumpets/preferences.sqlite3" "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);
    INSERT INTO preferences VALUES ('playerStateV2', 'data', CAST('{\"pawPoints\":$1,\"lifetimePawPoints\":$1,\"currentStreak\":0,\"ownedSkinIds\":[],\"hasClaimedFreeLootBox\":true,\"unlockedBonkTiers\":[]}' AS BLOB));"
}

# A backend of its own on a free port; sets url and key, and points the profile at it.
start_backend() {
  "$1" --data-dir "$work/backend" --port 0 > "$work/backend.log" 2>&1 &
  pids+=($!)
  wait_for_line "$work/backend.log" 'listening on'
  url=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/backend.log" | head -n1)
  key=$("$1" --data-dir "$work/backend" anon-key)
  printf '{"backendURL":"%s","anonKey":"%s"}\n' "$url" "$key" > "$XDG_CONFIG_HOME/Wumpets/config.json"
}

# The accessibility bus a screen reader uses, so that atspi.py can find controls by name (run
# under dbus-run-session); the application must start with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
  pids+=($!)
}

# A control of the application found by its accessible name, as a screen reader does (the
# application must start with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1); a click at its centre; a
# screenshot when WUMPETS_E2E_SHOTS names a folder.
at() { "$here/atspi.py" Wumpets "$1" "${2:-10}" || fail "no control named '$1'"; }
click() { local xy; xy=$(at "$1"); xdotool mousemove $xy click 1; }
# A window manager (and a compositor) of the desktop's, running before anything of ours starts.
start_openbox() {
  openbox > /dev/null 2>&1 &
  pids+=($!)
  wait_for 5 "openbox did not start" 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}
start_picom() {
  picom --backend xrender > "$work/picom.log" 2>&1 &
  pids+=($!)
  wait_for 5 "picom did not start" "xdotool search --class '^picom\$' > /dev/null"
}
# Waits, while something goes on, for a crop of the screen to differ from the picture in BEFORE
# by more than 50 pixels; the crop that did is left in AFTER.
#   picture_changes BEFORE.png AFTER.png REGION [DISPLAY]
picture_changes() {
  local differing
  wait_for 3 "the picture in $(basename "$1") did not change" \
    "DISPLAY=${4:-$DISPLAY} import -window root -crop $3 $(printf %q "$2"); differing=\$(compare -metric AE $(printf %q "$1") $(printf %q "$2") null: 2>&1 || true); [ \"\${differing%% *}\" -gt 50 ] 2>/dev/null"
}
# Records the desktop notifications sent on the session bus in FILE, from before anything of ours
# starts (dbus-monitor writes its first line once it listens).   watch_notifications FILE
watch_notifications() {
  dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" > "$1" 2>&1 &
  pids+=($!)
  wait_for 5 "dbus-monitor did not start" "[ -s $(printf %q "$1") ]"
}
# How many windows of ours are shown (a menu has no title to find it by).
our_windows() { xdotool search --onlyvisible --class '^wumpets$' 2>/dev/null | wc -l; }
# Where a test shows that something does not happen: the short while it is given to happen.
nothing_for() { sleep "$1"; }
# Whether the character's own region of the screen (bottom right, 200 x 200) shows anything.
character_drawn() { [ "$(import -window root -crop "${1:-200x200+1030+550}" png:- | convert - -format '%[fx:mean>0.01]' info:)" = 1 ]; }
# The pictures are for people to look at: animations are let finish first (no check waits on it).
shot() { if [ -n "${WUMPETS_E2E_SHOTS:-}" ]; then sleep 0.6; import -window root "$WUMPETS_E2E_SHOTS/$1.png"; fi; }
# A window of that title (a regular expression) shown on the display.   wait_for_window TITLE [SECONDS]
wait_for_window() { wait_for "${2:-10}" "no window '$1' is shown" "xdotool search --onlyvisible --name $(printf %q "$1") > /dev/null"; }
