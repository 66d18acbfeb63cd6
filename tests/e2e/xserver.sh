# xserver.sh — a private X server for one end-to-end script, and its windows; sourced by it.
#   start_private_display WORKDIR
#   window_of PID NAME TRIES   waits (TRIES tenths of a second at most) for a visible window of
#                              process PID whose name matches NAME; prints its id
#   start_window_manager twm|xfwm4 WORKDIR
#                              starts it on the display and waits until it manages the screen;
#                              sets manager_pid (the script's cleanup ends it); skips the script
#                              where it is not installed or cannot run
#   faketime_library           prints where libfaketime is, or fails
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
  # Every test's first client waits for the server to answer here, not in a loop of its own.
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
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

start_window_manager() {
  local manager=$1 work=$2
  command -v "$manager" >/dev/null || { echo "SKIPPED: $manager is not installed (apt-get install $manager)"; exit 77; }
  case $manager in
    twm)
      # Debian ships none of twm's default fonts; without one it ends at once.
      printf '%s "fixed"\n' TitleFont ResizeFont MenuFont IconFont IconManagerFont >"$work/twmrc"
      twm -f "$work/twmrc" >"$work/manager.log" 2>&1 &
      manager_pid=$! ;;
    xfwm4)
      # Its settings come over a session bus, from a bus of its own here.
      command -v dbus-run-session >/dev/null || { echo "SKIPPED: dbus-run-session is not installed"; exit 77; }
      dbus-run-session -- xfwm4 --compositor=off >"$work/manager.log" 2>&1 &
      manager_pid=$! ;;
    *) echo "FAILED: unknown window manager $manager"; exit 1 ;;
  esac
  for _ in $(seq 100); do
    xprop -root 2>/dev/null | grep -q '^_NET_SUPPORTING_WM_CHECK' && break
    [ "$manager" = twm ] && xwininfo -root -children 2>/dev/null | grep -q 'Icon Manager\|twm' && break
    kill -0 "$manager_pid" 2>/dev/null || { echo "SKIPPED: $manager cannot run here: $(tail -3 "$work/manager.log")"; exit 77; }
    sleep 0.1
  done
  sleep 0.5
  kill -0 "$manager_pid" 2>/dev/null || { echo "SKIPPED: $manager cannot run here: $(tail -3 "$work/manager.log")"; exit 77; }
}

# The library the faketime package installs, wherever this system keeps it.
faketime_library() {
  local found
  found=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -1)
  [ -z "$found" ] && found=$(ls /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
                               /usr/local/lib/faketime/libfaketime.so.1 2>/dev/null | head -1)
  [ -n "$found" ] && [ -f "$found" ] && echo "$found"
}
