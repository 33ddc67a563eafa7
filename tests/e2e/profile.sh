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
fail() { echo "FAIL: $*"; echo "--- application output"; cat "$work/app.log" || true; exit 1; }

export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_DATA_HOME/Wumpets" "$XDG_CONFIG_HOME/Wumpets"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
