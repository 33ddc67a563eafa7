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
  for _ in $(seq 100); do grep -q 'listening on' "$work/backend.log" && break; sleep 0.1; done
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
click() { local xy; xy=$(at "$1"); xdotool mousemove $xy click 1; sleep 0.4; }
shot() { if [ -n "${WUMPETS_E2E_SHOTS:-}" ]; then import -window root "$WUMPETS_E2E_SHOTS/$1.png"; fi; }
