# Options > "&ערוך קובץ הגדרות", reached with the keyboard (Alt, then the menu bar from the
# right): a second window of the program opens the settings file as its document. The first
# window is not affected: it saves nothing first.
source "$(dirname "$0")/lib.sh" "$@"

ini="$E2E_DIR/bin/kulmo.INI"
printf '; mine\r\n[KULMO]\r\nViewLeft=10\r\n' >"$ini"

e2e_start
e2e_wait_window Kulmo
first=$E2E_WIN
e2e_focus
# The menu bar reads right to left: Left moves from "&קובץ" on to "&אפשרויות", its fifth menu;
# the item is the third one there.
e2e_key alt
e2e_key Left Left Left Left Down Down Down Return
e2e_wait_window "$ini"
second_pid=$(xdotool getwindowpid "$E2E_WIN")
[ "$second_pid" != "$E2E_APP_PID" ] || e2e_fail "the settings file opened in the first window"
kill "$second_pid"

e2e_expect_bytes "$ini" '; mine\r\n[KULMO]\r\nViewLeft=10\r\n'
[ "$(e2e_window_name "$first")" = Kulmo ] || e2e_fail "the first window is now $(e2e_window_name "$first")"
E2E_WIN=$first
e2e_focus
e2e_key ctrl+q
e2e_wait_exit 0
