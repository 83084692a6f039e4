# A document whose longest line is wider than the window widens the window on open (its width
# read from the X server), and a second window started on a narrow document keeps its width.
source "$(dirname "$0")/lib.sh" "$@"
command -v xwininfo >/dev/null || e2e_fail "xwininfo is not installed"

width_of() {
  xwininfo -id "$1" | awk '/^ *Width:/ { print $2 }'
}

narrow="$E2E_WORK/narrow.txt"
printf 'short\r\nlines\r\n' >"$narrow"
e2e_start "$narrow"
e2e_wait_window "$narrow"
base=$(width_of "$E2E_WIN")
e2e_focus
e2e_key ctrl+q
e2e_wait_exit 0

wide="$E2E_WORK/wide.txt"
{
  printf 'short line\r\n'
  printf 'x%.0s' $(seq 1 130)
  printf '\r\nlast\r\n'
} >"$wide"
e2e_start "$wide"
e2e_wait_window "$wide"
# The width may reach the X server a moment after the window shows.
for _ in $(seq 1 50); do
  [ "$(width_of "$E2E_WIN")" -gt $((base + 300)) ] && break
  sleep 0.1
done
now=$(width_of "$E2E_WIN")
[ "$now" -gt $((base + 300)) ] || e2e_fail "the window is $now pixels wide, $base before: not widened"
[ "$now" -lt 1280 ] || e2e_fail "the window is $now pixels wide: as wide as the screen"
e2e_focus
e2e_key ctrl+q
e2e_wait_exit 0
