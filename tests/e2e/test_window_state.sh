# The window states the command line asks for, under a window manager (openbox): /MAX fills the
# screen, /MIN leaves the window iconified, both together iconify it and restoring it shows it
# filling the screen. Without them the window starts at its usual size, not iconified.
source "$(dirname "$0")/lib.sh" "$@"
e2e_start_openbox

read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# Waits for the program's main window, shown or not, and sets E2E_WIN to it. xdotool matches
# names without regard to case, and the program's hidden leader window is named "kulmo".
find_window() {
  local waited=0 id
  while :; do
    for id in $(xdotool search --name '^Kulmo$' 2>/dev/null); do
      if [ "$(e2e_window_name "$id")" = Kulmo ]; then
        E2E_WIN=$id
        return 0
      fi
    done
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
      e2e_fail "no window titled Kulmo within ${E2E_TIMEOUT} s"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# The state the window manager gives the window: Normal, Iconic, or nothing before it manages it.
wm_state() {
  xprop -id "$E2E_WIN" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'
}

# What the screen shows of the window: "not managed", "iconified", "fills the screen" or
# "W x H" (its outer size).
seen() {
  local x y w h
  case "$(wm_state)" in
    Iconic)
      echo iconified
      return
      ;;
    Normal) ;;
    *)
      echo "not managed"
      return
      ;;
  esac
  read -r x y w h < <(e2e_outer_geometry)
  if [ "$x $y $w $h" = "0 0 $screen_w $screen_h" ]; then
    echo "fills the screen"
  else
    echo "$w x $h"
  fi
}

# Waits until the window shows what the pattern matches.
expect_seen() {
  local label=$1 pattern=$2 now waited=0
  while :; do
    now=$(seen)
    # shellcheck disable=SC2053  # the pattern is a glob
    if [[ $now == $pattern ]]; then
      echo "seen: $label: $now"
      return 0
    fi
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] ||
      e2e_fail "$label: the window is seen as \"$now\", expected \"$pattern\""
    sleep 0.1
    waited=$((waited + 1))
  done
}

# The window is shown again as a person does it from the task bar.
restore() {
  xdotool windowactivate "$E2E_WIN" 2>/dev/null || true
}

quit() {
  e2e_focus
  e2e_key ctrl+q
  e2e_wait_exit 0
}

# run_case EXPECTED RESTORED [ARGUMENT...]: started with the arguments, the window is seen as
# EXPECTED; when that is iconified, restored it is seen as RESTORED.
run_case() {
  local expected=$1 restored=$2 label
  shift 2
  label=${*:-no option}
  e2e_start "$@"
  find_window
  expect_seen "$label" "$expected"
  if [ "$expected" = iconified ]; then
    restore
    expect_seen "$label, restored" "$restored"
  fi
  quit
}

usual="[0-9]* x [0-9]*"
run_case "$usual" ""
run_case "fills the screen" "" /MAX
run_case iconified "$usual" /MIN
run_case iconified "fills the screen" /MAX /MIN
