#!/usr/bin/env bash
# As with the screen locked over a coffee: two Hourvex processes with IdleMinutes=0 (the lock
# alone is time away), one reading the lock from a screen saver's org.freedesktop.ScreenSaver
# on its session bus, the other from logind's LockedHint on its system bus (each a private
# bus with a stand-in service, lockbus.py). Both lock for 65 seconds and unlock; each asks at
# once whether to count that time; Yes keeps it, No leaves only the time outside the lock.
#   lock_question.sh PATH_OF_HOURVEX
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) when none can start, or
# dbus-daemon or the Python D-Bus modules are missing.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: lock_question.sh PATH_OF_HOURVEX}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed (apt-get install dbus-daemon)"
# The system's own Python, whatever python3 comes first on PATH.
python=/usr/bin/python3
"$python" -c 'import dbus, gi' 2>/dev/null || skip "no D-Bus modules for $python (apt-get install python3-dbus python3-gi)"

work=$(mktemp -d)
xvfb_pid="" pids=()
cleanup() {
  # Only the processes this test started, by their ids.
  for pid in "${pids[@]}" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
printf '[Hourvex]\nIdleMinutes=0\n' >"$HOURVEX_WININI"
# No bus of the machine's: each row has the one it names, the other goes nowhere.
nowhere="unix:path=$work/no-bus"

# bus NAME: a private bus of its own, its address in the file NAME.address.
bus() {
  dbus-daemon --session --nofork --print-address=3 3>"$work/$1.address" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/$1.address" ] && return 0
    sleep 0.1
  done
  fail "the bus $1 did not start"
}
address() { head -1 "$work/$1.address"; }

declare -A clock locker
# row NAME KIND SESSION_BUS SYSTEM_BUS: the stand-in lock service, then Hourvex on those buses.
row() {
  DBUS_SESSION_BUS_ADDRESS=$3 DBUS_SYSTEM_BUS_ADDRESS=$4 "$python" "$here/lockbus.py" "$2" "$work/$1.ready" \
    >"$work/$1.bus.out" 2>&1 &
  locker[$1]=$!
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/$1.ready" ] && break
    sleep 0.1
  done
  [ -s "$work/$1.ready" ] || fail "no lock service for $1: $(cat "$work/$1.bus.out")"
  : >"$work/$1.log"
  DBUS_SESSION_BUS_ADDRESS=$3 DBUS_SYSTEM_BUS_ADDRESS=$4 "$hourvex" "$work/$1.log" >"$work/$1.out" 2>&1 &
  clock[$1]=$!
  pids+=($!)
  window_of "${clock[$1]}" "^Hourvex -- $1\\.log\$" 100 >/dev/null || fail "no clock for $1.log: $(cat "$work/$1.out")"
}
bus saver
bus login
row saver saver "$(address saver)" "$nowhere"
row login login disabled: "$(address login)"

# The lock sources are asked once the clock is on the screen; a moment later both have
# answered.
sleep 2
for name in saver login; do kill -USR1 "${locker[$name]}"; done
sleep 65
question='^Hourvex$'
for name in saver login; do
  xdotool search --all --onlyvisible --pid "${clock[$name]}" --name "$question" >/dev/null 2>&1 \
    && fail "the $name process asked while the session was locked"
done
for name in saver login; do kill -USR2 "${locker[$name]}"; done

answer() {   # name key
  local box
  box=$(window_of "${clock[$1]}" "$question" 300) || fail "no question from the $1 process after the unlock"
  timeout 10 xdotool windowfocus --sync "$box" key "$2" || fail "cannot answer the $1 process"
}
answer saver y
answer login n
for name in saver login; do
  for _ in $(seq 100); do
    [ -s "$work/$name.ILF" ] && break
    sleep 0.1
  done
  [ -s "$work/$name.ILF" ] || fail "no incremental log file after the answer of $name"
done

for name in saver login; do kill -TERM "${clock[$name]}"; done
for name in saver login; do
  wait "${clock[$name]}" || fail "Hourvex of $name ended with $?"
done

elapsed() { tr -d '\r' <"$work/$1.log" | cut -f3; }
[[ "$(elapsed saver)" =~ ^00:0[12]$ ]] || fail "Yes logged $(elapsed saver), not the time locked: $(cat -A "$work/saver.log")"
[[ "$(elapsed login)" =~ ^00:00$ ]] || fail "No logged $(elapsed login), not the time outside the lock: $(cat -A "$work/login.log")"
echo "PASSED: the screen saver's lock with Yes logged $(elapsed saver), logind's with No $(elapsed login)"
