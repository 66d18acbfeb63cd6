#!/usr/bin/env bash
# As a person would, on a log that holds earlier comments: close the clock with a comment,
# type the first letters of an earlier one, see the list open under the field, close it with
# Escape (the dialog stays), type on, choose the second comment with Down and take it with
# Enter, then save it with Enter. The log's new line holds the comment chosen.
#   recent_comments.sh PATH_OF_HOURVEX [bare|twm]
# bare: no window manager; twm: focus follows the pointer, which the list must not take.
# Runs on a private X server (Xvfb) of its own; exits 77 (skipped) only when none can start.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: recent_comments.sh PATH_OF_HOURVEX [bare|twm]}
desktop=${2:-bare}
fail() { echo "FAILED ($desktop): $*"; exit 1; }

command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"
case $desktop in
  bare) ;;
  twm) command -v twm >/dev/null || fail "twm is not installed (apt-get install twm)" ;;
  *) fail "unknown desktop $desktop" ;;
esac

work=$(mktemp -d)
xvfb_pid="" hourvex_pid="" helper_pid=""
cleanup() {
  # Only the processes this test started, by their ids.
  [ -n "$hourvex_pid" ] && kill "$hourvex_pid" 2>/dev/null && wait "$hourvex_pid" 2>/dev/null
  [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null && wait "$helper_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
if [ "$desktop" = twm ]; then
  # Debian ships none of twm's default fonts; without one it ends at once.
  printf '%s "fixed"\n' TitleFont ResizeFont MenuFont IconFont IconManagerFont >"$work/twmrc"
  twm -f "$work/twmrc" >"$work/helper.log" 2>&1 &
  helper_pid=$!
  for _ in $(seq 50); do
    xwininfo -root -children 2>/dev/null | grep -q 'Icon Manager\|twm' && break
    kill -0 "$helper_pid" 2>/dev/null || fail "twm did not start: $(tail -3 "$work/helper.log")"
    sleep 0.1
  done
fi

# Gives the window the keyboard: under twm the focus follows the pointer, so it goes there.
focus_on() {
  for _ in $(seq 50); do
    xdotool mousemove --window "$1" 10 10 windowfocus "$1" 2>/dev/null
    sleep 0.1
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  done
  return 1
}
# The count of visible windows of Hourvex: the clock, the dialog, and the list when it shows.
windows() { xdotool search --all --onlyvisible --pid "$hourvex_pid" --name '' 2>/dev/null | wc -l; }
until_windows() {
  for _ in $(seq 50); do
    [ "$(windows)" -eq "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

log="$work/work.log"
printf '03/02/26\t09:00AM\t01:00\tQuarterly report\r\n03/03/26\t09:00AM\t00:30\tquarry visit\r\n' >"$log"
"$hourvex" "$log" >"$work/hourvex.log" 2>&1 &
hourvex_pid=$!
clock=$(window_of "$hourvex_pid" '^Hourvex -- ' 100) || fail "no clock: $(cat "$work/hourvex.log")"
eval "$(xdotool getwindowgeometry --shell "$clock")"
xdotool mousemove --window "$clock" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
sleep 0.5
# The menu has the keyboard: L chooses "&Log comment and Close ...".
xdotool key l
dialog=$(window_of "$hourvex_pid" '^Log Comment$' 100) || fail "no comment dialog"
focus_on "$dialog" || fail "cannot focus the comment dialog"
shown=$(windows)

xdotool type --delay 20 "qu"
until_windows $((shown + 1)) || fail "no list opened under the field"
xdotool key Escape
until_windows "$shown" || fail "Escape left the list open"
xdotool search --all --onlyvisible --pid "$hourvex_pid" --name '^Log Comment$' >/dev/null ||
  fail "Escape closed the dialog, not the list"
xdotool type --delay 20 "a"
until_windows $((shown + 1)) || fail "the list did not open again as the text changed"
[ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ] || fail "the list took the focus"
# Newest first: "quarry visit", then "Quarterly report".
xdotool key Down Down Return
until_windows "$shown" || fail "Enter left the list open"
kill -0 "$hourvex_pid" 2>/dev/null || fail "Enter in the list ended the dialog"
xdotool key Return

for _ in $(seq 100); do
  state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
  [ -z "$state" ] || [ "${state:0:1}" = Z ] && break
  sleep 0.1
done
wait "$hourvex_pid"
code=$?
hourvex_pid=""
[ "$code" -eq 0 ] || fail "Hourvex ended with $code: $(cat "$work/hourvex.log")"
last=$(tail -1 "$log")
grep -qP '^[^\t]+\t[^\t]+\t[^\t]+\tQuarterly report\r$' <<<"$last" || fail "unexpected last line: $(cat -A "$log")"
echo "PASSED ($desktop): the comment chosen was logged: $(tr -d '\r' <<<"$last" | tr '\t' '|')"
