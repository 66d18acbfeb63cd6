#!/usr/bin/env bash
# The end of the desktop session as the system delivers it: SIGTERM, SIGHUP and SIGINT sent to
# the real Hourvex, alone and all three at once, while the clock runs or is stopped, while the
# comment dialog or a start-up question is open, and twice in a row. Every run must end with
# status 0 and its session either in the log or, where a question kept it, in the incremental
# log file, never lost.
#   session_end.sh PATH_OF_HOURVEX
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) only when none can start.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: session_end.sh PATH_OF_HOURVEX}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() {
  echo "FAILED: $case_name: $*"
  [ -n "$hourvex_pid" ] && { ps -o stat=,etime= -p "$hourvex_pid"; cat "$run/hourvex.log"; } 2>/dev/null
  exit 1
}
case_name=setup run=

command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"

work=$(mktemp -d)
xvfb_pid="" hourvex_pid=""
cleanup() {
  # Only the processes this test started, by their ids.
  [ -n "$hourvex_pid" ] && kill -KILL "$hourvex_pid" 2>/dev/null && wait "$hourvex_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"

# Waits (bounded, for a busy machine) for a visible window of this Hourvex whose name matches;
# prints its id.
window_named() { window_of "$hourvex_pid" "$1" 300; }

# A fresh folder, settings file and log for one run; starts Hourvex on it.
start() {
  case_name=$1 settings=$2
  run="$work/$case_name"
  mkdir -p "$run/runtime" && chmod 0700 "$run/runtime"
  export XDG_RUNTIME_DIR="$run/runtime" XDG_CONFIG_HOME="$run/config" XDG_STATE_HOME="$run/state"
  export HOURVEX_WININI="$run/win.ini"
  printf '%b' "$settings" >"$HOURVEX_WININI"
  log="$run/work.log" ilf="$run/work.ILF"
}
launch() {
  "$hourvex" "$log" >"$run/hourvex.log" 2>&1 &
  hourvex_pid=$!
}
# Sends the signals, each on its own, as fast as the shell can.
signal() {
  local s
  for s in "$@"; do kill -s "$s" "$hourvex_pid" || fail "Hourvex was gone before SIG$s"; done
}
# Hourvex must end by itself, with status 0.
ended() {
  for _ in $(seq 100); do
    kill -0 "$hourvex_pid" 2>/dev/null || break
    state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
    [ "${state:0:1}" = Z ] && break
    sleep 0.1
  done
  state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
  [ -z "$state" ] || [ "${state:0:1}" = Z ] || fail "Hourvex did not end: $(cat "$run/hourvex.log")"
  wait "$hourvex_pid"
  local code=$?
  hourvex_pid=""
  [ "$code" -eq 0 ] || fail "Hourvex ended with $code: $(cat "$run/hourvex.log")"
  no_lock_left
}
# No lock file of this run's folder or log is left in the user's runtime folder, which other
# runs share: the lock files are named after the device and inode of the log's folder and of
# the log. Only this run's own names count: a program killed elsewhere leaves its lock file,
# and its folder's inode may since have been given to this run's.
no_lock_left() {
  local uid folder
  uid=$(id -u)
  folder="/tmp/hourvex-$uid"
  if [ -d "/run/user/$uid" ] && [ ! -L "/run/user/$uid" ] && [ "$(stat -c %u "/run/user/$uid")" = "$uid" ]; then
    folder="/run/user/$uid/hourvex"
  fi
  local left
  left=$(ls -A "$folder" 2>/dev/null | grep -E "^($(stat -c %d-%i "$run")-work\.(log|ILF)|file-$(stat -c %d-%i "$log" 2>/dev/null))\$")
  [ -z "$left" ] || fail "a lock file outlived Hourvex: $left"
}
# The log holds exactly one line, with this comment; no incremental log file is left.
logged_once() {
  local lines
  lines=$(grep -c '' "$log")
  [ "$lines" -eq 1 ] || fail "the log has $lines lines: $(cat -A "$log")"
  grep -qP "^[^\t]+\t[^\t]+\t[^\t]+\t$1\r\$" "$log" || fail "unexpected log line: $(cat -A "$log")"
  [ ! -e "$ilf" ] || fail "the incremental log file was left behind"
}
clock_shown() { window_named '^Hourvex -- work.log$' >/dev/null || fail "no clock"; }

for s in TERM HUP INT; do
  start "running-SIG$s" ''
  : >"$log"
  launch; clock_shown
  signal "$s"; ended; logged_once ''
done

start running-all-three ''
: >"$log"
launch; clock_shown
signal HUP TERM INT; ended; logged_once ''

start stopped-twice '[Hourvex]\nInitialState=Off\n'
: >"$log"
launch; clock_shown
signal TERM TERM; ended; logged_once ''

start prompt-all-three '[Hourvex]\nLogComment=Yes\n'
: >"$log"
launch; clock_shown
signal HUP TERM INT; ended; logged_once ''

# The first request asks for a comment, as logging out by hand does; the second saves what
# was typed so far.
start comment-dialog '[Hourvex]\nLogComment=Yes\n'
: >"$log"
launch; clock_shown
signal TERM
dialog=$(window_named '^Log Comment$') || fail "no comment dialog"
[ -s "$ilf" ] || fail "the session is not on the disk while the comment is asked"
timeout 10 xdotool windowfocus --sync "$dialog" || fail "cannot focus the comment dialog"
xdotool type --delay 20 "logging out"
sleep 0.3
signal HUP; ended; logged_once 'logging out'

start merge-question ''
: >"$log"
printf '01/02/91\t09:30AM\t01:15\r\n' >"$ilf"
launch
window_named '^Notice$' >/dev/null || fail "no merge question"
signal INT; ended
[ ! -s "$log" ] || fail "the log changed: $(cat -A "$log")"
[ "$(cat "$ilf")" = "$(printf '01/02/91\t09:30AM\t01:15\r\n')" ] || fail "the leftover entry was not kept"

start create-question ''
launch
window_named '^Error$' >/dev/null || fail "no question whether to create the log"
signal TERM HUP INT; ended
[ ! -e "$log" ] || fail "the log was created"

start message-box ''
: >"$log"
printf 'junk\r\n' >"$ilf"
launch
window_named '^Error$' >/dev/null || fail "no message about the corrupted entry"
signal TERM; ended
[ ! -s "$log" ] || fail "a session of no time was logged: $(cat -A "$log")"

echo "PASSED: every request ended Hourvex with status 0 and lost no session"
