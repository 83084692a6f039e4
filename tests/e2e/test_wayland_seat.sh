# Under a Wayland compositor with a seat (weston's X11 back end on this test's X server): the
# keys reach the program; the settings file keeps the window's size but not its position, which
# a Wayland client cannot choose; and /MIN asks the compositor to minimise the window once the
# window is on the screen (a client cannot see that it is minimised: the request is read from
# the protocol log).
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_weston x11
export WAYLAND_DEBUG=1
compositor=$(timeout "$E2E_TIMEOUT" xdotool search --sync --class '^Weston Compositor$' | head -n 1) ||
  e2e_fail "no window of the compositor on the X server within ${E2E_TIMEOUT} s"

ini="$E2E_DIR/bin/kulmo.INI"
printf '[KULMO]\r\nViewWidth=600\r\nViewHeight=400\r\nSaveOnExit=1\r\n' >"$ini"
doc="$E2E_WORK/notes.txt"
printf 'abc' >"$doc"
# The compositor's window takes the X server's keys for the client that has its keyboard. It
# takes the X focus before the program starts: a focus change while the window is being mapped
# can leave the window without the keyboard.
e2e_focus "$compositor"
e2e_start "$doc"
e2e_wait_output 'wl_keyboard@[0-9]+\.enter\(' "the window did not get the keyboard"
e2e_key ctrl+End
e2e_type 'X'
e2e_key ctrl+s ctrl+q
e2e_wait_exit 0
e2e_expect_bytes "$doc" 'abcX'
python3 - "$ini" <<'PY' || e2e_fail "the settings file does not hold what it should"
import sys
keys = {}
for line in open(sys.argv[1], encoding="latin-1").read().splitlines():
    name, _, value = line.partition("=")
    keys[name] = value
written = [k for k in ("ViewLeft", "ViewTop") if k in keys]
missing = [k for k in ("ViewWidth", "ViewHeight", "FontName") if k not in keys]
if written or missing:
    sys.exit(f"written: {written}, not written: {missing}")
PY

e2e_start /MIN
e2e_wait_output 'xdg_toplevel@[0-9]+\.set_minimized\(\)' "the program did not ask to be minimised"
python3 - "$E2E_DIR/app.log" <<'PY' || e2e_fail "/MIN was asked for before the window was on the screen"
import re, sys
surface, configured, drawn = None, False, False
for line in open(sys.argv[1], errors="replace"):
    found = re.search(r"get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\)", line)
    if found and surface is None:
        surface = found.group(1)
    configured = configured or "ack_configure(" in line
    if surface and configured and re.search(rf"-> wl_surface@{surface}\.attach\(wl_buffer@", line):
        drawn = True
    if ".set_minimized()" in line:
        sys.exit(0 if drawn else 1)
sys.exit(1)
PY
