#!/usr/bin/env bash
# As a person would: start Hourvex with a new log file and agree to create it, click the clock,
# choose "Log comment and Close ...", type a comment and press Enter. The log file then holds
# one line with that comment, and Hourvex has ended.
#   log_comment.sh PATH_OF_HOURVEX
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) only when none can start.
set -uo pipefail

hourvex=${1:?usage: log_comment.sh PATH_OF_HOURVEX}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed (apt-get install xvfb)"
command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"

work=$(mktemp -d)
xvfb_pid="" hourvex_pid=""
cleanup() {
  # Only the processes this test started, by their ids.
  [ -n "$hourvex_pid" ] && kill "$hourvex_pid" 2>/dev/null && wait "$hourvex_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || skip "Xvfb could not start: $(tail -3 "$work/xvfb.log")"

export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY SESSION_MANAGER
export QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# Waits (bounded) for a visible window whose name matches; prints its id.
window_named() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
visible_windows() { xdotool search --onlyvisible --classname hourvex 2>/dev/null | wc -l; }

log="$work/work.log"
"$hourvex" "$log" >"$work/hourvex.log" 2>&1 &
hourvex_pid=$!

question=$(window_named '^Error$') || fail "no question whether to create the missing log file"
timeout 10 xdotool windowfocus --sync "$question" key Return || fail "cannot focus the question"
clock=$(window_named '^Hourvex -- work.log$') || fail "no clock after creating the log file"
[ -f "$log" ] || fail "the log file was not created"

eval "$(xdotool getwindowgeometry --shell "$clock")"
before=$(visible_windows)
xdotool mousemove --window "$clock" $((WIDTH / 2)) 32 click 1
for _ in $(seq 50); do
  [ "$(visible_windows)" -gt "$before" ] && break
  sleep 0.1
done
[ "$(visible_windows)" -gt "$before" ] || fail "a click on the clock opened no menu"
# The menu has the keyboard: L chooses "&Log comment and Close ...".
xdotool key l

dialog=$(window_named '^Log Comment$') || fail "no comment dialog"
timeout 10 xdotool windowfocus --sync "$dialog" || fail "cannot focus the comment dialog"
xdotool type --delay 20 "wrote the report"
xdotool key Return

for _ in $(seq 100); do
  state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
  [ -z "$state" ] || [ "${state:0:1}" = Z ] && break
  sleep 0.1
done
state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
[ -z "$state" ] || [ "${state:0:1}" = Z ] || fail "Hourvex did not end after the comment"
wait "$hourvex_pid"
code=$?
hourvex_pid=""
[ "$code" -eq 0 ] || fail "Hourvex ended with $code: $(cat "$work/hourvex.log")"

lines=$(grep -c '' "$log")
[ "$lines" -eq 1 ] || fail "the log has $lines lines: $(cat -A "$log")"
# date, time, elapsed time, comment; tab-separated, CR LF at the end.
grep -qP '^[^\t]+\t[^\t]+\t[^\t]+\twrote the report\r$' "$log" || fail "unexpected log line: $(cat -A "$log")"
[ ! -e "$work/work.ILF" ] || fail "the incremental log file was left behind"
echo "PASSED: the log holds: $(tr -d '\r' <"$log" | tr '\t' '|')"
