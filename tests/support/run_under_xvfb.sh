#!/usr/bin/env bash
# Runs a command against a private X server: Xvfb on the first free display, no window manager,
# keymap with the layouts us,il (groups "English (US)" and "Hebrew"). With --wayland, the command
# is a Wayland client instead, of a private weston with a seat (its X11 back end on that server,
# tests/support/weston.sh), and sees no X display: the X server, whose keys and keymap the
# compositor takes, is named by KULMO_TEST_X_DISPLAY instead, for a test that presses keys there.
#
#   bash run_under_xvfb.sh [--wayland] COMMAND [ARGUMENT...]
#
# Exits with the command's status; the servers are stopped on every way out. Waits are bounded:
# each server must accept connections within XVFB_TIMEOUT seconds (default 20), the command must
# end within X11_TEST_TIMEOUT seconds (default 150; status 124 when it does not).

set -uo pipefail

wayland=0
if [ "${1:-}" = --wayland ]; then
  wayland=1
  shift
fi
[ $# -ge 1 ] || { echo "usage: bash $0 [--wayland] COMMAND [ARGUMENT...]" >&2; exit 2; }
for tool in Xvfb setxkbmap timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/weston.sh"

XVFB_TIMEOUT=${XVFB_TIMEOUT:-20}
X11_TEST_TIMEOUT=${X11_TEST_TIMEOUT:-150}

work=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-x11.XXXXXX")

cleanup() {
  local status=$?
  weston_stop
  xvfb_stop
  if [ "$status" -ne 0 ]; then
    for log in weston xvfb; do
      if [ -s "$work/$log.log" ]; then
        echo "---- $log output" >&2
        tail -n 20 "$work/$log.log" >&2
      fi
    done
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

xvfb_start "$work/xvfb.log" "$XVFB_TIMEOUT" $((X11_TEST_TIMEOUT + 60)) || fail "$XVFB_ERROR"

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

timeout 10 setxkbmap -layout us,il || fail "setxkbmap -layout us,il failed"

if [ "$wayland" = 1 ]; then
  weston_start x11 "$work/weston.log" "$XVFB_TIMEOUT" $((X11_TEST_TIMEOUT + 60)) ||
    fail "$WESTON_ERROR"
  export KULMO_TEST_X_DISPLAY=$DISPLAY
  unset DISPLAY
fi

status=0
timeout -k 5 "$X11_TEST_TIMEOUT" "$@" || status=$?
[ "$status" -ne 124 ] || echo "FAIL: $* did not end within ${X11_TEST_TIMEOUT} s" >&2
exit "$status"
