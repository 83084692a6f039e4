# The window states the command line asks for, under a window manager (openbox): /MAX fills the
# screen, /MIN leaves the window iconified, both together iconify it and restoring it shows it
# filling the screen. Without them the window starts at its usual size, not iconified.
source "$(dirname "$0")/lib.sh" "$@"
e2e_start_openbox

read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# Runs the command until it succeeds; false when E2E_TIMEOUT seconds pass first.
within_timeout() {
  local waited=0
  until "$@"; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}

# The windows titled exactly Kulmo, shown or not (xdotool matches names without regard to case,
# and the program's hidden leader window is named "kulmo").
kulmo_windows() {
  local id
  for id in $(xdotool search --name '^Kulmo$' 2>/dev/null); do
    [ "$(e2e_window_name "$id")" != Kulmo ] || echo "$id"
  done
}

# The state the window manager gives a window: Normal, Iconic, or nothing before it manages it.
wm_state() {
  xprop -id "${1:-$E2E_WIN}" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'
}

# Sets E2E_WIN to the program's main window once the window manager manages it.
main_window() {
  local id
  for id in $(kulmo_windows); do
    if [ -n "$(wm_state "$id")" ]; then
      E2E_WIN=$id
      return 0
    fi
  done
  return 1
}

# What the screen shows of the window: "iconified", "fills the screen" or "W x H" (its outer
# size).
seen() {
  local x y w h
  if [ "$(wm_state)" = Iconic ]; then
    echo iconified
    return
  fi
  read -r x y w h < <(e2e_outer_geometry)
  if [ "$x $y $w $h" = "0 0 $screen_w $screen_h" ]; then
    echo "fills the screen"
  else
    echo "$w x $h"
  fi
}

# True when what the window shows (then in SEEN) matches the pattern.
seen_as() {
  SEEN=$(seen)
  # shellcheck disable=SC2053  # the pattern is a glob
  [[ $SEEN == $1 ]]
}

# Waits until the window shows what the pattern matches.
expect_seen() {
  local label=$1 pattern=$2
  within_timeout seen_as "$pattern" ||
    e2e_fail "$label: the window is seen as \"$SEEN\", expected \"$pattern\""
  echo "seen: $label: $SEEN"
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
  within_timeout main_window ||
    e2e_fail "$label: no window titled Kulmo that the window manager manages within" \
      "${E2E_TIMEOUT} s; windows titled Kulmo: $(kulmo_windows | tr '\n' ' ')"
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
