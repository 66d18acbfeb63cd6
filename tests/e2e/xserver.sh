# xserver.sh — a private X server for one end-to-end script, and its windows; sourced by it.
#   start_private_display WORKDIR
#   window_of PID NAME TRIES   waits (TRIES tenths of a second at most) for a visible window of
#                              process PID whose name matches NAME; prints its id
# Starts Xvfb, sets xvfb_pid (the script's cleanup ends it) and DISPLAY, and points Qt at it
# with no session manager or D-Bus of the machine's. Skips the script (exit 77) when no server
# can start.

start_private_display() {
  local work=$1
  command -v Xvfb >/dev/null || { echo "SKIPPED: Xvfb is not installed (apt-get install xvfb)"; exit 77; }
  # Xvfb picks a free number and writes it to the file. No reset: a server resets when its
  # last client leaves (xdotool, say) and refuses connections meanwhile.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "SKIPPED: Xvfb could not start: $(tail -3 "$work/xvfb.log")"; exit 77; }

  export DISPLAY=":$(head -1 "$work/display")"
  unset WAYLAND_DISPLAY SESSION_MANAGER
  export QT_QPA_PLATFORM=xcb
  export DBUS_SESSION_BUS_ADDRESS=disabled:
}

window_of() {
  local id
  for _ in $(seq "$3"); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
