# A program with no settings file beside it keeps its settings in the user's configuration
# folder, even when it may write its own folder (a PREFIX=~/.local install, or root): a settings
# file there places the window, and Ctrl+Q with saving on exit set writes it back there, nothing
# beside the program.
source "$(dirname "$0")/lib.sh" "$@"
command -v xwininfo >/dev/null || e2e_fail "xwininfo is not installed"

bin=$(dirname "$E2E_KULMO")
[ -w "$bin" ] || e2e_fail "$bin should be writable for this test"

ini="$XDG_CONFIG_HOME/kulmo/kulmo.INI"
mkdir -p "$(dirname "$ini")"
printf '[KULMO]\r\nViewLeft=70\r\nViewTop=60\r\nViewWidth=560\r\nViewHeight=300\r\nSaveOnExit=1\r\n' >"$ini"

e2e_start
e2e_wait_window Kulmo
geometry=$(xwininfo -id "$E2E_WIN" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
  /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')
[ "$geometry" = "70 60 560 300" ] || e2e_fail "the window is at $geometry, expected 70 60 560 300"

# The settings file and its folder are made again where they were read.
rm -r "$(dirname "$ini")"
e2e_focus
e2e_key ctrl+q
e2e_wait_exit 0
grep -qxF $'ViewLeft=70\r' "$ini" || e2e_fail "the settings were not written to $ini"
e2e_expect_only_files "$bin" "$(basename "$E2E_KULMO")"
