# A frame that comes after the window is on the screen (a window manager started after the
# program, as a slow one frames late): the window is placed again so that its frame has the
# settings file's place and size.
source "$(dirname "$0")/lib.sh" "$@"
command -v xwininfo >/dev/null || e2e_fail "xwininfo is not installed"

ini="$E2E_DIR/bin/kulmo.INI"
printf '[KULMO]\r\nViewLeft=120\r\nViewTop=90\r\nViewWidth=640\r\nViewHeight=420\r\nAutoWidth=0\r\n' >"$ini"
e2e_start
e2e_wait_window Kulmo
[ "$(e2e_outer_geometry)" = "120 90 640 420" ] ||
  e2e_fail "without a frame the window is at $(e2e_outer_geometry), not 120 90 640 420"

e2e_start_openbox
waited=0
until [ -n "$(xprop -id "$E2E_WIN" _NET_FRAME_EXTENTS 2>/dev/null | grep '=')" ] &&
  [ "$(e2e_outer_geometry)" = "120 90 640 420" ]; do
  [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
    e2e_fail "framed, the window's outer geometry is $(e2e_outer_geometry), expected 120 90 640 420"
  sleep 0.1
  waited=$((waited + 1))
done
