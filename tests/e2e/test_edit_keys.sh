# The editing keys on a real window: Ctrl+T deletes the word at the caret, Ctrl+Y the caret's
# line, F5 puts in the date and time, F6 opens the calendar panel, Enter in it puts in the date
# and Esc closes it and brings the typing back to the editor; Ctrl+S writes exactly those bytes.
source "$(dirname "$0")/lib.sh" "$@"

doc="$E2E_WORK/edit.txt"
printf 'one two\r\nsecond line\r\nthird' >"$doc"

e2e_start "$doc"
e2e_wait_window "$doc"
e2e_focus

e2e_key ctrl+t        # "one" at the caret
e2e_key Down ctrl+y   # the line "second line"
e2e_key F5
e2e_key F6
sleep 0.5
e2e_key Return
e2e_key Escape
sleep 0.3
e2e_type 'X'
e2e_key ctrl+s ctrl+q
e2e_wait_exit 0

# The C locale's short date ("22 Dec 2026") and its long time without the zone.
python3 - "$doc" <<'PY' || e2e_fail "$doc does not hold the expected bytes"
import datetime, re, sys
data = open(sys.argv[1], 'rb').read()
today = datetime.date.today()
date = f"{today.day} {today.strftime('%b')} {today.year}".encode()
shape = re.compile(rb" two\r\n " + re.escape(date) + rb"   \d\d:\d\d:\d\d  " + re.escape(date) +
                   rb" Xthird\Z")
if not shape.match(data):
    print("unexpected bytes:", data, file=sys.stderr)
    sys.exit(1)
PY
