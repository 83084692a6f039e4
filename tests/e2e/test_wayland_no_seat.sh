# Under a Wayland compositor without a seat (weston's headless back end: no keyboard, no pointer)
# the program starts with a Hebrew document and word wrap, setting the editor's direction and
# moving its caret on the way, draws its window and keeps running.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_weston headless
unset DISPLAY  # a Wayland client only
doc="$E2E_WORK/hebrew.txt"
printf '\xf9\xec\xe5\xed \xf2\xe5\xec\xed\r\nabc\r\n' >"$doc"

export WAYLAND_DEBUG=1
e2e_start /W "$doc"
e2e_wait_output 'xdg_toplevel@[0-9]+\.set_title\("[^"]*/hebrew\.txt"\)' "the window was not named after the document"
e2e_wait_output 'wl_surface@[0-9]+\.attach\(wl_buffer@' "the window drew nothing"
! grep -q '"wl_seat"' "$E2E_DIR/app.log" || e2e_fail "the compositor offers a seat: this test needs one without"
# The keys that start-up posts to the editor come after the first frame.
sleep 1
e2e_running || e2e_fail "the program ended after it drew its window"
