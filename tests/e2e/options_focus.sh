#!/usr/bin/env bash
# As a person would under a window manager: open Options, press Enter on a Default Log File
# with the incremental log file's suffix, and answer the refusal with Enter. The keyboard is
# then the Options dialog's again, not the clock's, so Escape closes it, and nothing was saved.
#   options_focus.sh PATH_OF_HOURVEX twm|xfwm4
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) when none can start or the
# window manager is not installed.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: options_focus.sh PATH_OF_HOURVEX twm|xfwm4}
manager=${2:?usage: options_focus.sh PATH_OF_HOURVEX twm|xfwm4}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED ($manager): $*"; exit 1; }

command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"
command -v "$manager" >/dev/null || skip "$manager is not installed (apt-get install $manager)"

work=$(mktemp -d)
xvfb_pid="" hourvex_pid="" manager_pid=""
cleanup() {
  # Only the processes this test started, by their ids.
  [ -n "$hourvex_pid" ] && kill "$hourvex_pid" 2>/dev/null && wait "$hourvex_pid" 2>/dev/null
  [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null && wait "$manager_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
start_window_manager "$manager" "$work"

# Gives the window the keyboard, as a person would: under twm the focus follows the pointer,
# so the pointer goes there first.
focus_on() {
  for _ in $(seq 50); do
    xdotool mousemove --window "$1" 10 10 windowfocus "$1" 2>/dev/null
    sleep 0.1
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  done
  return 1
}
# until_gone ID: waits (bounded) until the window is no longer shown.
until_gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$hourvex_pid" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

: >"$work/work.log"
settings=$'[Hourvex]\nDfltFilename=work.ILF\n'
printf '%s' "$settings" >"$HOURVEX_WININI"
(cd "$work" && exec "$hourvex" work.log) >"$work/hourvex.log" 2>&1 &
hourvex_pid=$!

clock=$(window_of "$hourvex_pid" '^Hourvex -- work.log$' 100) || fail "no clock: $(cat "$work/hourvex.log")"
opened=""
for _ in $(seq 20); do
  eval "$(xdotool getwindowgeometry --shell "$clock")"
  xdotool mousemove --window "$clock" $((WIDTH / 2)) $((HEIGHT / 3)) click 1 sleep 0.3
  # The menu has the keyboard: O chooses "&Options...".
  xdotool key o
  dialog=$(window_of "$hourvex_pid" '^Hourvex Options$' 20) && { opened=1; break; }
  xdotool key Escape
done
[ -n "$opened" ] || fail "no Options dialog"
focus_on "$dialog" || fail "cannot focus the Options dialog"
xdotool key Return

box=$(window_of "$hourvex_pid" '^Error$' 50) || fail "Save with a .ILF name was not refused"
focus_on "$box" || fail "cannot focus the refusal"
xdotool key Return
until_gone "$box" || fail "Enter left the refusal open"

focused=""
for _ in $(seq 50); do
  focused=$(xdotool getwindowfocus 2>/dev/null)
  [ "$focused" = "$dialog" ] && break
  sleep 0.1
done
# Under a window manager whose focus follows the pointer, the keyboard may be no window's but
# the pointer's, which is over the dialog; any other window's is wrong.
[ "$focused" = "$dialog" ] || [ -z "$focused" ] \
  || fail "after the refusal the focus is on $focused, not the Options dialog $dialog (the clock is $clock)"
xdotool key Escape
until_gone "$dialog" || fail "Escape did not close the Options dialog"
[ "$(cat "$HOURVEX_WININI")" = "${settings%$'\n'}" ] || fail "the settings changed: $(cat "$HOURVEX_WININI")"
kill -0 "$hourvex_pid" 2>/dev/null || fail "Hourvex ended: $(cat "$work/hourvex.log")"
echo "PASSED ($manager)"
