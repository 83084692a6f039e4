#!/usr/bin/env bash
# Runs a command against a private X server inside a D-Bus session of its own in which the
# accessibility bus runs, as on a desktop with a screen reader: Qt then reports to assistive
# technology, and a test can follow what it reports.
#
#   bash run_with_accessibility_bus.sh COMMAND [ARGUMENT...]
#
# Exits with the command's status; the bus, the launcher and Xvfb end on every way out. The
# command must end within A11Y_TEST_TIMEOUT seconds (default 120).

set -uo pipefail

[ $# -ge 1 ] || { echo "usage: bash $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
A11Y_TEST_TIMEOUT=${A11Y_TEST_TIMEOUT:-120}
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-run-session timeout "$launcher"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

# The private session first: the rest of this script runs inside it.
if [ -z "${KULMO_A11Y_SESSION:-}" ]; then
  KULMO_A11Y_SESSION=1 exec timeout -k 5 $((A11Y_TEST_TIMEOUT + 30)) \
    dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-a11y.XXXXXX")
launched=
cleanup() {
  local status=$?
  [ -z "$launched" ] || kill "$launched" 2>/dev/null
  xvfb_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

xvfb_start "$work/xvfb.log" 20 $((A11Y_TEST_TIMEOUT + 20)) || { echo "FAIL: $XVFB_ERROR" >&2; exit 1; }
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launched=$!

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY SESSION_MANAGER
status=0
timeout -k 5 "$A11Y_TEST_TIMEOUT" "$@" || status=$?
exit "$status"
