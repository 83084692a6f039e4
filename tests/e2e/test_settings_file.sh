# A hand-written settings file beside the program places and sizes the window and fills the
# recent-files list (Ctrl+1 opens its first file); with saving on exit set, Ctrl+Q writes the
# file back with the same place and size (no drift by the window frame), keeping its comment
# line and its other section. Run twice: without a window manager, and under openbox.
source "$(dirname "$0")/lib.sh" "$@"
command -v xwininfo >/dev/null || e2e_fail "xwininfo is not installed"
command -v openbox >/dev/null || e2e_fail "openbox is not installed"

ini="$E2E_DIR/bin/kulmo.INI"
first="$E2E_WORK/first.txt"
second="$E2E_WORK/second.txt"
printf 'one\r\n' >"$first"
printf 'two\r\n' >"$second"

# "X Y W H" of the window's outer frame: the client's place and size widened by the frame
# extents that a window manager announces.
outer_geometry() {
  local info x y w h l=0 r=0 t=0 b=0 extents
  info=$(xwininfo -id "$E2E_WIN")
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  h=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
  extents=$(xprop -id "$E2E_WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  [ -n "$extents" ] && read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

run_case() {
  local label=$1 actual waited=0
  printf '; hand-written settings\r\n[Other]\r\nKeep=me\r\n[KULMO]\r\nViewFullScreen=0\r\n' >"$ini"
  printf 'ViewLeft=120\r\nViewTop=90\r\nViewWidth=640\r\nViewHeight=420\r\nAutoWidth=0\r\n' >>"$ini"
  printf 'SaveOnExit=1\r\nLastFile1=%s\r\nLastFile2=%s\r\n' "$first" "$second" >>"$ini"

  e2e_start
  e2e_wait_window Kulmo
  until [ "$(outer_geometry)" = "120 90 640 420" ]; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
      e2e_fail "$label: the window's outer geometry is $(outer_geometry), expected 120 90 640 420"
    sleep 0.1
    waited=$((waited + 1))
  done

  e2e_focus
  e2e_key ctrl+1
  e2e_wait_window "$first"
  e2e_key ctrl+q
  e2e_wait_exit 0

  for line in '; hand-written settings' '[Other]' 'Keep=me' 'ViewLeft=120' 'ViewTop=90' \
    'ViewWidth=640' 'ViewHeight=420' "LastFile1=$first" "LastFile2=$second"; do
    grep -qxF -- "$line"$'\r' "$ini" || e2e_fail "$label: the settings file lost \"$line\": $(cat -A "$ini")"
  done
  [ "$(head -n 1 "$ini")" = $'; hand-written settings\r' ] || e2e_fail "$label: the comment line moved"
}

run_case "without a window manager"

# openbox ends with the X server.
openbox --sm-disable >"$E2E_DIR/wm.log" 2>&1 &
timeout "$E2E_TIMEOUT" bash -c 'until xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window; do sleep 0.1; done' ||
  e2e_fail "openbox did not start within ${E2E_TIMEOUT} s"
run_case "under openbox"
