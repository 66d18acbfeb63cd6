#!/usr/bin/env bash
# The real program's report from a shell, as over ssh: `hourvex --report --week LOG` prints the
# week's table with no display at all, over the log and a copy of it as over the log alone,
# and with a display named that cannot be opened, since the report never asks for one; on a
# terminal the rows get bars, piped they do not.
#   report.sh PATH_OF_HOURVEX
set -uo pipefail
export LC_ALL=C

hourvex=${1:?usage: report.sh PATH_OF_HOURVEX}
fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOURVEX_WININI="$work/win.ini"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
printf '[intl]\niTime=1\n' >"$work/win.ini"
# A session today and one long before this week, in the default date order.
printf '%s\t09:05\t01:15\tdesign\r\n%s\t10:00\t02:00\t\r\n' "$(date +%m/%d/%y)" \
  "$(date -d '-40 days' +%m/%d/%y)" >"$work/work.log"
today=$(date '+%Y-%m-%d %a')

check_table() {
  local what=$1 status=$2 output=$3
  [ "$status" -eq 0 ] || fail "$what: exit status $status: $output"
  grep -q "^$today  *1  *1:15  *1\.25" <<<"$output" || fail "$what: no row for today in: $output"
  grep -q '^total  *1  *1:15  *1\.25' <<<"$output" || fail "$what: the total is not the week's: $output"
}

output=$(env -u DISPLAY "$hourvex" --report --week "$work/work.log" 2>&1)
check_table "no display" $? "$output"
grep -q $'\xe2\x96' <<<"$output" && fail "bars in piped output: $output"

# A copy of the log beside it adds nothing, and standard error says so.
cp "$work/work.log" "$work/copy.log"
output=$(env -u DISPLAY "$hourvex" --report --week "$work/work.log" "$work/copy.log" 2>"$work/errors")
check_table "a log and its copy" $? "$output"
grep -q "copy.log: 1 session stands in an earlier log too and counts once" "$work/errors" ||
  fail "the copied lines are not told: $(cat "$work/errors")"

output=$(DISPLAY=:65000 "$hourvex" --report --week "$work/work.log" 2>&1)
check_table "a display that cannot be opened" $? "$output"

if command -v script >/dev/null; then
  env -u DISPLAY script -qec "'$hourvex' --report --week '$work/work.log'" /dev/null >"$work/terminal"
  status=$?
  check_table "on a terminal" "$status" "$(tr -d '\r' <"$work/terminal")"
  grep -q "^$today .*"$'\xe2\x96\x88' "$work/terminal" || fail "no bar on a terminal: $(cat "$work/terminal")"
fi
echo "report printed without a display"
