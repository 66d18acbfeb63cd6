#!/usr/bin/env bash
# A display that refuses the clock's first connection, as a server resetting after its last
# client left does, and answers the next: the clock comes up on it, in the process that was
# started, with nothing said on standard error; the connection that found the display
# answering is let go once Qt has its own. The display is a stand-in that closes its first
# connection and hands every later one to a private X server.
#   display_late.sh PATH_OF_HOURVEX [--closing-after-the-look]
# With --closing-after-the-look the stand-in closes the first connection only after the clock
# has looked whether it may write to it, and before it writes: the clock's first wait on a
# socket is held half a second (by strace) for that. A write to the closed connection fails
# and must not end the process.
set -uo pipefail

hourvex=${1:?usage: display_late.sh PATH_OF_HOURVEX [--closing-after-the-look]}
closing_late=false
[ "${2:-}" = --closing-after-the-look ] && closing_late=true
fail() { echo "FAILED: $*"; exit 1; }
command -v python3 >/dev/null || { echo "SKIPPED: python3 is not installed"; exit 77; }
command -v xdotool >/dev/null || { echo "SKIPPED: xdotool is not installed"; exit 77; }
if $closing_late; then
  command -v strace >/dev/null || { echo "SKIPPED: strace is not installed"; exit 77; }
  strace -qq -o /dev/null true 2>/dev/null || { echo "SKIPPED: strace cannot trace here"; exit 77; }
fi

work=$(mktemp -d)
number="" proxy_pid="" hourvex_pid="" xvfb_pid="" tracer_pid=""
cleanup() {
  [ -z "$hourvex_pid" ] || kill -TERM "$hourvex_pid" 2>/dev/null
  [ -z "$tracer_pid" ] || kill -TERM "$tracer_pid" 2>/dev/null
  [ -z "$proxy_pid" ] || kill "$proxy_pid" 2>/dev/null
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
  if [ -n "$number" ]; then
    [ "$(tr -d ' ' <"/tmp/.X$number-lock" 2>/dev/null)" = "$$" ] && rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
  fi
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"
start_private_display "$work"
server=$DISPLAY

# A display number of the stand-in's own, held by a lock file as an X server holds its own, so
# no server started meanwhile takes it.
mkdir -p /tmp/.X11-unix
for candidate in $(seq 180 230); do
  if (set -o noclobber; printf '%10d\n' $$ >"/tmp/.X$candidate-lock") 2>/dev/null; then
    if [ -e "/tmp/.X11-unix/X$candidate" ]; then rm -f "/tmp/.X$candidate-lock"; continue; fi
    number=$candidate
    break
  fi
done
[ -n "$number" ] || { echo "SKIPPED: no display number free"; exit 77; }

python3 - "/tmp/.X11-unix/X$number" "/tmp/.X11-unix/X${server#:}" "$work/proxy.log" "$closing_late" <<'PROXY' &
import os, socket, sys, threading, time
listen_path, server_path, log_path, closing_late = sys.argv[1:5]
log = open(log_path, "a", buffering=1)
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(listen_path)
os.chmod(listen_path, 0o777)
listener.listen(8)
log.write("listening\n")

def pump(source, target, serial, last):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    try:
        target.shutdown(socket.SHUT_WR)
    except OSError:
        pass
    if last:
        log.write("closed %d\n" % serial)

serial = 0
while True:
    client, _ = listener.accept()
    serial += 1
    log.write("connected %d\n" % serial)
    if serial == 1:
        if closing_late == "true":
            time.sleep(0.2)
        client.close()
        continue
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    upstream.connect(server_path)
    threading.Thread(target=pump, args=(client, upstream, serial, False), daemon=True).start()
    threading.Thread(target=pump, args=(upstream, client, serial, True), daemon=True).start()
PROXY
proxy_pid=$!
for _ in $(seq 50); do grep -q listening "$work/proxy.log" 2>/dev/null && break; sleep 0.1; done
grep -q listening "$work/proxy.log" 2>/dev/null || fail "the stand-in display did not start"

export HOURVEX_WININI="$work/win.ini" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
printf '[Hourvex]\nInitialState=On\n' >"$HOURVEX_WININI"
: >"$work/late.log"
cd "$work" || fail "no work folder"
if $closing_late; then
  DISPLAY=":$number" strace -f -qq -o "$work/trace" -e trace=poll,writev -e inject=poll:delay_exit=500000:when=1 \
    "$hourvex" late.log >"$work/out" 2>"$work/err" &
  tracer_pid=$!
  for _ in $(seq 50); do hourvex_pid=$(pgrep -P "$tracer_pid" | head -1); [ -n "$hourvex_pid" ] && break; sleep 0.1; done
  [ -n "$hourvex_pid" ] || fail "strace started no clock: $(cat "$work/err")"
else
  DISPLAY=":$number" "$hourvex" late.log >"$work/out" 2>"$work/err" &
  hourvex_pid=$!
fi
# Two starts of Qt, one after the other: beside a full parallel run of sanitized tests the
# clock once took over 20 s to show. What the stand-in saw tells a slow start from a lost one.
clock=$(window_of "$hourvex_pid" '^Hourvex -- late.log$' 600) || {
  kill -0 "$hourvex_pid" 2>/dev/null && state="still running" || state="ended"
  fail "no clock on a display that answered at the second try (the process $state): $(cat "$work/err"); the stand-in saw: $(tr '\n' ' ' <"$work/proxy.log")"
}
[ -n "$clock" ] || fail "no clock"
kill -0 "$hourvex_pid" 2>/dev/null || fail "the clock is not the process that was started"
[ ! -s "$work/err" ] || fail "the start said: $(cat "$work/err")"
grep -q '^connected 3$' "$work/proxy.log" || fail "Qt made no connection of its own: $(cat "$work/proxy.log")"
# The connection that found the display answering goes once Qt has its own; Qt's stays.
for _ in $(seq 50); do grep -q '^closed 2$' "$work/proxy.log" && break; sleep 0.1; done
grep -q '^closed 2$' "$work/proxy.log" || fail "the connection that found the display answering is still held: $(cat "$work/proxy.log")"
grep -q '^closed 3$' "$work/proxy.log" && fail "Qt's own connection closed"
if $closing_late; then
  grep -q 'EPIPE' "$work/trace" || fail "the clock never wrote to the closed connection: $(head -3 "$work/trace")"
fi
echo "PASSED"
