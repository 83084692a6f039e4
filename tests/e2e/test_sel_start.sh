# /SEL:start_length with a file: the program starts with those characters selected, so the
# first key a person types replaces them. Ctrl+S then writes the edited text.
source "$(dirname "$0")/lib.sh" "$@"

doc="$E2E_WORK/sel.txt"
printf 'one two three\r\nfour\r\n' >"$doc"

e2e_start /sel:4_3 "$doc"
e2e_wait_window "$doc"
e2e_focus
e2e_type 'X'
e2e_key ctrl+s
e2e_key ctrl+q
e2e_wait_exit 0

e2e_expect_bytes "$doc" 'one X three\r\nfour\r\n'
