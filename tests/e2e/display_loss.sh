#!/usr/bin/env bash
# The display going away under the real Hourvex: its X server ended (SIGTERM) or killed
# (SIGKILL) while the clock runs, while it is stopped, and while the comment dialog is open
# with some text typed. Every run must end by itself with status 0 within a second or two,
# its session in the log (with what was typed), no incremental log file, lock or reserved
# entry left behind.
#   display_loss.sh PATH_OF_HOURVEX
# Each case runs on a private X server (Xvfb) of its own; exits 77 (skipped) only when none
# can start.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: display_loss.sh PATH_OF_HOURVEX}
fail() {
  echo "FAILED: $case_name: $*"
  [ -n "$run" ] && cat "$run/hourvex.log" 2>/dev/null
  exit 1
}
case_name=setup run=

command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"

work=$(mktemp -d)
xvfb_pid="" hourvex_pid=""
cleanup() {
  # Only the processes this test started, by their ids.
  [ -n "$hourvex_pid" ] && kill -KILL "$hourvex_pid" 2>/dev/null && wait "$hourvex_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh folder, X server, settings file and log for one case; starts Hourvex on it and
# waits for its clock.
start() {
  case_name=$1
  run="$work/$case_name"
  mkdir -p "$run/runtime" && chmod 0700 "$run/runtime"
  start_private_display "$run"
  export XDG_RUNTIME_DIR="$run/runtime" XDG_CONFIG_HOME="$run/config" XDG_STATE_HOME="$run/state"
  export HOURVEX_WININI="$run/win.ini"
  printf '%b' "$2" >"$HOURVEX_WININI"
  log="$run/work.log" ilf="$run/work.ILF"
  : >"$log"
  "$hourvex" "$log" >"$run/hourvex.log" 2>&1 &
  hourvex_pid=$!
  clock=$(window_of "$hourvex_pid" '^Hourvex -- work.log$' 300) || fail "no clock"
}
# The X server goes, by the signal given; Hourvex must end by itself soon after, with status 0.
lose_display() {
  kill -s "$1" "$xvfb_pid" || fail "the X server was gone already"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  for _ in $(seq 30); do
    state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
    [ -z "$state" ] || [ "${state:0:1}" = Z ] && break
    sleep 0.1
  done
  state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
  [ -z "$state" ] || [ "${state:0:1}" = Z ] || fail "Hourvex did not end within 3 seconds of the display"
  wait "$hourvex_pid"
  local code=$?
  hourvex_pid=""
  [ "$code" -eq 0 ] || fail "Hourvex ended with $code"
  [ -z "$(ls -A "$XDG_RUNTIME_DIR/hourvex" 2>/dev/null)" ] || fail "a lock file outlived Hourvex"
  [ -z "$(ls -A "$XDG_STATE_HOME/hourvex" 2>/dev/null)" ] || fail "the reserved entry outlived Hourvex"
}
# The log holds exactly one line, with this comment; no incremental log file is left.
logged_once() {
  local lines
  lines=$(grep -c '' "$log")
  [ "$lines" -eq 1 ] || fail "the log has $lines lines: $(cat -A "$log")"
  grep -qP "^[^\t]+\t[^\t]+\t[^\t]+\t$1\r\$" "$log" || fail "unexpected log line: $(cat -A "$log")"
  [ ! -e "$ilf" ] || fail "the incremental log file was left behind"
}

start running ''
lose_display TERM; logged_once ''

start stopped '[Hourvex]\nInitialState=Off\n'
lose_display KILL; logged_once ''

# The comment dialog of "Log comment and Close ...", with some text typed: it is saved as it
# stands, and no question follows.
start comment-dialog '[Hourvex]\nLogComment=Yes\n'
eval "$(xdotool getwindowgeometry --shell "$clock")"
xdotool mousemove --window "$clock" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
for _ in $(seq 40); do
  [ "$(xdotool search --onlyvisible --pid "$hourvex_pid" 2>/dev/null | grep -cvx "$clock")" -ge 1 ] && break
  sleep 0.05
done
xdotool key l
dialog=$(window_of "$hourvex_pid" '^Log Comment$' 100) || fail "no comment dialog"
timeout 10 xdotool windowfocus --sync "$dialog" || fail "cannot focus the comment dialog"
xdotool type --delay 20 "half a"
# The typed text reaches Hourvex before its display goes.
sleep 0.3
lose_display KILL; logged_once 'half a'

echo "PASSED: every loss of the display logged the session and ended Hourvex with status 0"
