# A UTF-8 Hebrew file with LF line breaks, named on the command line: it opens without the DOS
# conversion question, a word typed at its end is saved with Ctrl+S, and Ctrl+Q ends the
# program. The file is then its original UTF-8 bytes followed by the word, with LF breaks, and
# nothing else is left in its folder.
source "$(dirname "$0")/lib.sh" "$@"

# שלום / עולם, each line ended by LF.
doc="$E2E_WORK/hebrew.txt"
printf '\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\n\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d\n' >"$doc"

e2e_start "$doc"
e2e_wait_window "$doc"

e2e_focus
e2e_key ctrl+End
e2e_type 'word'
e2e_key ctrl+s ctrl+q
e2e_wait_exit 0

e2e_expect_bytes "$doc" '\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\n\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d\nword'
e2e_expect_only_files "$E2E_WORK" hebrew.txt
