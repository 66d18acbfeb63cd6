#!/usr/bin/env bash
# The fallback window's pixels on the X server, bare or under a window manager that frames it:
# after ticks (the calendar moved ahead by libfaketime), after another window lay over it and
# went, after it was moved partly off the screen and back, and after a Stop that changes its
# line, the face the server shows is the face the core paints (hourvex_face_dump), and an
# expose brings back what was shown before it, pixel for pixel.
#   window_pixels.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP bare|twm|xfwm4
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) when none can start, or
# libfaketime or the window manager is not installed.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: window_pixels.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP bare|twm|xfwm4}
facedump=${2:?usage: window_pixels.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP bare|twm|xfwm4}
desktop=${3:?usage: window_pixels.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP bare|twm|xfwm4}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED ($desktop): $*"; exit 1; }

library=$(faketime_library) || skip "libfaketime is not installed (apt-get install faketime)"
preload="$library"
asan=$(ldd "$hourvex" 2>/dev/null | awk '/libasan/ { print $3; exit }')
[ -n "$asan" ] && preload="$asan:$library"
for tool in xdotool xwininfo xmessage import compare convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (apt-get install xdotool x11-utils imagemagick)"
done

work=$(mktemp -d)
xvfb_pid="" hourvex_pid="" manager_pid="" cover_pid=""
cleanup() {
  # Only the processes this test started, by their ids.
  for pid in "$hourvex_pid" "$cover_pid" "$manager_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
[ "$desktop" = bare ] || start_window_manager "$desktop" "$work"

# The calendar and the monotonic clock as the program sees them: the real ones, moved ahead
# together by what the file says, so a jump is a tick and no night to ask about.
clockfile="$work/faketime"
echo "+0" >"$clockfile"
: >"$work/work.log"
(cd "$work" && LD_PRELOAD="$preload" FAKETIME_TIMESTAMP_FILE="$clockfile" FAKETIME_NO_CACHE=1 \
   exec "$hourvex" work.log >"$work/hourvex.out" 2>&1) &
hourvex_pid=$!
window=$(window_of "$hourvex_pid" '^Hourvex -- work\.log$' 100) || fail "no clock: $(cat "$work/hourvex.out")"

geometry() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                          /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'; }
# The line comes in below the face once the font is loaded.
for _ in $(seq 100); do
  read -r _ _ width height <<<"$(geometry)"
  [ "$height" -gt 64 ] && break
  sleep 0.1
done
[ "$height" -gt 64 ] || fail "the line never came in below the face"

status() { (cd "$work" && "$hourvex" --status work.log); }
# until_shown PATTERN: asks the clock (which wakes it, so a tick that is due comes at once)
# until its status matches, then lets the tick's paint reach the server.
until_shown() {
  local said=""
  for _ in $(seq 100); do
    said=$(status) && [[ $said =~ $1 ]] && { status >/dev/null; sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "the clock said \"$said\", not $1"
}

shot() { import -window "$window" "$work/$1.png" 2>/dev/null || fail "no screenshot of the window"; }
# face_is NAME STATE: the face in the screenshot against the core's painting of the elapsed
# time that the status tells.
face_is() {
  local hours minutes left off
  read -r hours minutes <<<"$(status | sed -E 's/^([0-9]+):([0-9]+) .*/\1 \2/')"
  "$facedump" 64 $(( (10#$hours * 60 + 10#$minutes) * 60 )) "$2" | tail -n +2 | tr ' ' '\n' | cut -c3- \
    | tr 'A-F' 'a-f' >"$work/reference" || fail "no reference face"
  read -r _ _ width _ <<<"$(geometry)"
  left=$(( (width - 64) / 2 ))
  convert "$work/$1.png" -crop "64x64+$left+0" +repage rgb:- | xxd -p -c 3 >"$work/face"
  off=$(diff "$work/face" "$work/reference" | grep -c '^<')
  [ "$off" -eq 0 ] || fail "after $1 the face has $off pixels off the core's painting"
}
same() {   # A B: two screenshots of the window, pixel for pixel
  local off
  off=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1) || true
  [ "$off" = 0 ] || fail "after $2 the window shows $off pixels other than after $1"
}

until_shown '^00:00 running'
shot started
face_is started running
# A minute, then several digits at once, then the hours.
for ahead in 1m:00:01 3m:00:03 63m:01:03 615m:10:15; do
  echo "+${ahead%%:*}" >"$clockfile"
  until_shown "^${ahead#*:} running"
  shot "tick-${ahead%%:*}"
  face_is "tick-${ahead%%:*}" running
done
last=tick-615m

# Another window over the clock, then gone: what the server exposes is the clock's again.
# (A window manager that keeps the clock above all others leaves it uncovered.)
read -r x y width height <<<"$(geometry)"
xmessage -geometry "$((width + 40))x$((height + 40))+$((x > 20 ? x - 20 : 0))+$((y > 20 ? y - 20 : 0))" \
  "over the clock" >/dev/null 2>&1 &
cover_pid=$!
sleep 1
kill "$cover_pid" 2>/dev/null; wait "$cover_pid" 2>/dev/null; cover_pid=""
sleep 0.5
shot uncovered
same "$last" uncovered

# Half off the screen and back: the half that was off is exposed.
read -r x y _ _ <<<"$(geometry)"
xdotool windowmove "$window" -$((width / 2)) "$y"
sleep 0.5
xdotool windowmove "$window" "$x" "$y"
for _ in $(seq 50); do
  read -r nx _ _ _ <<<"$(geometry)"
  [ "$nx" = "$x" ] && break
  sleep 0.1
done
sleep 0.5
shot moved
same "$last" moved

# A tick after the exposes, and a Stop, whose line is another.
echo "+616m" >"$clockfile"
until_shown '^10:16 running'
shot tick-616m
face_is tick-616m running
(cd "$work" && "$hourvex" --stop work.log) || fail "--stop was refused"
until_shown '^10:16 stopped'
shot stopped
face_is stopped stopped

echo "PASSED ($desktop): the face as the core paints it after five ticks, two exposes and a Stop"
