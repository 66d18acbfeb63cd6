#!/usr/bin/env bash
# The clock in a StatusNotifierItem host, as a person on Xfce has it: Xfce's panel with its
# systray plugin on a private session bus, which is the X11 tray as well. Hourvex starts with
# the clock stopped and is the panel's item only, never its X11 tray icon too; the item offers
# the face at every size, the 16 and 22 px ones the core's own painting at that size to the
# pixel. A left click on the icon in the panel opens the menu, which starts the clock (the
# pixmaps turn green). The panel exits, taking both trays: within 2 s the clock is the
# fallback window; the panel comes back: the clock is its item again, and the window gone.
# Through the panel's icon the session is logged with a comment, and Hourvex ends.
#   notifier.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP
# Exits 77 (skipped) where no X server can start or the panel, dbus-daemon or python3-dbus is
# missing.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"
source "$(dirname "$0")/xfcepanel.sh"

hourvex=${1:?usage: notifier.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP}
facedump=${2:?usage: notifier.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; [ -n "${work:-}" ] && tail -n 5 "$work"/*.log; exit 1; }

command -v xdotool >/dev/null || fail "xdotool is not installed (apt-get install xdotool)"
check_panel_tools

work=$(mktemp -d)
xvfb_pid="" bus_pid="" xfconfd_pid="" panel_pid="" hourvex_pid=""
cleanup() {
  # Only the processes this test started, by their ids, the bus's clients before the bus.
  for pid in "$hourvex_pid" "$panel_pid" "$xfconfd_pid" "$bus_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

start_panel_bus "$work"
start_panel

# The visible windows of Hourvex: its X11 tray icon, its fallback window, an open menu.
shown() { xdotool search --onlyvisible --classname hourvex 2>/dev/null; }
count_shown() { shown | wc -l; }
# until_shown N TENTHS: waits (bounded) until N windows of Hourvex are visible.
until_shown() {
  for _ in $(seq "$2"); do
    [ "$(count_shown)" -eq "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Our item as the watcher lists it, once it is there.
our_item() {
  for _ in $(seq 100); do
    item=$(host items 2>/dev/null | grep "StatusNotifierItem-$hourvex_pid-")
    [ "$(grep -c . <<<"$item")" -eq 1 ] && { echo "$item"; return 0; }
    sleep 0.1
  done
  return 1
}
# same_face ITEM STATE: the item's 16 and 22 px pixmaps are the core's painting at that size of
# 0:00 in that state, with no pixel off; all six sizes are offered, each its own size.
same_face() {
  host pixmaps "$1" "$work/pixmaps" || fail "the item's pixmaps could not be read"
  sizes=$(grep -E '^[0-9]+ [0-9]+$' "$work/pixmaps" | tr '\n' ',')
  [ "$sizes" = "16 16,22 22,24 24,32 32,48 48,64 64," ] || fail "the item offers the sizes $sizes"
  for size in 16 22; do
    "$facedump" "$size" 0 "$2" >"$work/reference" || fail "no reference face at $size px"
    awk -v s="$size" '$0 == s " " s {n = s + 1} n > 0 {print; n--}' "$work/pixmaps" >"$work/offered"
    off=$(diff <(tr ' ' '\n' <"$work/offered") <(tr ' ' '\n' <"$work/reference") | grep -c '^<')
    [ "$off" -eq 0 ] || fail "the $size px pixmap ($2) has $off pixels off the core's painting"
  done
}
# Gives the window the keyboard, as a person would.
focus_on() {
  for _ in $(seq 50); do
    xdotool windowfocus "$1" 2>/dev/null
    sleep 0.1
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  done
  return 1
}
# click_icon: a left click on the item in Xfce's panel, which opens the menu.
click_icon() {
  eval "$(xdotool getwindowgeometry --shell "$xfce_panel")"
  xdotool mousemove $((X + HEIGHT / 2)) $((Y + HEIGHT / 2)) click 1
  until_shown 1 20 || fail "a click on the icon opened no menu"
}

printf '[Hourvex]\r\nInitialState=off\r\n' >"$HOURVEX_WININI"
log="$work/work.log"
(cd "$work" && exec "$hourvex" work.log) >"$work/hourvex.log" 2>&1 &
hourvex_pid=$!
question=$(window_of "$hourvex_pid" '^Error$' 100) || fail "no question whether to create the missing log file"
focus_on "$question" || fail "cannot focus the question"
xdotool key Return
for _ in $(seq 100); do
  [ -f "$log" ] && break
  sleep 0.1
done
[ -f "$log" ] || fail "the log file was not created"

item=$(our_item) || fail "Hourvex registered no item (the watcher has: $(host items | tr '\n' ' '))"
until_shown 0 30 || fail "the clock is also shown elsewhere: $(shown | tr '\n' ' ')"
host show "$item" >"$work/show" || fail "the item's properties could not be read"
for want in "Title=Hourvex" "Status=Active" "Category=ApplicationStatus" "ItemIsMenu=0" \
            "ToolTip=Hourvex -- 00:00 stopped -- today 00:00 -- work.log"; do
  grep -qxF "$want" "$work/show" || fail "the item says $(tr '\n' ' ' <"$work/show"), not $want"
done
same_face "$item" stopped

xfce_panel=$(xdotool search --name '^xfce4-panel$' 2>/dev/null | while read -r w; do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" -gt 100 ] && echo "$w"
done | head -1)
[ -n "$xfce_panel" ] || fail "no Xfce panel on the screen"
click_icon
# The menu has the keyboard: S chooses "&Start Clock!".
xdotool key s
until_shown 0 20 || fail "the menu stayed open"
for _ in $(seq 50); do
  host show "$item" | grep -q 'running' && break
  sleep 0.1
done
same_face "$item" running

# The panel exits: its host and its watcher leave the bus, and its X11 tray goes with it.
kill "$panel_pid"
wait "$panel_pid" 2>/dev/null
panel_pid=""
until_shown 1 20 || fail "2 s after the host left, the clock is not shown ($(count_shown) windows)"
clock=$(shown | head -1)
[ "$(xdotool getwindowname "$clock")" = "Hourvex -- work.log" ] || fail "the clock is not the fallback window"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
[ "$(xwininfo -tree -id "$clock" | awk '/Parent window id:/ {print $4}')" = "$root" ] \
  || fail "the fallback window is embedded somewhere"

start_panel
item=$(our_item) || fail "the clock did not come back to the returning host"
until_shown 0 30 || fail "back in the host, the clock is still shown elsewhere too"

click_icon
# L chooses "&Log comment and Close ...".
xdotool key l
dialog=$(window_of "$hourvex_pid" '^Log Comment$' 100) || fail "no comment dialog"
focus_on "$dialog" || fail "cannot focus the comment dialog"
xdotool type --delay 20 "in the panel"
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$hourvex_pid" 2>/dev/null || break
  state=$(ps -o stat= -p "$hourvex_pid" 2>/dev/null)
  [ "${state:0:1}" = Z ] && break
  sleep 0.1
done
wait "$hourvex_pid"
code=$?
hourvex_pid=""
[ "$code" -eq 0 ] || fail "Hourvex ended with $code: $(cat "$work/hourvex.log")"
grep -qP '^[^\t]+\t[^\t]+\t00:00\tin the panel\r$' "$log" || fail "unexpected log: $(cat -A "$log")"
echo "PASSED: in Xfce's panel, the fallback window and the panel again; the log holds: $(tr -d '\r' <"$log" | tr '\t' '|')"
