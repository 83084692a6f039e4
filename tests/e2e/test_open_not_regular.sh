# A pipe or a device named on the command line is not read (a pipe would block the program, a
# device never end): the window comes up untitled with the message that the file cannot be
# opened, and closes as usual.
source "$(dirname "$0")/lib.sh" "$@"

mkfifo "$E2E_WORK/pipe"
for name in pipe /dev/zero; do
  e2e_start "$name"
  e2e_wait_window Kulmo
  main=$E2E_WIN
  # The message box, titled with the application title as the main window is.
  box=
  for _ in $(seq $((E2E_TIMEOUT * 10))); do
    box=$(xdotool search --onlyvisible --name '^Kulmo$' 2>/dev/null | grep -vx "$main" | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || e2e_fail "no message for $name$(e2e_describe_windows)"
  e2e_focus "$box"
  e2e_key Return
  e2e_focus "$main"
  [ "$(e2e_window_name "$main")" = Kulmo ] || e2e_fail "the window took the name $name"
  e2e_key ctrl+q
  e2e_wait_exit 0
done
