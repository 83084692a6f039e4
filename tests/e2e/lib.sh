# Sourced by every end-to-end test: `source lib.sh "$@"` with the path of the built kulmo as $1.
#
# Gives the test its own X server (Xvfb, no window manager), its own HOME and runtime folders, a
# private copy of the program (so that the settings file beside it is the test's own), and
# helpers to start the program, find and focus its window, send keys, wait for it to end and
# compare files byte for byte. Every wait is bounded by E2E_TIMEOUT seconds (default 20); a
# wait that runs out fails the test with a message saying what did not happen.
#
# Keys are sent through the XTEST extension (plain `xdotool key/type`) after the window has the
# input focus: that is the path a real keyboard takes. Without a window manager nothing gives a
# new window the focus, so e2e_focus sets it explicitly.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/weston.sh"

for tool in Xvfb xdotool timeout od cmp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

E2E_TIMEOUT=${E2E_TIMEOUT:-20}
E2E_PROGRAM=${1:?usage: bash $0 /path/to/kulmo}
[ -x "$E2E_PROGRAM" ] || { echo "FAIL: $E2E_PROGRAM is not an executable" >&2; exit 1; }

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-e2e.XXXXXX")
E2E_APP_PID=
E2E_XVFB_PID=
E2E_WIN=

e2e_cleanup() {
  local status=$?
  if [ -n "$E2E_APP_PID" ]; then
    kill "$E2E_APP_PID" 2>/dev/null || true
    wait "$E2E_APP_PID" 2>/dev/null || true
  fi
  weston_stop
  xvfb_stop
  if [ "$status" -ne 0 ]; then
    for log in app xvfb weston; do
      if [ -s "$E2E_DIR/$log.log" ]; then
        echo "---- $log output" >&2
        tail -n 40 "$E2E_DIR/$log.log" >&2
      fi
    done
  fi
  if [ "${E2E_KEEP:-0}" = 1 ]; then
    echo "kept $E2E_DIR" >&2
  else
    rm -rf "$E2E_DIR"
  fi
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# ---------------------------------------------------------------------------------------------
# Environment

mkdir -p "$E2E_DIR/home/.config" "$E2E_DIR/home/.local/state" "$E2E_DIR/home/.local/share" \
  "$E2E_DIR/home/.cache" "$E2E_DIR/runtime" "$E2E_DIR/bin" "$E2E_DIR/work"
chmod 700 "$E2E_DIR/runtime"
export HOME="$E2E_DIR/home"
export XDG_CONFIG_HOME="$E2E_DIR/home/.config"
export XDG_STATE_HOME="$E2E_DIR/home/.local/state"
export XDG_DATA_HOME="$E2E_DIR/home/.local/share"
export XDG_CACHE_HOME="$E2E_DIR/home/.cache"
export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# A settings file beside the executable is used when it exists (the portable copy that some
# tests write): run a private copy, so that such a file is the test's own.
E2E_KULMO="$E2E_DIR/bin/kulmo"
ln "$E2E_PROGRAM" "$E2E_KULMO" 2>/dev/null || cp "$E2E_PROGRAM" "$E2E_KULMO"

# Where the program is started; tests put their documents here.
E2E_WORK="$E2E_DIR/work"

# A private X server on the first free display (tests/support/xvfb.sh).
e2e_start_xvfb() {
  xvfb_start "$E2E_DIR/xvfb.log" "$E2E_TIMEOUT" 300 || e2e_fail "$XVFB_ERROR"
  E2E_XVFB_PID=$XVFB_PID
}
e2e_start_xvfb

# ---------------------------------------------------------------------------------------------
# The program

# Starts the program in the background in $E2E_WORK with the given arguments.
e2e_start() {
  (cd "$E2E_WORK" && exec "$E2E_KULMO" "$@") >"$E2E_DIR/app.log" 2>&1 &
  E2E_APP_PID=$!
}

# True while the program runs (a child that has ended but not been waited for does not count).
e2e_running() {
  [ -n "$E2E_APP_PID" ] || return 1
  local state
  state=$(awk '{ print $3 }' "/proc/$E2E_APP_PID/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Waits until the program's output (with WAYLAND_DEBUG=1, its Wayland protocol log) has a line
# matching the extended regular expression `pattern`; `what` says what did not happen. Fails at
# once when the program ends first.
e2e_wait_output() {
  local pattern=$1 what=$2 waited=0 status=0
  until grep -qE -- "$pattern" "$E2E_DIR/app.log"; do
    if ! e2e_running; then
      wait "$E2E_APP_PID" || status=$?
      E2E_APP_PID=
      e2e_fail "$what: the program ended with status $status"
    fi
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "$what within ${E2E_TIMEOUT} s"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# Waits for the program to end and checks its exit status (default 0).
e2e_wait_exit() {
  local expected=${1:-0} waited=0 status=0
  while e2e_running; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
      e2e_fail "the program is still running ${E2E_TIMEOUT} s later$(e2e_describe_windows)"
    sleep 0.1
    waited=$((waited + 1))
  done
  wait "$E2E_APP_PID" || status=$?
  E2E_APP_PID=
  [ "$status" -eq "$expected" ] || e2e_fail "the program exited with status $status, expected $expected"
}

# ---------------------------------------------------------------------------------------------
# Windows and keys

# The text as a regular expression matching itself exactly.
e2e_regex_quote() {
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$(){}?+|]/\\&/g')"
}

# "; visible windows: ..." for failure messages.
e2e_describe_windows() {
  local ids id list=""
  ids=$(xdotool search --onlyvisible --name '.*' 2>/dev/null || true)
  for id in $ids; do
    list="$list \"$(xdotool getwindowname "$id" 2>/dev/null || true)\""
  done
  printf '; visible windows:%s' "${list:- none}"
}

# Waits for a visible window titled `title` and sets E2E_WIN to it. xdotool matches names
# without regard to case, so the title the X server holds is then compared exactly: nothing may
# be added to it, nothing changed.
e2e_wait_window() {
  local title=$1 ids actual
  ids=$(timeout "$E2E_TIMEOUT" xdotool search --sync --onlyvisible --name "$(e2e_regex_quote "$title")" 2>/dev/null) ||
    e2e_fail "no visible window titled \"$title\" within ${E2E_TIMEOUT} s$(e2e_describe_windows)"
  E2E_WIN=$(printf '%s\n' "$ids" | head -n 1)
  actual=$(e2e_window_name "$E2E_WIN")
  [ "$actual" = "$title" ] || e2e_fail "the window is titled \"$actual\", expected exactly \"$title\""
}

# The window's title as the X server holds it.
e2e_window_name() {
  xdotool getwindowname "${1:-$E2E_WIN}"
}

# Gives the window the input focus (there is no window manager to do it).
e2e_focus() {
  timeout "$E2E_TIMEOUT" xdotool windowfocus --sync "${1:-$E2E_WIN}" ||
    e2e_fail "window ${1:-$E2E_WIN} did not take the input focus within ${E2E_TIMEOUT} s"
}

# "X Y W H" of the window's outer frame: the client's place and size widened by the frame
# extents that a window manager announces.
e2e_outer_geometry() {
  local info x y w h l=0 r=0 t=0 b=0 extents
  info=$(xwininfo -id "${1:-$E2E_WIN}")
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  h=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
  extents=$(xprop -id "${1:-$E2E_WIN}" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  [ -n "$extents" ] && read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Starts openbox as the window manager and waits until it has finished starting (it announces
# itself on the screen before it takes the first windows). It ends with the X server.
e2e_start_openbox() {
  local tool ready="$E2E_DIR/wm.ready"
  for tool in openbox xprop xwininfo; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
  done
  openbox --sm-disable --startup "touch $ready" >"$E2E_DIR/wm.log" 2>&1 &
  timeout "$E2E_TIMEOUT" bash -c "until [ -e '$ready' ]; do sleep 0.1; done" ||
    e2e_fail "openbox did not start within ${E2E_TIMEOUT} s"
}

# Starts Debian's weston with the back end "headless" (no seat: no keyboard, no pointer) or "x11"
# (a window on this test's X server, with a seat that takes its keyboard and pointer), and makes
# the program started next a Wayland client of it (tests/support/weston.sh). It ends with the test.
e2e_start_weston() {
  weston_start "$1" "$E2E_DIR/weston.log" "$E2E_TIMEOUT" 300 || e2e_fail "$WESTON_ERROR"
}

# Key chords as xdotool names them (ctrl+s), to the focused window.
e2e_key() {
  xdotool key --delay 50 "$@"
}

# Text typed key by key into the focused window.
e2e_type() {
  xdotool type --delay 30 -- "$1"
}

# ---------------------------------------------------------------------------------------------
# Files

# Checks that `file` holds exactly the bytes of `printf FORMAT ARGS...`.
e2e_expect_bytes() {
  local file=$1
  shift
  # shellcheck disable=SC2059
  printf -- "$@" >"$E2E_DIR/expected"
  [ -f "$file" ] || e2e_fail "$file does not exist"
  if ! cmp -s "$E2E_DIR/expected" "$file"; then
    {
      echo "FAIL: $file does not hold the expected bytes"
      echo "-- expected:"
      od -c "$E2E_DIR/expected"
      echo "-- actual:"
      od -c "$file"
    } >&2
    exit 1
  fi
}

# Checks that the folder holds nothing but the named entries (names relative to the folder).
e2e_expect_only_files() {
  local dir=$1 name entry extra=""
  shift
  while IFS= read -r -d '' entry; do
    for name in "$@"; do
      [ "$entry" = "$name" ] && continue 2
    done
    extra="$extra \"$entry\""
  done < <(find "$dir" -mindepth 1 -printf '%P\0')
  [ -z "$extra" ] || e2e_fail "$dir holds what it should not:$extra"
}
