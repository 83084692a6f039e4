# Screenshot checks for end-to-end tests: `source lib_screen.sh` after lib.sh.
#
# screen_expect takes screenshots of the whole screen (ImageMagick's `import`, as PPM) until a
# check on the measured text of a window passes, within E2E_TIMEOUT seconds; tools/screen_ink.py
# does the measuring. On failure the test's screenshots are copied to a folder that outlives the
# test and the message names the last one.

for tool in import python3; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
done

SCREEN_TOOL="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/tools/screen_ink.py"
SCREEN_DIR="$E2E_DIR/screens"
mkdir -p "$SCREEN_DIR"
SCREEN_COUNT=0
SCREEN_SHOT=
SCREEN_WHY=

screen_reset() {
  VIEW_L='' VIEW_T='' VIEW_R='' VIEW_B='' INK_L='' INK_T='' INK_R='' INK_B='' BAND_COUNT=0
  BAND_T=() BAND_B=() BAND_L=() BAND_R=() BAND_UL=() BAND_UR=()
}
screen_reset

# "X,Y,W,H" of a window on the screen.
screen_geometry() {
  # shellcheck disable=SC2034  # WINDOW and SCREEN come with the others
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  printf '%s,%s,%s,%s\n' "$X" "$Y" "$WIDTH" "$HEIGHT"
}

# True when the window is mapped and all its ancestors are (xdotool's "visible").
screen_viewable() {
  local name
  name=$(xdotool getwindowname "$1" 2>/dev/null) || return 1
  xdotool search --onlyvisible --name "$(e2e_regex_quote "$name")" 2>/dev/null | grep -qx "$1"
}

# Fails the test, keeping its screenshots.
screen_fail() {
  local keep
  keep=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-e2e-screens.XXXXXX")
  cp -pR "$SCREEN_DIR"/. "$keep"/ 2>/dev/null || true
  e2e_fail "$*; screenshot: $keep/$(basename "${SCREEN_SHOT:-none}")" \
    "(all of this test's screenshots are in $keep)"
}

# screen_measure NAME WIN [COVER_WIN...]: one screenshot (SCREEN_DIR/NAME.ppm), measured in WIN
# with the covering windows that are mapped left out. Sets SCREEN_SHOT and, in WIN's coordinates:
# VIEW_L VIEW_T VIEW_R VIEW_B, the white text area (VIEW_L empty when there is none); INK_L INK_T
# INK_R INK_B, the ink in it (empty when there is none); for each band of ink rows (a drawn line)
# from the top, BAND_T BAND_B BAND_L BAND_R and BAND_UL BAND_UR (the ink's extent in the band's
# upper half), arrays of BAND_COUNT entries.
screen_measure() {
  local name=$1 win=$2 cover args=() out kind a b c d e f
  shift 2
  SCREEN_SHOT="$SCREEN_DIR/$name.ppm"
  import -silent -window root -depth 8 "$SCREEN_SHOT" 2>>"$SCREEN_DIR/import.log" ||
    screen_fail "import could not take a screenshot: $(tail -n 3 "$SCREEN_DIR/import.log")"
  args=("$(screen_geometry "$win")")
  for cover in "$@"; do
    if screen_viewable "$cover"; then args+=("$(screen_geometry "$cover")"); fi
  done
  out=$(python3 "$SCREEN_TOOL" "$SCREEN_SHOT" "${args[@]}" 2>&1) || screen_fail "measuring failed: $out"
  screen_reset
  while read -r kind a b c d e f; do
    case "$kind" in
      view) [ "$a" = none ] || { VIEW_L=$a VIEW_T=$b VIEW_R=$c VIEW_B=$d; } ;;
      ink) [ "$a" = none ] || { INK_L=$a INK_T=$b INK_R=$c INK_B=$d; } ;;
      band)
        BAND_T+=("$a") BAND_B+=("$b") BAND_L+=("$c") BAND_R+=("$d") BAND_UL+=("$e") BAND_UR+=("$f")
        BAND_COUNT=$((BAND_COUNT + 1))
        ;;
    esac
  done <<<"$out"
}

# The last measurement in words, for failure messages.
screen_describe() {
  local i text
  if [ -z "$VIEW_L" ]; then
    printf 'no text area'
    return
  fi
  text="text area x ${VIEW_L}..${VIEW_R}, y ${VIEW_T}..${VIEW_B}"
  if [ -z "$INK_L" ]; then
    text="$text, no ink"
  else
    text="$text, ink x ${INK_L}..${INK_R}, y ${INK_T}..${INK_B}, $BAND_COUNT line(s):"
    for ((i = 0; i < BAND_COUNT; i++)); do
      text="$text [y ${BAND_T[i]}..${BAND_B[i]} x ${BAND_L[i]}..${BAND_R[i]}"
      text="$text upper x ${BAND_UL[i]}..${BAND_UR[i]}]"
    done
  fi
  printf '%s' "$text"
}

# screen_expect WHAT CHECK WIN [COVER_WIN...]: measures until the function CHECK returns 0.
# CHECK reads the variables screen_measure sets; when it returns non-zero it may say why in
# SCREEN_WHY. Fails with WHAT, the reason and the screenshot after E2E_TIMEOUT seconds.
screen_expect() {
  local what=$1 check=$2 deadline=$((SECONDS + E2E_TIMEOUT)) slug
  shift 2
  SCREEN_COUNT=$((SCREEN_COUNT + 1))
  # One file a step: each attempt replaces the last.
  slug=$(printf '%02d-%s' "$SCREEN_COUNT" "$what" | tr -c 'A-Za-z0-9' '-' | tr -s '-' | cut -c1-40)
  while :; do
    SCREEN_WHY=
    screen_measure "$slug" "$@"
    if [ -z "$VIEW_L" ]; then
      SCREEN_WHY="no text area to be seen in the window"
    elif "$check"; then
      echo "seen: $what: $(screen_describe)"
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] ||
      screen_fail "not seen within ${E2E_TIMEOUT} s: $what${SCREEN_WHY:+ ($SCREEN_WHY)}; $(screen_describe)"
    sleep 0.2
  done
}

# ---------------------------------------------------------------------------------------------
# Checks for screen_expect

# Records why a check did not pass, and fails.
screen_not() {
  SCREEN_WHY=$*
  return 1
}

# Text is drawn against the right edge of the text area and ends far from its left edge. The
# document margin and the caret take a few pixels at the edge.
screen_flush_right() {
  [ -n "$INK_L" ] || screen_not "no text drawn" || return
  [ $((VIEW_R - INK_R)) -le 8 ] ||
    screen_not "the text ends $((VIEW_R - INK_R)) px left of the right edge" || return
  [ $((INK_L - VIEW_L)) -ge $(((VIEW_R - VIEW_L) / 2)) ] ||
    screen_not "the text reaches to $((INK_L - VIEW_L)) px from the left edge"
}

# The mirror image of screen_flush_right.
screen_flush_left() {
  [ -n "$INK_L" ] || screen_not "no text drawn" || return
  [ $((INK_L - VIEW_L)) -le 8 ] ||
    screen_not "the text begins $((INK_L - VIEW_L)) px right of the left edge" || return
  [ $((VIEW_R - INK_R)) -ge $(((VIEW_R - VIEW_L) / 2)) ] ||
    screen_not "the text reaches to $((VIEW_R - INK_R)) px from the right edge"
}

# In the last drawn line, a full stop stands left (screen_stop_left) or right (screen_stop_right)
# of the letters: on that side the band's ink reaches beyond the ink of its upper half, by a few
# pixels more than on the other side (where a letter's foot may stick out by a pixel or two).
screen_stop_side() {
  local i=$((BAND_COUNT - 1)) left right
  STOP_SIDE=none
  [ "$i" -ge 0 ] || screen_not "no text drawn" || return
  left=$((BAND_UL[i] - BAND_L[i])) right=$((BAND_R[i] - BAND_UR[i]))
  if [ $((left - right)) -ge 3 ]; then
    STOP_SIDE=left
  elif [ $((right - left)) -ge 3 ]; then
    STOP_SIDE=right
  fi
}

screen_stop_left() {
  screen_stop_side || return
  [ "$STOP_SIDE" = left ] ||
    screen_not "the last line's full stop is not left of its letters (found: $STOP_SIDE)"
}

screen_stop_right() {
  screen_stop_side || return
  [ "$STOP_SIDE" = right ] ||
    screen_not "the last line's full stop is not right of its letters (found: $STOP_SIDE)"
}

# As many drawn lines as the document has.
screen_lines() {
  [ "$BAND_COUNT" -eq "$1" ] || screen_not "expected $1 drawn lines, saw $BAND_COUNT"
}
