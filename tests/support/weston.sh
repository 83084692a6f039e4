# Sourced by the scripts that need a private Wayland compositor.
#
#   weston_start BACKEND LOG SECONDS LIFETIME
#
# starts Debian's weston with the back end BACKEND ("headless": no seat, no input devices; "x11":
# a window on the X server named by DISPLAY, with a seat that takes that server's keyboard and
# pointer), its output in LOG, without the user's weston.ini, on a socket of its own in
# XDG_RUNTIME_DIR (which must be set and private). It waits at most SECONDS for the socket and
# exports WAYLAND_DISPLAY (the socket's full path, so that a client with a runtime folder of its
# own finds it) and QT_QPA_PLATFORM=wayland. `timeout` ends the compositor after
# LIFETIME seconds, so it cannot outlive a run that was killed from outside. WESTON_PID is the
# compositor's process. On failure it returns 1 with the reason in WESTON_ERROR.
# weston_stop ends the compositor and waits for it.

WESTON_PID=
WESTON_ERROR=

weston_start() {
  local backend=$1 log=$2 seconds=$3 lifetime=$4 socket waited=0 renderer=()
  command -v weston >/dev/null || {
    WESTON_ERROR="weston is not installed"
    return 1
  }
  [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] || {
    WESTON_ERROR="XDG_RUNTIME_DIR is not a folder"
    return 1
  }
  socket="kulmo-wayland-$$"
  # Drawn in software: no GL driver, nothing written to a shader cache.
  [ "$backend" = x11 ] && renderer=(--use-pixman)
  timeout -k 5 "$lifetime" weston --no-config --backend="$backend-backend.so" "${renderer[@]}" \
    --socket="$socket" --idle-time=0 --width=1024 --height=768 >"$log" 2>&1 &
  WESTON_PID=$!
  while [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; do
    if ! kill -0 "$WESTON_PID" 2>/dev/null; then
      WESTON_ERROR="weston ($backend) ended before it opened its socket: $(tail -n 5 "$log")"
      return 1
    fi
    if [ "$waited" -ge $((seconds * 10)) ]; then
      WESTON_ERROR="weston ($backend) opened no socket within ${seconds} s"
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$socket" QT_QPA_PLATFORM=wayland
}

weston_stop() {
  [ -n "$WESTON_PID" ] || return 0
  kill "$WESTON_PID" 2>/dev/null || true
  wait "$WESTON_PID" 2>/dev/null || true
  WESTON_PID=
}
