# An installed program, whose folder it may not write, keeps its settings in the user's
# configuration folder: a settings file there places the window, and Ctrl+Q with saving on exit
# set writes it back there, nothing beside the program.
source "$(dirname "$0")/lib.sh" "$@"
command -v xwininfo >/dev/null || e2e_fail "xwininfo is not installed"

bin=$(dirname "$E2E_KULMO")
chmod 555 "$bin"
if [ "$(id -u)" = 0 ]; then
  # Root writes any folder that is not immutable.
  chattr +i "$bin" 2>/dev/null || { echo "SKIP: cannot make $bin unwritable for root"; exit 0; }
  trap 'status=$?; chattr -i "$bin"; chmod 755 "$bin"; (exit $status); e2e_cleanup' EXIT
else
  trap 'status=$?; chmod 755 "$bin"; (exit $status); e2e_cleanup' EXIT
fi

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
