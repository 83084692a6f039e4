# A save killed while it writes: the document's file holds the old text or the new one, byte for
# byte, never a part of either, and nothing else is left in its folder.
source "$(dirname "$0")/lib.sh" "$@"

doc="$E2E_WORK/big.txt"
awk 'BEGIN { for (i = 0; i < 1500000; i++) printf "a line of the document\r\n" }' >"$doc"  # 36 MB

e2e_start "$doc"
e2e_wait_window "$doc"
e2e_focus

# The program holds a file of the folder open that is not the document: the new text, with no
# name yet or a temporary one. (The replaced document, still open while it is let go, is not.)
writing() {
  [ -n "$(find "/proc/$E2E_APP_PID/fd" -lname "$E2E_WORK/*" ! -lname "$doc" \
    ! -lname "$doc (deleted)" -print -quit 2>/dev/null)" ]
}

# A save can end before the watch sees it write: then one more letter and another save, until
# one is caught writing. Each letter goes before the text, so each save's text is known.
caught=
for attempt in 1 2 3 4 5 6 7 8; do
  cp "$doc" "$E2E_DIR/old"
  { printf 'X'; cat "$doc"; } >"$E2E_DIR/new"
  before=$(stat -c %i "$doc")
  e2e_type 'X'
  # The key goes in the background: the watch below starts at once.
  e2e_key ctrl+s &
  keys=$!
  deadline=$((SECONDS + E2E_TIMEOUT))
  until writing; do
    e2e_running || e2e_fail "the program ended before it saved"
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the save neither wrote nor ended in ${E2E_TIMEOUT} s"
    if [ "$(stat -c %i "$doc")" != "$before" ] && cmp -s "$doc" "$E2E_DIR/new"; then
      break  # saved before the watch saw it
    fi
  done
  if writing; then
    kill -KILL "$E2E_APP_PID"
    caught=1
  fi
  wait "$keys" 2>/dev/null || true
  [ -z "$caught" ] || break
done
[ -n "$caught" ] || e2e_fail "no save was seen writing in $attempt attempts"
wait "$E2E_APP_PID" 2>/dev/null || true
E2E_APP_PID=

cmp -s "$doc" "$E2E_DIR/old" || cmp -s "$doc" "$E2E_DIR/new" ||
  e2e_fail "the killed save left $(stat -c %s "$doc") bytes that are neither the old text nor the new"
e2e_expect_only_files "$E2E_WORK" big.txt
