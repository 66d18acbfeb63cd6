#!/usr/bin/env bash
# The clock as the X11 system tray's icon, in trayer or in Xfce's panel with no
# StatusNotifierItem host for Hourvex (it runs with no session bus, the panel on one of its
# own). The icon is embedded in the tray and shows, pixel for pixel, the core's painting of
# the face at the size the tray gave it: as it starts, after the clock has ticked (its
# calendar sped up thirtyfold by libfaketime, so a minute passes in two seconds), and after a
# window covering it has gone. The pointer at rest over it shows the tooltip, and a left click
# opens the menu. The tray exits: within 2 s the clock is the fallback window; the tray comes
# back: the icon is embedded in it again and shows the face, and the window is gone. SIGTERM
# ends Hourvex with its session logged.
#   tray.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP trayer|xfce4-panel
# Exits 77 (skipped) where no X server can start, or the tray or libfaketime is missing.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"
source "$(dirname "$0")/xfcepanel.sh"

hourvex=${1:?usage: tray.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP trayer|xfce4-panel}
facedump=${2:?usage: tray.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP trayer|xfce4-panel}
tray=${3:?usage: tray.sh PATH_OF_HOURVEX PATH_OF_FACE_DUMP trayer|xfce4-panel}
skip() { echo "SKIPPED ($tray): $*"; exit 77; }
fail() { echo "FAILED ($tray): $*"; [ -n "${work:-}" ] && tail -n 5 "$work"/*.log; exit 1; }

for tool in xdotool xwininfo import xmessage; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
case $tray in
  trayer) command -v trayer >/dev/null || skip "trayer is not installed" ;;
  xfce4-panel) check_panel_tools ;;
  *) fail "unknown tray $tray" ;;
esac
faketime=$(faketime_library) || skip "libfaketime is not installed (apt-get install faketime)"
# A program built with AddressSanitizer needs its runtime loaded before any other library.
asan=$(ldd "$hourvex" 2>/dev/null | awk '/libasan/ { print $3; exit }')
preload=$faketime
[ -n "$asan" ] && preload="$asan:$faketime"

work=$(mktemp -d)
xvfb_pid="" bus_pid="" xfconfd_pid="" panel_pid="" hourvex_pid="" cover_pid=""
cleanup() {
  # Only the processes this test started, by their ids, the bus's clients before the bus.
  for pid in "$hourvex_pid" "$cover_pid" "$panel_pid" "$xfconfd_pid" "$bus_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" HOURVEX_WININI="$work/win.ini"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')

start_tray() {
  case $tray in
    trayer)
      # trayer now and then dies as it starts on a busy machine: it gets three tries.
      for _ in 1 2 3; do
        trayer --edge bottom --align right --widthtype request --height 24 >>"$work/tray.log" 2>&1 &
        panel_pid=$!
        window_of "$panel_pid" '^panel$' 100 >/dev/null && sleep 0.5 && kill -0 "$panel_pid" 2>/dev/null && return 0
        kill "$panel_pid" 2>/dev/null && wait "$panel_pid" 2>/dev/null
      done
      panel_pid=""
      fail "trayer did not start" ;;
    xfce4-panel) start_panel ;;
  esac
}
[ "$tray" = xfce4-panel ] && start_panel_bus "$work"
start_tray

# The clock: the visible window of Hourvex, and where it lies.
clock() { xdotool search --onlyvisible --classname hourvex 2>/dev/null | head -1; }
parent_of() { xwininfo -tree -id "$1" | awk '/Parent window id:/ {print $4}'; }
# until_embedded TENTHS: waits until the clock is an icon embedded in the tray; sets icon.
until_embedded() {
  for _ in $(seq "$1"); do
    icon=$(clock)
    if [ -n "$icon" ] && [ "$(parent_of "$icon")" != "$root" ]; then
      [ "$(xdotool search --onlyvisible --classname hourvex 2>/dev/null | wc -l)" -eq 1 ] && return 0
    fi
    sleep 0.1
  done
  return 1
}
# shown_minute: the minute whose running face (hh:mm) the icon shows, to the pixel, as the
# core paints it at the icon's size; fails when it shows none of the first 30.
shown_minute() {
  geometry=$(xdotool getwindowgeometry --shell "$icon" 2>/dev/null) || fail "the icon has gone"
  eval "$geometry"
  [ "$WIDTH" -eq "$HEIGHT" ] || fail "the icon is $WIDTH x $HEIGHT"
  [ "$WIDTH" -ge 16 ] || fail "the tray left the icon $WIDTH pixels"
  # import waits for ever on a window that has gone.
  timeout 10 import -window "$icon" -depth 8 rgb:- 2>/dev/null | od -An -v -tx1 -w3 | tr -d ' ' | tr a-f A-F |
    sed 's/^/FF/' >"$work/shown" || fail "the icon's pixels could not be read"
  [ "$(grep -c . "$work/shown")" -eq $((WIDTH * WIDTH)) ] || fail "the icon's pixels could not be read"
  for minute in $(seq 0 30); do
    [ -s "$work/face.$WIDTH.$minute" ] ||
      "$facedump" "$WIDTH" $((minute * 60)) running | tail -n +2 | tr ' ' '\n' >"$work/face.$WIDTH.$minute" ||
      fail "no reference face at $WIDTH px"
    cmp -s "$work/shown" "$work/face.$WIDTH.$minute" && { echo "$minute"; return 0; }
  done
  best=$(for minute in $(seq 0 30); do
    diff "$work/shown" "$work/face.$WIDTH.$minute" | grep -c '^<'
  done | sort -n | head -1)
  echo "the icon shows no face of the core's: at best $best pixels off" >&2
  return 1
}

printf '[Hourvex]\r\nInitialState=on\r\nFormat=hh:mm\r\n' >"$HOURVEX_WININI"
log="$work/work.log"
: >"$log"
# Hourvex itself never sees the panel's bus: Xfce's panel is its X11 tray only.
(cd "$work" && LD_PRELOAD="$preload" FAKETIME="+0 x30" DBUS_SESSION_BUS_ADDRESS=disabled: \
  exec "$hourvex" work.log) >"$work/hourvex.log" 2>&1 &
hourvex_pid=$!

until_embedded 100 || fail "no icon embedded in the tray"
first=$(shown_minute) || fail "as it starts"
for _ in $(seq 50); do
  minute=$(shown_minute) || fail "after a tick"
  [ "$minute" -gt "$first" ] && break
  sleep 0.2
done
[ "$minute" -gt "$first" ] || fail "the icon stayed at minute $first"

# A window over the icon, then gone: what it covered is the face again.
eval "$(xdotool getwindowgeometry --shell "$icon")"
xmessage -geometry "80x60+$((X - 20))+$((Y - 20))" -bg yellow cover >/dev/null 2>&1 &
cover_pid=$!
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^xmessage$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.2
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null
cover_pid=""
sleep 0.3
shown_minute >/dev/null || fail "after an expose"

# The pointer at rest over the icon shows the tooltip; away, it goes.
shown_count() { xdotool search --onlyvisible --classname hourvex 2>/dev/null | wc -l; }
until_count() {
  for _ in $(seq "$2"); do
    [ "$(shown_count)" -eq "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
xdotool mousemove 512 384
sleep 0.2
xdotool mousemove --window "$icon" $((WIDTH / 2)) $((HEIGHT / 2))
until_count 2 30 || fail "the pointer over the icon showed no tooltip"
xdotool mousemove 512 384
until_count 1 20 || fail "the tooltip stayed once the pointer left the icon"

xdotool mousemove --window "$icon" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
until_count 2 20 || fail "a click on the icon opened no menu"
xdotool key Escape
until_count 1 20 || fail "Escape left the menu open"

# The tray exits, and comes back.
kill "$panel_pid"
wait "$panel_pid" 2>/dev/null
panel_pid=""
for _ in $(seq 20); do
  window=$(clock)
  [ -n "$window" ] && [ "$(parent_of "$window")" = "$root" ] && break
  sleep 0.1
done
[ -n "$window" ] && [ "$(xdotool getwindowname "$window")" = "Hourvex -- work.log" ] \
  && [ "$(parent_of "$window")" = "$root" ] || fail "2 s after the tray exited, the clock is not the fallback window"
start_tray
until_embedded 30 || fail "the clock did not come back to the returning tray"
shown_minute >/dev/null || fail "back in the tray"

kill -TERM "$hourvex_pid"
wait "$hourvex_pid"
code=$?
hourvex_pid=""
[ "$code" -eq 0 ] || fail "Hourvex ended with $code: $(cat "$work/hourvex.log")"
grep -qP '^[^\t]+\t[^\t]+\t00:[0-9][0-9]\t' "$log" || fail "unexpected log: $(cat -A "$log")"
echo "PASSED ($tray): the face to the pixel at $WIDTH px, minutes $first to $minute, after an expose and back in the tray"
