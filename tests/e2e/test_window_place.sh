# The window's place and size under a window manager (openbox), read from the X server:
# - a settings file's place comes first and the automatic width after it: a long line from the
#   command line widens a window placed by the settings file, to the width that opening the same
#   file later (Ctrl+1) gives, whatever width the file stored;
# - a file wider than the screen from the command line makes the window exactly screen-wide;
# - a settings file without the view keys leaves the window where and as large as the window
#   manager makes it, and one with only ViewWidth changes the width alone.
source "$(dirname "$0")/lib.sh" "$@"
e2e_start_openbox

ini="$E2E_DIR/bin/kulmo.INI"
read -r screen_w _ < <(xdotool getdisplaygeometry)

long="$E2E_WORK/long.txt"
{
  printf 'x%.0s' $(seq 1 83)
  printf '\r\nshort\r\n'
} >"$long"
wide="$E2E_WORK/wide.txt"
{
  printf 'w%.0s' $(seq 1 400)
  printf '\r\n'
} >"$wide"

# The outer geometry "X Y W H" once it has stopped changing (five equal readings in a row).
settled() {
  local last="" now same=0 waited=0
  while [ "$same" -lt 5 ]; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "the window's geometry did not settle: $now"
    sleep 0.1
    waited=$((waited + 1))
    now=$(e2e_outer_geometry)
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
  done
  echo "$now"
}

# run TITLE [ARGUMENT...]: starts the program, waits for the window titled TITLE and sets GEOMETRY
# to where it settles.
run() {
  local title=$1
  shift
  e2e_start "$@"
  e2e_wait_window "$title"
  GEOMETRY=$(settled)
}

quit() {
  e2e_focus
  e2e_key ctrl+q
  e2e_wait_exit 0
}

place() {
  printf '[KULMO]\r\nViewFullScreen=0\r\nViewLeft=100\r\nViewTop=80\r\nViewWidth=%s\r\n' "$1" >"$ini"
  printf 'ViewHeight=300\r\nLastFile1=%s\r\n' "$long" >>"$ini"
}

# Opened after the window is up: the width the settings' place and the line give.
place 600
run Kulmo
e2e_focus
e2e_key ctrl+1
e2e_wait_window "$long"
reference=$(settled)
quit
read -r x y w h <<<"$reference"
[ "$x $y $h" = "100 80 300" ] && [ "$w" -gt 600 ] ||
  e2e_fail "opened with Ctrl+1 the window is at $reference, expected 100 80 (wider than 600) 300"

for stored in 520 600; do
  place "$stored"
  run "$long" "$long"
  [ "$GEOMETRY" = "$reference" ] ||
    e2e_fail "ViewWidth=$stored, the file from the command line: the window is at $GEOMETRY," \
      "expected $reference as Ctrl+1 gives"
  quit
done

rm -f "$ini"
run "$wide" "$wide"
read -r x y w h <<<"$GEOMETRY"
[ "$x $w" = "0 $screen_w" ] ||
  e2e_fail "a line wider than the screen: the window is at $GEOMETRY, expected left 0 and width $screen_w"
quit

# Without the view keys.
run Kulmo
usual=$GEOMETRY
quit
read -r ux uy uw uh <<<"$usual"
printf '[KULMO]\r\nTopMargin=5\r\nBotMargin=5\r\nLineMargin=5\r\n' >"$ini"
run Kulmo
[ "$GEOMETRY" = "$usual" ] ||
  e2e_fail "only print margins: the window is at $GEOMETRY, expected $usual as without a settings file"
quit
printf '[KULMO]\r\nViewWidth=600\r\n' >"$ini"
run Kulmo
read -r x y w h <<<"$GEOMETRY"
# A lone new window is centred by openbox.
[ "$y $w $h" = "$uy 600 $uh" ] && [ $((2 * x + w)) -ge $((2 * ux + uw - 2)) ] &&
  [ $((2 * x + w)) -le $((2 * ux + uw + 2)) ] ||
  e2e_fail "only ViewWidth=600: the window is at $GEOMETRY, expected 600 wide, centred like $usual"
quit
