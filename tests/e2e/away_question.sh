#!/usr/bin/env bash
# As after a walk away from the desk: two Hourvex processes run on their own logs with
# IdleMinutes=1 while nobody touches the X server's keyboard or pointer for 75 seconds; then
# the pointer moves. Each asks at once whether to count the time away; one is answered Yes,
# the other No, and each logs the elapsed time its answer leaves.
#   away_question.sh PATH_OF_HOURVEX
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) when none can start or it
# has no idle counter (the SYNC extension).
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: away_question.sh PATH_OF_HOURVEX}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"
command -v xdpyinfo >/dev/null || skip "xdpyinfo is not installed (apt-get install x11-utils)"

work=$(mktemp -d)
xvfb_pid="" yes_pid="" no_pid=""
cleanup() {
  # Only the processes this test started, by their ids.
  for pid in "$yes_pid" "$no_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
extensions=$(xdpyinfo -queryExtensions 2>/dev/null)
grep -q '^ *SYNC ' <<<"$extensions" || skip "the X server has no SYNC extension"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
printf '[Hourvex]\nIdleMinutes=1\n' >"$HOURVEX_WININI"

start() {
  : >"$work/$1.log"
  "$hourvex" "$work/$1.log" >"$work/$1.out" 2>&1 &
}
start yes; yes_pid=$!
start no; no_pid=$!
window_of "$yes_pid" '^Hourvex -- yes\.log$' 100 >/dev/null || fail "no clock for yes.log: $(cat "$work/yes.out")"
window_of "$no_pid" '^Hourvex -- no\.log$' 100 >/dev/null || fail "no clock for no.log: $(cat "$work/no.out")"

# Nobody at the desk: no key, no pointer, for 75 seconds. Then the pointer moves.
sleep 75
question='^Hourvex$'
for pid in "$yes_pid" "$no_pid"; do
  xdotool search --all --onlyvisible --pid "$pid" --name "$question" >/dev/null 2>&1 \
    && fail "a question came before anybody came back"
done
xdotool mousemove 200 200 || fail "cannot move the pointer"
moved=$(date +%s)

answer() {   # pid key name
  local box
  # The return is noticed at once; the minute's tick would bring it within 60 seconds anyway.
  box=$(window_of "$1" "$question" 600) || fail "no question from the $3 process within 60 s of the return"
  timeout 10 xdotool windowfocus --sync "$box" key "$2" || fail "cannot answer the $3 process"
}
answer "$yes_pid" y yes
answer "$no_pid" n no
echo "the questions came $(($(date +%s) - moved)) s after the return"

# The answer reaches the incremental log file at once.
for name in yes no; do
  for _ in $(seq 100); do
    [ -s "$work/$name.ILF" ] && break
    sleep 0.1
  done
  [ -s "$work/$name.ILF" ] || fail "no incremental log file after the answer $name"
done

# The end of the desktop session logs each session.
for pid in "$yes_pid" "$no_pid"; do kill -TERM "$pid"; done
for pid in "$yes_pid" "$no_pid"; do
  wait "$pid" || fail "Hourvex $pid ended with $?"
done
yes_pid="" no_pid=""

elapsed() { tr -d '\r' <"$work/$1.log" | cut -f3; }
minutes() { local hh=${1%%:*} mm=${1##*:}; echo $((10#$hh * 60 + 10#$mm)); }
[ "$(grep -c '' "$work/yes.log")" -eq 1 ] || fail "yes.log: $(cat -A "$work/yes.log")"
[ "$(grep -c '' "$work/no.log")" -eq 1 ] || fail "no.log: $(cat -A "$work/no.log")"
[[ "$(elapsed yes)" =~ ^[0-9]+:[0-9][0-9]$ ]] || fail "yes.log: $(cat -A "$work/yes.log")"
# No leaves only the time the question took to come and be answered; Yes keeps the time away.
[[ "$(elapsed no)" =~ ^00:0[01]$ ]] || fail "No logged $(elapsed no), not the time after the return: $(cat -A "$work/no.log")"
[ $(($(minutes "$(elapsed yes)") - $(minutes "$(elapsed no)"))) -ge 1 ] \
  || fail "Yes logged $(elapsed yes), not a minute more than No's $(elapsed no)"
[ ! -e "$work/yes.ILF" ] && [ ! -e "$work/no.ILF" ] || fail "an incremental log file was left behind"
echo "PASSED: Yes logged $(elapsed yes), No logged $(elapsed no)"
