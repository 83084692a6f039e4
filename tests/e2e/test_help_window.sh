# F1 maps the help window beside the main window; Esc in it unmaps it again (the main window
# stays); F1 brings it back. Ctrl+Q in the main window ends the program with the help window
# open.
source "$(dirname "$0")/lib.sh" "$@"

help_title='Kulmo - קרא אותי'

# Waits until no visible window is titled `title`.
wait_unmapped() {
  local waited=0
  while xdotool search --onlyvisible --name "$(e2e_regex_quote "$1")" >/dev/null 2>&1; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "window \"$1\" is still visible ${E2E_TIMEOUT} s later"
    sleep 0.1
    waited=$((waited + 1))
  done
}

e2e_start
e2e_wait_window Kulmo
main=$E2E_WIN
# Started hidden.
sleep 0.5
! xdotool search --onlyvisible --name "$(e2e_regex_quote "$help_title")" >/dev/null 2>&1 ||
  e2e_fail "the help window is visible before F1"

for round in 1 2; do
  e2e_focus "$main"
  e2e_key F1
  e2e_wait_window "$help_title"
  help=$E2E_WIN
  [ "$help" != "$main" ] || e2e_fail "F1 showed no window of its own"
  e2e_focus "$help"
  e2e_key Escape
  wait_unmapped "$help_title"
  xdotool search --onlyvisible --name '^Kulmo$' >/dev/null || e2e_fail "round $round: the main window went away"
done

e2e_focus "$main"
e2e_key F1
e2e_wait_window "$help_title"
e2e_focus "$main"
e2e_key ctrl+q
e2e_wait_exit 0
