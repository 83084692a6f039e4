#!/usr/bin/env bash
# Runs a command against a private X server: Xvfb on the first free display, no window manager,
# keymap with the layouts us and il (groups "English (US)" and "Hebrew").
#
#   bash run_under_xvfb.sh COMMAND [ARGUMENT...]
#
# Exits with the command's status; Xvfb is stopped on every way out. Waits are bounded: Xvfb
# must accept connections within XVFB_TIMEOUT seconds (default 20), the command must end within
# X11_TEST_TIMEOUT seconds (default 150; status 124 when it does not).

set -uo pipefail

[ $# -ge 1 ] || { echo "usage: bash $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
for tool in Xvfb setxkbmap timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

XVFB_TIMEOUT=${XVFB_TIMEOUT:-20}
X11_TEST_TIMEOUT=${X11_TEST_TIMEOUT:-150}

work=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-x11.XXXXXX")
xvfb_pid=

cleanup() {
  local status=$?
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ "$status" -ne 0 ] && [ -s "$work/xvfb.log" ]; then
    echo "---- Xvfb output" >&2
    tail -n 20 "$work/xvfb.log" >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Xvfb writes its display number to the descriptor once it accepts connections. `timeout` keeps
# it from outliving a run that was killed from outside.
exec {fd}>"$work/display"
timeout -k 5 $((X11_TEST_TIMEOUT + 60)) Xvfb -displayfd "$fd" -noreset -nolisten tcp \
  -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {fd}>&-

number=
for ((waited = 0; waited < XVFB_TIMEOUT * 10; waited++)); do
  number=$(head -n 1 "$work/display" 2>/dev/null)
  case "$number" in [0-9]*) break ;; esac
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended before it accepted connections"
  sleep 0.1
done
case "$number" in
  [0-9]*) ;;
  *) fail "Xvfb did not report a display within ${XVFB_TIMEOUT} s" ;;
esac

export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

timeout 10 setxkbmap -layout us,il || fail "setxkbmap -layout us,il failed"

status=0
timeout -k 5 "$X11_TEST_TIMEOUT" "$@" || status=$?
[ "$status" -ne 124 ] || echo "FAIL: $* did not end within ${X11_TEST_TIMEOUT} s" >&2
exit "$status"
