# A hand-written settings file beside the program places and sizes the window and fills the
# recent-files list (Ctrl+1 opens its first file); with saving on exit set, Ctrl+Q writes the
# file back with the same place and size (no drift by the window frame), keeping its comment
# line and its other section. Run twice: without a window manager, and under openbox.
source "$(dirname "$0")/lib.sh" "$@"
command -v xwininfo >/dev/null || e2e_fail "xwininfo is not installed"

ini="$E2E_DIR/bin/kulmo.INI"
first="$E2E_WORK/first.txt"
second="$E2E_WORK/second.txt"
printf 'one\r\n' >"$first"
printf 'two\r\n' >"$second"

run_case() {
  local label=$1 actual waited=0
  printf '; hand-written settings\r\n[Other]\r\nKeep=me\r\n[KULMO]\r\nViewFullScreen=0\r\n' >"$ini"
  printf 'ViewLeft=120\r\nViewTop=90\r\nViewWidth=640\r\nViewHeight=420\r\nAutoWidth=0\r\n' >>"$ini"
  printf 'SaveOnExit=1\r\nLastFile1=%s\r\nLastFile2=%s\r\n' "$first" "$second" >>"$ini"

  e2e_start
  e2e_wait_window Kulmo
  until [ "$(e2e_outer_geometry)" = "120 90 640 420" ]; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
      e2e_fail "$label: the window's outer geometry is $(e2e_outer_geometry), expected 120 90 640 420"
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

e2e_start_openbox
run_case "under openbox"
