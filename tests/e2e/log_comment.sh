#!/usr/bin/env bash
# As a person would: start Hourvex with a new log file and agree to create it, click the clock
# with the left button, choose "Log comment and Close ...", type a comment and press Enter.
# The log file then holds one line with that comment, and Hourvex has ended.
#   log_comment.sh PATH_OF_HOURVEX [bare|twm|tray]
# bare: no window manager, the fallback window; twm: the same under twm, whose focus follows
# the pointer and whose frames add a title bar; tray: the clock as an icon in trayer.
# Without a tray, twenty clicks must each open the menu and leave it open while the pointer
# wanders. Runs on a private X server (Xvfb) of its own; exits 77 (skipped) only when none
# can start.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

hourvex=${1:?usage: log_comment.sh PATH_OF_HOURVEX [bare|twm|tray]}
desktop=${2:-bare}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED ($desktop): $*"; exit 1; }

command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"
case $desktop in
  bare) ;;
  twm) command -v twm >/dev/null || fail "twm is not installed (apt-get install twm)" ;;
  tray) command -v trayer >/dev/null || fail "trayer is not installed (apt-get install trayer)" ;;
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
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

case $desktop in
  twm)
    # Debian ships none of twm's default fonts; without one it ends at once.
    printf '%s "fixed"\n' TitleFont ResizeFont MenuFont IconFont IconManagerFont >"$work/twmrc"
    twm -f "$work/twmrc" >"$work/helper.log" 2>&1 &
    helper_pid=$! ;;
  tray)
    trayer --edge bottom --align right --widthtype request --height 24 >"$work/helper.log" 2>&1 &
    helper_pid=$! ;;
esac
if [ -n "$helper_pid" ]; then
  for _ in $(seq 50); do
    xprop -root 2>/dev/null | grep -q -e '^_NET_SUPPORTING_WM_CHECK\|^_MIT_PRIORITY' && break
    [ "$desktop" = tray ] && xdotool search --name '^panel$' >/dev/null 2>&1 && break
    [ "$desktop" = twm ] && xwininfo -root -children 2>/dev/null | grep -q 'Icon Manager\|twm' && break
    kill -0 "$helper_pid" 2>/dev/null || fail "$desktop did not start: $(tail -3 "$work/helper.log")"
    sleep 0.1
  done
  sleep 0.5
  kill -0 "$helper_pid" 2>/dev/null || fail "$desktop did not stay: $(tail -3 "$work/helper.log")"
fi

# Waits (bounded) for a visible window of Hourvex whose name matches; prints its id.
window_named() { window_of "$hourvex_pid" "$1" 100; }
# Gives the window the keyboard, as a person would: under twm the focus follows the pointer,
# so the pointer goes there first (and twm may frame the window only after it is shown).
focus_on() {
  for _ in $(seq 50); do
    xdotool mousemove --window "$1" 10 10 windowfocus "$1" 2>/dev/null
    sleep 0.1
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  done
  return 1
}
# The visible windows of Hourvex other than the clock: an open menu.
menus() { xdotool search --onlyvisible --classname hourvex 2>/dev/null | grep -vx "$clock" | wc -l; }
# until_menus N: waits (bounded) until N menus are open.
until_menus() {
  for _ in $(seq 40); do
    [ "$(menus)" -eq "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# Under twm, a log file that begins with - after the end of the options.
name=work.log
[ "$desktop" = twm ] && name=-work.log
log="$work/$name"
(cd "$work" && exec "$hourvex" -- "$name") >"$work/hourvex.log" 2>&1 &
hourvex_pid=$!

question=$(window_named '^Error$') || fail "no question whether to create the missing log file"
focus_on "$question" || fail "cannot focus the question"
xdotool key Return
for _ in $(seq 100); do
  [ -f "$log" ] && break
  sleep 0.1
done
[ -f "$log" ] || fail "the log file was not created"

if [ "$desktop" = tray ]; then
  panel=$(window_of "$helper_pid" '^panel$' 100) || fail "no tray"
  for _ in $(seq 100); do
    clock=$(xdotool search --onlyvisible --classname hourvex 2>/dev/null | head -1)
    [ -n "$clock" ] && break
    sleep 0.1
  done
  [ -n "$clock" ] || fail "no clock in the tray"
  xwininfo -tree -id "$panel" | grep -q "$(printf '0x%x' "$clock")" || fail "the clock is not in the tray"
else
  clock=$(window_named "^Hourvex -- $name\$") || fail "no clock after creating the log file"
  # The clock's frame, the window manager's title bar and the frame's own border included,
  # lies wholly on the screen once the window manager has framed it (Hourvex learns the
  # frame's size a moment later). xwininfo gives the outer corner of the border, and the size
  # inside it.
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  for _ in $(seq 30); do
    outer=$(printf '0x%x' "$clock")
    for _ in 1 2 3 4; do
      parent=$(xwininfo -tree -id "$outer" | awk '/Parent window id:/ {print $4}')
      [ "$parent" = "$root" ] && break
      outer=$parent
    done
    info=$(xwininfo -id "$outer")
    read -r left top right bottom < <(awk '/Absolute upper-left X:/ {x = $NF} /Absolute upper-left Y:/ {y = $NF}
      /Width:/ {w = $NF} /Height:/ {h = $NF} /Border width:/ {b = $NF}
      END {print x, y, x + w + 2 * b, y + h + 2 * b}' <<<"$info")
    [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 1024 ] && [ "$bottom" -le 768 ] && break
    sleep 0.1
  done
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 1024 ] && [ "$bottom" -le 768 ] \
    || fail "the clock's frame, from ($left, $top) to ($right, $bottom), is not wholly on the screen: $info"
  [ "$desktop" = bare ] || [ "$outer" != "$(printf '0x%x' "$clock")" ] || fail "$desktop framed no window"

  eval "$(xdotool getwindowgeometry --shell "$clock")"
  for i in $(seq 20); do
    xdotool mousemove --window "$clock" $((WIDTH / 2)) 20 click 1
    until_menus 1 || fail "click $i of 20 opened no menu"
    # Focus follows the pointer under twm: the pointer goes over the desktop and back.
    xdotool mousemove 600 300 sleep 0.2 mousemove --window "$clock" $((WIDTH / 2)) 20 sleep 0.1
    [ "$(menus)" -eq 1 ] || fail "the menu of click $i of 20 closed by itself"
    xdotool key Escape
    until_menus 0 || fail "Escape left the menu of click $i open"
  done
fi

eval "$(xdotool getwindowgeometry --shell "$clock")"
xdotool mousemove --window "$clock" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
until_menus 1 || fail "a left click on the clock opened no menu"
# The menu has the keyboard: L chooses "&Log comment and Close ...".
xdotool key l

dialog=$(window_named '^Log Comment$') || fail "no comment dialog"
focus_on "$dialog" || fail "cannot focus the comment dialog"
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
[ ! -e "${log%.log}.ILF" ] || fail "the incremental log file was left behind"
echo "PASSED ($desktop): the log holds: $(tr -d '\r' <"$log" | tr '\t' '|')"
