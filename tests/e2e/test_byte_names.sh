# A file name that is not valid UTF-8 (the bytes E9 F8 of Windows-1255) given on the command line
# opens that file, shows the name with the replacement character, and Ctrl+S writes that same
# file. With saving on exit set, the settings file keeps the name's bytes as they are; the next
# run opens the file again from its recent-files entry (Ctrl+1).
source "$(dirname "$0")/lib.sh" "$@"

ini="$E2E_DIR/bin/kulmo.INI"
printf '[KULMO]\r\nSaveOnExit=1\r\n' >"$ini"
name=$(printf 'win\xe9\xf8.txt')
printf 'one\r\n' >"$E2E_WORK/$name"
shown="win"$'\xef\xbf\xbd\xef\xbf\xbd'".txt" # each byte as U+FFFD

e2e_start "$name"
e2e_wait_window "$shown"
e2e_focus
e2e_type X
e2e_key ctrl+s
e2e_key ctrl+q
e2e_wait_exit 0
e2e_expect_bytes "$E2E_WORK/$name" 'Xone\r\n'
e2e_expect_only_files "$E2E_WORK" "$name"
grep -qF -- "LastFile1=$name"$'\r' "$ini" || e2e_fail "the settings file does not hold the name's bytes: $(cat -A "$ini")"

e2e_start
e2e_wait_window Kulmo
e2e_focus
e2e_key ctrl+1
e2e_wait_window "$shown"
e2e_type Y
e2e_key ctrl+s
e2e_key ctrl+q
e2e_wait_exit 0
e2e_expect_bytes "$E2E_WORK/$name" 'YXone\r\n'
e2e_expect_only_files "$E2E_WORK" "$name"
