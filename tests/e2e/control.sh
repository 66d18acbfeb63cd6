#!/usr/bin/env bash
# The running Hourvex commanded from a shell, as a keyboard shortcut or a status bar does it:
# --stop, --start and --toggle change its face and its incremental log file as the menu's
# Start and Stop do; --status tells the elapsed time, the state and today's total, also through
# another name of the log and while a dialog is open, where --start is refused with status 4;
# with no clock on a log the commands end with status 3, and the socket goes with the program.
#   control.sh PATH_OF_HOURVEX
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) only when none can start.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: control.sh PATH_OF_HOURVEX}
fail() {
  echo "FAILED: $*"
  [ -f "$work/hourvex.log" ] && cat "$work/hourvex.log"
  exit 1
}
command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"
command -v import >/dev/null || fail "ImageMagick is not installed (apt-get install imagemagick)"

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
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" HOURVEX_WININI="$work/win.ini"
printf '[Hourvex]\nDfltFilename=%s\n' "$work/work.log" >"$HOURVEX_WININI"
log="$work/work.log" ilf="$work/work.ILF"
# Today's earlier session and one of an earlier day, which today's total leaves out.
printf '01/02/91\t09:30AM\t05:00\told\r\n%s\t08:00AM\t01:30\tmorning\r\n' "$(date +%m/%d/%y)" >"$log"

cd "$work" || fail "no work folder"
"$hourvex" work.log >"$work/hourvex.log" 2>&1 &
hourvex_pid=$!
clock=$(window_of "$hourvex_pid" '^Hourvex -- work.log$' 300) || fail "no clock"

# The face's frame, at the middle of the window's top row (the fallback window centres the
# face above its line): green while running, red while stopped.
eval "$(xdotool getwindowgeometry --shell "$clock")"
face() {
  import -window "$clock" -crop "1x1+$((WIDTH / 2))+0" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -1
}
face_becomes() {
  for _ in $(seq 50); do
    [ "$(face)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the face is $(face), not $1, after $2"
}
status_is() {
  local got
  got=$("$hourvex" --status "${@:2}")
  [[ $got =~ $1 ]] || fail "--status ${*:2} said \"$got\", not $1"
}
command_ends() {
  local want=$1 code
  shift
  "$hourvex" "$@" 2>"$work/stderr"
  code=$?
  [ "$code" -eq "$want" ] || fail "hourvex $* ended with $code, not $want: $(cat "$work/stderr")"
}

face_becomes '#00FF00' "the start"
status_is '^00:0[0-9] running -- today 01:3[0-9] -- work\.log$'
# By the Default Log File, by another folder's spelling, and by a hard link of the log.
status_is " running -- today "
(cd / && status_is ' running -- ' "$work/./work.log")
ln "$log" "$work/linked.log"
status_is ' -- work\.log$' "$work/linked.log"

command_ends 0 --stop work.log
face_becomes '#FF0000' "--stop"
[ -s "$ilf" ] || fail "--stop wrote no incremental log file, as Stop Clock! does"
status_is '^00:0[0-9] stopped -- today 01:3[0-9] -- work\.log$' work.log
json=$("$hourvex" --status --json work.log)
python3 -c 'import json,sys; o=json.loads(sys.argv[1]); assert o["running"] is False and o["today"] >= 5400 and o["log"].endswith("/work.log"), o' "$json" \
  || fail "--status --json gave $json"
command_ends 0 --start work.log
face_becomes '#00FF00' "--start"
command_ends 0 --toggle work.log
face_becomes '#FF0000' "the first --toggle"
command_ends 0 --toggle
face_becomes '#00FF00' "the second --toggle"

# A dialog open in the clock (the About box, from the menu): the status is told, a start or
# stop is not taken.
eval "$(xdotool getwindowgeometry --shell "$clock")"
xdotool mousemove --window "$clock" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
sleep 0.5
xdotool key b
for _ in $(seq 50); do
  "$hourvex" --stop work.log 2>"$work/stderr" && fail "--stop was taken with the About box open"
  [ $? -eq 4 ] && break
  sleep 0.1
done
grep -qx 'hourvex: the clock is waiting for an answer' "$work/stderr" || fail "--stop said $(cat "$work/stderr")"
status_is ' running -- today ' work.log
xdotool key Return
for _ in $(seq 50); do "$hourvex" --stop work.log 2>/dev/null && break; sleep 0.1; done
face_becomes '#FF0000' "--stop after the About box closed"

command_ends 3 --status other.log
grep -qx 'hourvex: no clock is running on other.log' "$work/stderr" || fail "no clock: $(cat "$work/stderr")"
command_ends 2 --stop --start

# The socket goes with the program: afterwards no clock answers on the log.
kill -TERM "$hourvex_pid"
wait "$hourvex_pid"
hourvex_pid=""
command_ends 3 --status work.log
[ "$(grep -c '' "$log")" -eq 3 ] || fail "the session was not logged: $(cat -A "$log")"
echo "PASSED"
