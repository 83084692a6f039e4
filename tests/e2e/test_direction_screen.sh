# The direction that the language detection gives an opened document, seen on the screen: a
# Windows-1255 Hebrew document is drawn flush right and read right to left (the full stop that
# ends "אבג." stands at the left of the word), an English one flush left and read left to right.
#
# Then the reading order is switched as a person does it, with Ctrl+Shift on the real keyboard;
# the Shift key's side decides, whichever Ctrl is held: right Ctrl with left Shift in the Hebrew
# document, left Ctrl with right Shift (a keyboard without a right Ctrl) in the English one. The keys
# change the reading order only (the stop moves, the text stays where it was); the next resize
# of the window sets the alignment from the reading order. A resize without the keys keeps the
# direction.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/lib_screen.sh"

# Presses Ctrl+Shift with the Ctrl and the Shift of the given sides (L or R): Ctrl down, Shift
# down, Shift up, Ctrl up.
ctrl_shift() {
  local ctrl=$1 shift=$2
  xdotool keydown --delay 50 "Control_$ctrl" keydown --delay 50 "Shift_$shift" \
    keyup --delay 50 "Shift_$shift" keyup --delay 50 "Control_$ctrl"
}

# Resizes the window and waits until the X server reports the new size.
resize_window() {
  local win=$1 width=$2 height=$3 waited=0
  xdotool windowsize "$win" "$width" "$height"
  until [ "$(screen_geometry "$win" | cut -d, -f3,4)" = "$width,$height" ]; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
      e2e_fail "window $win is not ${width}x${height} ${E2E_TIMEOUT} s after the resize:" \
        "$(screen_geometry "$win")"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# The text area has been laid out again for a window of another width.
view_width_changed() {
  [ "$VIEW_R" != "$old_view_r" ] || screen_not "the text area has not changed its width"
}

right_to_left() { screen_lines 2 && screen_flush_right && screen_stop_left; }
left_to_right() { screen_lines 2 && screen_flush_left && screen_stop_right; }
# Read left to right, still aligned right: the keys changed the reading order only.
right_aligned_ltr() { screen_lines 2 && screen_flush_right && screen_stop_right; }
left_aligned_rtl() { screen_lines 2 && screen_flush_left && screen_stop_left; }
right_to_left_resized() { view_width_changed && right_to_left; }
left_to_right_resized() { view_width_changed && left_to_right; }

# ---------------------------------------------------------------------------------------------
# Hebrew: "שלום עולם" and "אבג."
heb="$E2E_WORK/hebrew.txt"
printf '\xf9\xec\xe5\xed \xf2\xe5\xec\xed\r\n\xe0\xe1\xe2.\r\n' >"$heb"

e2e_start "$heb"
e2e_wait_window "$heb"
win=$E2E_WIN
e2e_focus "$win"

screen_expect "the Hebrew document flush right, read right to left" right_to_left "$win"

old_view_r=$VIEW_R
resize_window "$win" 620 300
screen_expect "resized: the Hebrew document still flush right, read right to left" \
  right_to_left_resized "$win"

ctrl_shift R L
screen_expect "right Ctrl, left Shift: the Hebrew document read left to right, still aligned right" \
  right_aligned_ltr "$win"

old_view_r=$VIEW_R
resize_window "$win" 560 300
screen_expect "left Shift, resized: the Hebrew document flush left, read left to right" \
  left_to_right_resized "$win"

e2e_focus "$win"
e2e_key ctrl+q
e2e_wait_exit 0

# ---------------------------------------------------------------------------------------------
# English: "Hello world" and "abc."
eng="$E2E_WORK/english.txt"
printf 'Hello world\r\nabc.\r\n' >"$eng"

e2e_start "$eng"
e2e_wait_window "$eng"
win=$E2E_WIN
e2e_focus "$win"

screen_expect "the English document flush left, read left to right" left_to_right "$win"

ctrl_shift L R
screen_expect "left Ctrl, right Shift: the English document read right to left, still aligned left" \
  left_aligned_rtl "$win"

old_view_r=$VIEW_R
resize_window "$win" 600 300
screen_expect "right Shift, resized: the English document flush right, read right to left" \
  right_to_left_resized "$win"

e2e_focus "$win"
e2e_key ctrl+q
e2e_wait_exit 0

# Opening and switching wrote nothing.
e2e_expect_only_files "$E2E_WORK" hebrew.txt english.txt
