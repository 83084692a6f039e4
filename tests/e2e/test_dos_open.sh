# A DOS Hebrew file (code page 862 letters in visual order) named on the command line: the
# conversion dialog, titled with the bare file name, asks how to convert it while the main
# window already stands on the screen, titled with the path and showing the text as loaded.
# Enter chooses the focused first button (right to left); the converted document is shown flush
# right, Ctrl+S writes it in logical Windows-1255 order with CR LF after every line (the last
# line of the file had no line break), Ctrl+Q ends the program.
#
# "Showing the text as loaded" is checked on a screenshot: before the load the editor reads left
# to right, and a document that waits for its conversion keeps that direction, so its three
# lines are drawn as three rows of ink at the left edge of the text area, in the part the dialog
# leaves uncovered. An empty editor would draw no more than the one-pixel caret; text already
# converted would be drawn flush right. After the answer the same three lines appear flush right.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/lib_screen.sh"

# ␣␣␣.{82}{81}{80} / {81}{80}␣(abc) / 123␣{81}{80}, the last without a line break.
doc="$E2E_WORK/dos.txt"
printf '   .\x82\x81\x80\r\n\x81\x80 (abc)\r\n123 \x81\x80' >"$doc"

e2e_start "$doc"
e2e_wait_window dos.txt
dialog=$E2E_WIN

e2e_wait_window "$doc"
main=$E2E_WIN
[ "$main" != "$dialog" ] || e2e_fail "the dialog and the main window are one window"
for w in "$main" "$dialog"; do
  screen_viewable "$w" || e2e_fail "window \"$(e2e_window_name "$w")\" is not viewable while the dialog is up"
done

three_lines_flush_left() { screen_lines 3 && screen_flush_left; }
three_lines_flush_right() { screen_lines 3 && screen_flush_right; }

screen_expect "the loaded text, flush left beside the dialog" three_lines_flush_left "$main" "$dialog"
screen_viewable "$dialog" ||
  screen_fail "the dialog was gone when the text was measured"

e2e_focus "$dialog"
e2e_key Return

# The dialog goes away; the main window keeps its title.
waited=0
while screen_viewable "$dialog"; do
  [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
    e2e_fail "the dialog is still up ${E2E_TIMEOUT} s after Enter"
  sleep 0.1
  waited=$((waited + 1))
done
[ "$(e2e_window_name "$main")" = "$doc" ] ||
  e2e_fail "after the conversion the window is titled \"$(e2e_window_name "$main")\"," \
    "expected \"$doc\""

screen_expect "the converted text, flush right" three_lines_flush_right "$main"

e2e_focus "$main"
e2e_key ctrl+s ctrl+q
e2e_wait_exit 0

e2e_expect_bytes "$doc" '\xe0\xe1\xe2.   \r\n(abc) \xe0\xe1\r\n\xe0\xe1 123\r\n'
e2e_expect_only_files "$E2E_WORK" dos.txt
