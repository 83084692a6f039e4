# A file with LF-only line ends, named on the command line, typed into, saved with Ctrl+S and
# closed with Ctrl+Q: the typed text lands at the top, the file is written with CR LF
# (an empty line stays a line; nothing is added after the last one) and nothing else is left in
# its folder.
# The window's caption is the path exactly as given; the name holds a blank, Hebrew letters
# and "[*]", which the toolkit would otherwise take for its modified mark.
source "$(dirname "$0")/lib.sh" "$@"

doc="$E2E_WORK/מסמך [*] one.txt"
printf 'one\n\ntwo\nthree' >"$doc"

e2e_start "$doc"
e2e_wait_window "$doc"

e2e_focus
e2e_type 'Hi, there! '
e2e_key ctrl+s ctrl+q
e2e_wait_exit 0

e2e_expect_bytes "$doc" 'Hi, there! one\r\n\r\ntwo\r\nthree'
e2e_expect_only_files "$E2E_WORK" "$(basename "$doc")"
