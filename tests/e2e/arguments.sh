#!/usr/bin/env bash
# What Hourvex answers before it opens a display: -h, --help, -V and --version, an unknown option
# refused with the usage text, and a display that is missing or cannot be opened told in
# words, all without touching the settings file or creating the log. The jobs load no Qt
# library, and the clock program is found beside the front's own file, never through PATH.
#   arguments.sh PATH_OF_HOURVEX
set -uo pipefail

hourvex=${1:?usage: arguments.sh PATH_OF_HOURVEX}
fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" HOURVEX_WININI="$work/win.ini"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
cd "$work" || fail "no temporary folder"

# run EXPECTED_CODE ARGUMENTS...: runs Hourvex, keeps its output in out and err.
run() {
  local expected=$1
  shift
  timeout 20 "$hourvex" "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$expected" ] || fail "hourvex $* ended with $code, not $expected: $(cat "$work/err")"
}

for option in --help -h; do
  run 0 "$option"
  grep -q '^Usage: hourvex' "$work/out" || fail "$option printed: $(cat "$work/out")"
done
for option in --version -V; do
  run 0 "$option"
  [ "$(head -1 "$work/out")" = "hourvex 1.00" ] || fail "$option printed: $(cat "$work/out")"
done

for option in -x --bogus -work.log --help=x; do
  DISPLAY= run 2 "$option"
  [ ! -s "$work/out" ] || fail "$option printed on standard output"
  grep -qF -- "unknown option $option" "$work/err" || fail "$option: $(cat "$work/err")"
  grep -q '^Usage: hourvex' "$work/err" || fail "$option refused without the usage text"
done
# An option after a log file's word is refused too: it would become part of the name.
DISPLAY= run 2 work.log -v

env -u DISPLAY "$hourvex" work.log >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 1 ] || fail "without DISPLAY the exit code is $code"
[ "$(cat "$work/err")" = "hourvex: cannot open the display (DISPLAY is not set)" ] \
  || fail "without DISPLAY: $(cat "$work/err")"

# A display nobody serves; after --, a name that begins with - is a log file's name.
DISPLAY=:97.0 run 1 -- -odd-name.log
[ "$(cat "$work/err")" = "hourvex: cannot open the display :97.0" ] || fail "a display that is not there: $(cat "$work/err")"

# The dynamic loader's own account of every library it maps, dlopen included.
printf '01/02/26\t09:00AM\t01:00\tx\r\n' >"$work/jobs.log"
for job in --help --version "--report $work/jobs.log" "--report --help" --bogus "--status $work/jobs.log" \
  "--status --json $work/jobs.log" "--start $work/jobs.log" "--stop $work/jobs.log" "--toggle $work/jobs.log"; do
  # shellcheck disable=SC2086
  LD_DEBUG=libs timeout 20 "$hourvex" $job >/dev/null 2>"$work/libs"
  grep -q 'calling init: .*libc\.so' "$work/libs" || fail "hourvex $job: LD_DEBUG told nothing: $(head -3 "$work/libs")"
  grep -i 'libQt' "$work/libs" | head -1 | grep . && fail "hourvex $job loads Qt"
done
rm -f "$work/jobs.log" "$work/libs"

# A front alone, with the clock program of the build in PATH, starts no clock: it looks
# beside itself only.
mkdir "$work/alone"
cp "$hourvex" "$work/alone/hourvex"
PATH="$(dirname "$hourvex"):$PATH" DISPLAY= timeout 20 "$work/alone/hourvex" work.log >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 1 ] || fail "a front without its clock ended with $code: $(cat "$work/err")"
grep -qF "hourvex: cannot start the clock: $work/alone/hourvex-clock: No such file or directory" "$work/err" \
  || fail "a front without its clock said: $(cat "$work/err")"
rm -rf "$work/alone"

[ -z "$(ls -A "$work" | grep -v -e '^out$' -e '^err$')" ] || fail "files were made: $(ls -A "$work")"
echo "PASSED"
