# Find and replace with a person's keys: Ctrl+F, a find text, Enter twice (Find next is the
# default button), Esc; then Ctrl+R, the find and the replace text, Tab to Replace all, Space;
# Ctrl+S. The find dialog opens at the screen's top-left corner. Replace all starts at the selection that Find left (the second match): the first match
# stays; case is ignored, and whole words are not asked for. The bytes on disk are exactly the
# expected ones.
source "$(dirname "$0")/lib.sh" "$@"

doc="$E2E_WORK/notes.txt"
# "cat Cat\r\n<shalom> cat\r\nCAT cats" in Windows-1255.
printf 'cat Cat\r\n\xf9\xec\xe5\xed cat\r\nCAT cats' >"$doc"

e2e_start "$doc"
e2e_wait_window "$doc"
e2e_focus

e2e_key ctrl+f
e2e_wait_window "חיפוש"
position=$(xdotool getwindowgeometry "$E2E_WIN" | sed -n 's/^ *Position: \([0-9-]*,[0-9-]*\).*/\1/p')
[ "$position" = 0,0 ] || e2e_fail "the find dialog opened at $position, not at the top-left corner"
e2e_focus
e2e_type 'cat'
e2e_key Return Return Escape

e2e_wait_window "$doc"
e2e_focus
e2e_key ctrl+r
e2e_wait_window "החלפה"
e2e_focus
e2e_type 'CAT'
e2e_key Tab
e2e_type 'dog'
e2e_key Tab Tab Tab Tab Tab space Escape

e2e_wait_window "$doc"
e2e_focus
e2e_key ctrl+s ctrl+q
e2e_wait_exit 0

e2e_expect_bytes "$doc" 'cat dog\r\n\xf9\xec\xe5\xed dog\r\ndog dogs'
