# Started without arguments the window is titled "Kulmo". Ctrl+Q closes it without a question,
# even after typing (asking to save is off unless the settings turn it on), and writes no file
# but the one that keeps what was typed: a recovery file that only its owner may read.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start
e2e_wait_window Kulmo

e2e_focus
e2e_type 'typed'
e2e_key ctrl+q
e2e_wait_exit 0

e2e_expect_only_files "$E2E_WORK"
recovery="$XDG_STATE_HOME/kulmo"
kept=("$recovery"/*_untitled.txt)
[ "${#kept[@]}" = 1 ] && [ -f "${kept[0]}" ] || e2e_fail "no one recovery file in $recovery"
e2e_expect_bytes "${kept[0]}" 'typed'
[ "$(stat -c %a "$recovery" "${kept[0]}" | tr '\n' ' ')" = "700 600 " ] ||
  e2e_fail "the recovery folder and file are not the owner's alone: $(stat -c '%a %n' "$recovery" "${kept[0]}")"
