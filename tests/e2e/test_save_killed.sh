# A save killed while it writes: the document's file holds the old text or the new one, byte for
# byte, never a part of either, and nothing else is left in its folder.
source "$(dirname "$0")/lib.sh" "$@"

doc="$E2E_WORK/big.txt"
awk 'BEGIN { for (i = 0; i < 1500000; i++) printf "a line of the document\r\n" }' >"$doc"  # 36 MB
cp "$doc" "$E2E_DIR/old"
{ printf 'X'; cat "$doc"; } >"$E2E_DIR/new"

e2e_start "$doc"
e2e_wait_window "$doc"
e2e_focus
e2e_type 'X'
# The key goes in the background: the watch below starts at once, since the save may be done
# before xdotool returns.
e2e_key ctrl+s &

# The moment the program holds a file of the folder open for writing that has no name yet (or
# a temporary one), it is killed.
writing() {
  [ -n "$(find "/proc/$E2E_APP_PID/fd" -lname "$E2E_WORK/*" ! -lname "$doc" -print -quit 2>/dev/null)" ]
}
waited=0
until writing; do
  e2e_running || e2e_fail "the program ended before it saved"
  [ "$waited" -lt $((E2E_TIMEOUT * 1000)) ] || e2e_fail "the save never started writing"
  waited=$((waited + 1))
done
kill -KILL "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null || true
E2E_APP_PID=

cmp -s "$doc" "$E2E_DIR/old" || cmp -s "$doc" "$E2E_DIR/new" ||
  e2e_fail "the killed save left $(stat -c %s "$doc") bytes that are neither the old text nor the new"
e2e_expect_only_files "$E2E_WORK" big.txt
