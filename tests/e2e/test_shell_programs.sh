# Other programs, on a private session bus (no service on it can be started on demand):
# - Ctrl+E with a document open and no file manager on the bus: xdg-open opens its folder;
# - with a file manager on the bus (a stand-in that records its calls): ShowItems with the
#   document's URI, and no xdg-open;
# - Ctrl+N: a second, empty window of the program; the first keeps its document;
# - Ctrl+E in the untitled window: ShowFolders with the program's folder.
# Usage: bash test_shell_programs.sh /path/to/kulmo /path/to/e2e_file_manager
if [ -z "${KULMO_E2E_BUS_CONFIG:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed" >&2; exit 1; }
  KULMO_E2E_BUS_CONFIG=$(mktemp "${TMPDIR:-/tmp}/kulmo-bus.XXXXXX")
  cat >"$KULMO_E2E_BUS_CONFIG" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  export KULMO_E2E_BUS_CONFIG
  exec dbus-run-session --config-file="$KULMO_E2E_BUS_CONFIG" -- bash "$0" "$@"
fi
bus=${DBUS_SESSION_BUS_ADDRESS:?dbus-run-session gave no bus address}
rm -f "$KULMO_E2E_BUS_CONFIG"

source "$(dirname "$0")/lib.sh" "$@"
export DBUS_SESSION_BUS_ADDRESS=$bus  # lib.sh clears the desktop's
standin=${2:?usage: bash $0 /path/to/kulmo /path/to/e2e_file_manager}

second_pid=
standin_pid=
trap 'status=$?
  [ -z "$second_pid" ] || kill "$second_pid" 2>/dev/null || true
  [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true
  (exit "$status"); e2e_cleanup' EXIT

# Waits until `file` holds a line equal to `line`.
wait_line() {
  local file=$1 line=$2 waited=0
  until [ -f "$file" ] && grep -qxF -- "$line" "$file"; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
      e2e_fail "no line \"$line\" in $file within ${E2E_TIMEOUT} s; it holds: $(cat "$file" 2>/dev/null || echo nothing)"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# xdg-open stands in on PATH (an absolute entry) and notes its arguments.
mkdir -p "$E2E_DIR/tools"
cat >"$E2E_DIR/tools/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >>"$E2E_DIR/xdg-open.log"
STUB
chmod +x "$E2E_DIR/tools/xdg-open"
export PATH="$E2E_DIR/tools:$PATH"

doc="$E2E_WORK/notes.txt"
printf 'some notes\r\n' >"$doc"
e2e_start "$doc"
e2e_wait_window "$doc"
main=$E2E_WIN

# No file manager on the bus.
e2e_focus "$main"
e2e_key ctrl+e
wait_line "$E2E_DIR/xdg-open.log" "$E2E_WORK"

# A file manager on the bus.
"$standin" "$E2E_DIR/calls" >"$E2E_DIR/standin.log" 2>&1 &
standin_pid=$!
waited=0
until [ -f "$E2E_DIR/calls.ready" ]; do
  kill -0 "$standin_pid" 2>/dev/null || e2e_fail "the stand-in file manager ended: $(cat "$E2E_DIR/standin.log")"
  [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "the stand-in file manager did not come up"
  sleep 0.1
  waited=$((waited + 1))
done
e2e_focus "$main"
e2e_key ctrl+e
wait_line "$E2E_DIR/calls" "ShowItems file://$doc"
sleep 1  # time for a wrong fallback to show
[ "$(wc -l <"$E2E_DIR/xdg-open.log")" -eq 1 ] ||
  e2e_fail "xdg-open ran although the file manager answered: $(cat "$E2E_DIR/xdg-open.log")"

# A second window of the program.
e2e_focus "$main"
e2e_key ctrl+n
e2e_wait_window Kulmo
second=$E2E_WIN
second_pid=$(xdotool getwindowpid "$second")
[ "$second_pid" != "$E2E_APP_PID" ] || e2e_fail "Ctrl+N opened a window in the same process"
[ "$(readlink -f "/proc/$second_pid/exe")" = "$(readlink -f "$E2E_KULMO")" ] ||
  e2e_fail "the second window belongs to $(readlink -f "/proc/$second_pid/exe")"
[ "$(e2e_window_name "$main")" = "$doc" ] || e2e_fail "the first window lost its document"

e2e_focus "$second"
e2e_key ctrl+e
wait_line "$E2E_DIR/calls" "ShowFolders file://$(dirname "$E2E_KULMO")"

e2e_key ctrl+q
waited=0
while kill -0 "$second_pid" 2>/dev/null; do
  [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "the second window did not close on Ctrl+Q"
  sleep 0.1
  waited=$((waited + 1))
done
second_pid=

e2e_focus "$main"
e2e_key ctrl+q
e2e_wait_exit 0
