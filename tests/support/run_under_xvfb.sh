#!/usr/bin/env bash
# Runs a command against a private X server: Xvfb on the first free display, no window manager,
# keymap with the layouts us,il (groups "English (US)" and "Hebrew").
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
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

XVFB_TIMEOUT=${XVFB_TIMEOUT:-20}
X11_TEST_TIMEOUT=${X11_TEST_TIMEOUT:-150}

work=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-x11.XXXXXX")

cleanup() {
  local status=$?
  xvfb_stop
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

xvfb_start "$work/xvfb.log" "$XVFB_TIMEOUT" $((X11_TEST_TIMEOUT + 60)) || fail "$XVFB_ERROR"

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
