# Sourced by the scripts that need a private X server (tests/support/run_under_xvfb.sh, the
# end-to-end tests' lib.sh).
#
#   xvfb_start LOG SECONDS LIFETIME
#
# starts Xvfb on the first free display (no window manager, one 1280x1024x24 screen), its output
# in LOG, waits at most SECONDS for it to accept connections and exports DISPLAY. `timeout` ends
# the server after LIFETIME seconds, so it cannot outlive a run that was killed from outside.
# XVFB_PID is the server's process. On failure it returns 1 with the reason in XVFB_ERROR.
# xvfb_stop ends the server and waits for it.

XVFB_PID=
XVFB_ERROR=

xvfb_start() {
  local log=$1 seconds=$2 lifetime=$3 fd number="" waited=0
  # Xvfb writes its display number to the descriptor once it accepts connections.
  exec {fd}>"$log.display"
  timeout -k 5 "$lifetime" Xvfb -displayfd "$fd" -noreset -nolisten tcp -screen 0 1280x1024x24 \
    >"$log" 2>&1 &
  XVFB_PID=$!
  exec {fd}>&-
  while [ "$waited" -lt $((seconds * 10)) ]; do
    number=$(head -n 1 "$log.display" 2>/dev/null || true)
    case "$number" in
      [0-9]*) break ;;
    esac
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      XVFB_ERROR="Xvfb ended before it accepted connections"
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  rm -f "$log.display"
  case "$number" in
    [0-9]*) ;;
    *)
      XVFB_ERROR="Xvfb did not report a display within ${seconds} s"
      return 1
      ;;
  esac
  export DISPLAY=":$number"
}

xvfb_stop() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}
