#!/usr/bin/env bash
# As after a night with the lid closed: two Hourvex processes run on their own logs while their
# calendar clock jumps fifteen hours ahead and their monotonic clock does not (libfaketime,
# moved by hand through its timestamp file). Each asks whether to count that time; one is
# answered Yes, the other No, and each logs the elapsed time its answer leaves.
#   sleep_question.sh PATH_OF_HOURVEX
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) when none can start or
# libfaketime is not installed.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: sleep_question.sh PATH_OF_HOURVEX}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

library=$(faketime_library) || skip "libfaketime is not installed (apt-get install faketime)"
# A program built with AddressSanitizer needs its runtime loaded before any other library.
preload="$library"
asan=$(ldd "$hourvex" 2>/dev/null | awk '/libasan/ { print $3; exit }')
[ -n "$asan" ] && preload="$asan:$library"
command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"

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
unset FAKETIME
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# Hundredths of an hour: the clock ticks every 36 seconds, so the first tick comes soon.
printf '[Hourvex]\nFormat=hh.hh\n' >"$HOURVEX_WININI"

# The calendar as the programs see it: the real one, until the file says fifteen hours ahead.
clockfile="$work/faketime"
echo "+0" >"$clockfile"

start() {
  : >"$work/$1.log"
  LD_PRELOAD="$preload" FAKETIME_TIMESTAMP_FILE="$clockfile" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
    "$hourvex" "$work/$1.log" >"$work/$1.out" 2>&1 &
}
start yes; yes_pid=$!
start no; no_pid=$!
window_of "$yes_pid" '^Hourvex -- yes\.log$' 100 >/dev/null || fail "no clock for yes.log: $(cat "$work/yes.out")"
window_of "$no_pid" '^Hourvex -- no\.log$' 100 >/dev/null || fail "no clock for no.log: $(cat "$work/no.out")"

# The lid closes and opens: fifteen hours pass on the calendar, none on the monotonic clock.
echo "+15h" >"$clockfile"

question='^Hourvex$'
answer() {   # pid key name
  local box text
  # The first tick after the jump comes at most one period (36 s) later.
  box=$(window_of "$1" "$question" 600) || fail "no question from the $3 process"
  timeout 10 xdotool windowfocus --sync "$box" key "$2" || fail "cannot answer the $3 process"
}
answer "$yes_pid" y yes
answer "$no_pid" n no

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
[ "$(grep -c '' "$work/yes.log")" -eq 1 ] || fail "yes.log: $(cat -A "$work/yes.log")"
[ "$(grep -c '' "$work/no.log")" -eq 1 ] || fail "no.log: $(cat -A "$work/no.log")"
# Yes keeps the fifteen hours; No leaves the seconds the program saw.
[[ "$(elapsed yes)" =~ ^15\.0[0-9]$ ]] || fail "Yes logged $(elapsed yes), not the night: $(cat -A "$work/yes.log")"
[[ "$(elapsed no)" =~ ^00\.0[0-9]$ ]] || fail "No logged $(elapsed no), not the time seen: $(cat -A "$work/no.log")"
[ ! -e "$work/yes.ILF" ] && [ ! -e "$work/no.ILF" ] || fail "an incremental log file was left behind"
echo "PASSED: Yes logged $(elapsed yes), No logged $(elapsed no)"
