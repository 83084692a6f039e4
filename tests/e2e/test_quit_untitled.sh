# Started without arguments the window is titled "Kulmo". Ctrl+Q closes it without a question,
# even after typing (asking to save is off unless the settings turn it on), and writes no file.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start
e2e_wait_window Kulmo

e2e_focus
e2e_type 'typed'
e2e_key ctrl+q
e2e_wait_exit 0

e2e_expect_only_files "$E2E_WORK"
