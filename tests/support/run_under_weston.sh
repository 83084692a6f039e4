#!/usr/bin/env bash
# Runs a command as a Wayland client of a private compositor with a seat: Debian's weston with its
# X11 back end, on a private X server (Xvfb on the first free display, no window manager).
#
#   bash run_under_weston.sh COMMAND [ARGUMENT...]
#
# Exits with the command's status; weston and Xvfb are stopped on every way out. Waits are
# bounded: each server must be ready within SERVER_TIMEOUT seconds (default 20), the command must
# end within WAYLAND_TEST_TIMEOUT seconds (default 150; status 124 when it does not).

set -uo pipefail

[ $# -ge 1 ] || { echo "usage: bash $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
for tool in Xvfb weston timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/weston.sh"

SERVER_TIMEOUT=${SERVER_TIMEOUT:-20}
WAYLAND_TEST_TIMEOUT=${WAYLAND_TEST_TIMEOUT:-150}
lifetime=$((WAYLAND_TEST_TIMEOUT + 60))

work=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-wayland.XXXXXX")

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

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

xvfb_start "$work/xvfb.log" "$SERVER_TIMEOUT" "$lifetime" || fail "$XVFB_ERROR"
weston_start x11 "$work/weston.log" "$SERVER_TIMEOUT" "$lifetime" || fail "$WESTON_ERROR"
unset DISPLAY  # the command is a Wayland client only

status=0
timeout -k 5 "$WAYLAND_TEST_TIMEOUT" "$@" || status=$?
[ "$status" -ne 124 ] || echo "FAIL: $* did not end within ${WAYLAND_TEST_TIMEOUT} s" >&2
exit "$status"
