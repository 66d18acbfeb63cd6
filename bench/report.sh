#!/usr/bin/env bash
# Measures `hourvex --report` over logs of 10 000, 1 000 000 and 10 000 000 lines (about
# 400 MB), beside, over the same sessions, the awk one-liner a user would write instead
# (minutes summed per date) and `timew summary` with the sessions imported into Timewarrior.
# Wall time and peak RSS of each, the median of --runs runs after one run that
# warms the page cache. Prints rows for bench/run.sh's table on standard output, the progress
# on standard error.
#
#   bench/report.sh [--runs N] [--hourvex PATH] [--sizes "10000 1000000 10000000"]
#                   [--timew-sizes "10000 100000 1000000"] [--timew-limit SECONDS]
#
# Timewarrior's summary takes time that grows faster than its sessions (40 s for 100 000): it
# gets at most 3 runs, each ended after --timew-limit seconds (default 300), and a size whose
# first run is ended that way is shown as "> LIMIT". The 100 000-line log is made for it alone.
#
# Needs root to install what is missing (apt-get: timewarrior, time); builds hourvex into
# $HOURVEX_BENCH_BUILD or build-bench unless --hourvex names one.
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../scripts/common.sh
source "$bench/../scripts/common.sh"
out="${HOURVEX_BENCH_BUILD:-$top/build-bench}"

runs=5
hourvex=""
sizes="10000 1000000 10000000"
timew_sizes="10000 100000 1000000"
timew_limit=300

usage() {
    sed -n '2,19p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit "${1:-0}"
}

while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --hourvex) hourvex=$2; shift 2 ;;
        --sizes) sizes=$2; shift 2 ;;
        --timew-sizes) timew_sizes=$2; shift 2 ;;
        --timew-limit) timew_limit=$2; shift 2 ;;
        -h|--help) usage 0 ;;
        *) echo "bench/report.sh: unknown option $1" >&2; usage 2 >&2 ;;
    esac
done
[ "$runs" -ge 1 ] || usage 2 >&2

packages=(timewarrior time)
if [ -z "$hourvex" ]; then packages+=(cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev); fi
install_missing "${packages[@]}" >&2
if [ -z "$hourvex" ]; then
    echo "Building hourvex in $out ..." >&2
    cmake -S "$top" -B "$out" -G Ninja >/dev/null
    ninja -C "$out" hourvex >/dev/null
    hourvex="$out/hourvex"
fi

work=$(mktemp -d -t hourvex-report-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The default settings: dates month first, the 12-hour clock, hh:mm.
: >"$work/win.ini"

# Every program runs in the same plain environment, in UTC, its output thrown away.
run_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 TZ=UTC
         HOURVEX_WININI="$work/win.ini")
mkdir -p "$work/home"

# make_sessions N LOG [TIMEWDB]: N sessions in the program's own log lines (CR LF), and the same
# sessions as Timewarrior's intervals. About four sessions a day from 1 January 1970, or as many
# more as the two-digit years' hundred years need; none overlaps another, each ends on its day.
make_sessions() {
    local lines=$1 log=$2 timew=${3:-}
    [ -n "$timew" ] && mkdir -p "$timew/data" && : >"$timew/timewarrior.cfg"
    awk -v n="$lines" -v timew="$timew" '
        function civil(z,   era, doe, yoe, doy, mp) {
            z += 719468; era = int(z / 146097); doe = z - era * 146097
            yoe = int((doe - int(doe / 1460) + int(doe / 36524) - int(doe / 146096)) / 365)
            doy = doe - (365 * yoe + int(yoe / 4) - int(yoe / 100))
            mp = int((5 * doy + 2) / 153)
            D = doy - int((153 * mp + 2) / 5) + 1
            M = mp < 10 ? mp + 3 : mp - 9
            Y = yoe + era * 400 + (M <= 2)
        }
        BEGIN {
            days = int(n / 4); if (days > 36524) days = 36524; if (days < 1) days = 1
            perday = int((n + days - 1) / days)
            slot = int(86400 / perday)
            longest = int(slot / 60) - 1; if (longest < 1) longest = 1
            lastday = -1; file = ""
            for (i = 0; i < n; i++) {
                day = int(i / perday)
                if (day != lastday) { civil(day); lastday = day }
                start = (i % perday) * slot
                start -= start % 60
                minutes = 1 + (i * 7) % longest
                h = int(start / 3600); m = int(start % 3600 / 60)
                client = i % 40
                printf "%02d/%02d/%02d\t%02d:%02d%s\t%02d:%02d\tclient %02d design\r\n",
                       M, D, Y % 100, (h % 12 == 0 ? 12 : h % 12), m, (h < 12 ? "AM" : "PM"),
                       int(minutes / 60), minutes % 60, client
                if (timew != "") {
                    name = sprintf("%s/data/%04d-%02d.data", timew, Y, M)
                    if (name != file) { if (file != "") close(file); file = name }
                    end = start + minutes * 60
                    printf "inc %04d%02d%02dT%02d%02d00Z - %04d%02d%02dT%02d%02d00Z # \"client %02d design\"\n",
                           Y, M, D, h, m, Y, M, D, int(end / 3600), int(end % 3600 / 60), client >file
                }
            }
        }' >"$log"
}

# The one-liner: minutes summed per date, hh:mm elapsed times only.
awk_program='{ split($3, t, ":"); m[$1] += t[1] * 60 + t[2] } END { for (d in m) print d, m[d] / 60 }'

# shellcheck source=samples.sh
source "$bench/samples.sh"
ratio_digits=1

# measure KEY RUNS LIMIT COMMAND...: one warm-up run, then RUNS runs; wall seconds (the
# clock around the run, less the time the same run of `true' takes: env, GNU time and timeout
# start first) and peak RSS (KiB, GNU time). A run that takes longer than LIMIT seconds is ended, counted as LIMIT, marks the
# key as cut short, and is the last. A run that fails gives the key no figure at all, only
# why it is not measured: the time of a command that did not run is no figure.
declare -A cut_short=()
declare -A not_measured=()
overhead=0
measure() {
    local key=$1 count=$2 limit=$3 r status
    shift 3
    if [ "$1" != env ] && ! command -v "$1" >/dev/null; then
        not_measured[$key]="$1 is not installed"
        return
    fi
    for ((r = 0; r <= count; r++)); do
        status=0
        local before after
        before=$(date +%s%N)
        "${run_env[@]}" /usr/bin/time -f '%M' -o "$work/time" timeout "$limit" "$@" >/dev/null 2>"$work/stderr" </dev/null ||
            status=$?
        after=$(date +%s%N)
        if [ "$status" -eq 124 ]; then
            cut_short[$key]=1
            add_sample "time:$key" "$limit"
            return
        fi
        if [ "$status" -ne 0 ]; then
            local said
            said=$(head -c 120 "$work/stderr" | tr '\n' ' ')
            not_measured[$key]="it failed, exit status $status${said:+: $said}"
            unset "samples[time:$key]" "samples[rss:$key]"
            return
        fi
        # The warm-up run fills the page cache and the programs' own caches.
        [ "$r" -eq 0 ] && continue
        # GNU time writes a note before the figure when the program exits with a status.
        add_sample "time:$key" "$(awk -v a="$before" -v b="$after" -v o="$overhead" \
            'BEGIN { t = (b - a) / 1e9 - o; printf "%.4f", t < 0 ? 0 : t }')"
        add_sample "rss:$key" "$(tail -n1 "$work/time")"
    done
}

row() { printf '%-42s %9s %9s %9s  %-22s %s\n' "$@"; }
# figure_row LABEL KEY FORMAT SCALE [COMPARISON [BUDGET]]: the key's median, min and max, each
# divided by SCALE.
figure_row() {
    local label=$1 key=$2 format=$3 scale=$4 comparison=${5:-} budget=${6:-} m lo hi n
    if [ -n "${not_measured[${key#*:}]:-}" ]; then
        printf '%-42s not measured (%s)\n' "$label" "${not_measured[${key#*:}]}"
        return
    fi
    read -r m lo hi n <<<"$(stats "$key")"
    if [ "$n" -eq 0 ]; then row "$label" - - - "$comparison" "$budget"; return; fi
    row "$label" $(awk -v f="$format" -v s="$scale" -v a="$m" -v b="$lo" -v c="$hi" \
        'BEGIN { printf f " " f " " f, a / s, b / s, c / s }') "$comparison" "$budget"
}
# 10000000 as "10 000 000".
spaced() { sed ':a;s/\B[0-9]\{3\}\>/ &/;ta' <<<"$1"; }
declare -A labels=()

measure chain "$runs" 60 true
overhead=$(median time:chain)

# Every size asked for, smallest first; Timewarrior's own sizes get the others' figures too.
all_sizes=$(tr ' ' '\n' <<<"$sizes $timew_sizes" | grep -v '^$' | sort -n -u | tr '\n' ' ')
for size in $all_sizes; do
    label=$(spaced "$size")
    timew_db=""
    [[ " $timew_sizes " == *" $size "* ]] && timew_db="$work/timew.$size"
    echo "Report: making $label sessions ..." >&2
    make_sessions "$size" "$work/$size.log" "$timew_db"
    echo "Report: $label lines, $runs runs each ..." >&2
    measure "day:$size" "$runs" 3600 "$hourvex" --report "$work/$size.log"
    measure "week:$size" "$runs" 3600 "$hourvex" --report --by week "$work/$size.log"
    measure "awk:$size" "$runs" 3600 awk -F'\t' "$awk_program" "$work/$size.log"
    if [ -n "$timew_db" ] && ! command -v timew >/dev/null; then
        not_measured[timew:$size]="timewarrior is not installed"
    elif [ -n "$timew_db" ]; then
        echo "Report: timew summary over $label sessions, at most $timew_limit s a run ..." >&2
        measure "timew:$size" "$((runs < 3 ? runs : 3))" "$timew_limit" env TIMEWARRIORDB="$timew_db" timew summary :all
    fi
    labels[$size]=$label
    rm -f "$work/$size.log"
    [ -n "$timew_db" ] && rm -rf "$timew_db"
done
measure floor "$runs" 60 "$hourvex" --report --help

first=${all_sizes%% *}
last=${all_sizes% }
last=${last##* }
timew_version=$(timew --version 2>/dev/null || echo "(not installed)")
echo "Report: \`hourvex --report' over logs of the program's own lines, beside awk ($(readlink -f "$(command -v awk)" | xargs basename)) and timew $timew_version"
echo "  (hourvex is \`hourvex --report', by day unless --by says otherwise; wall time in s and peak RSS in MiB"
echo "  from GNU time, $runs runs each after a warm-up, logs in the page cache; the $(awk -v o="$overhead" 'BEGIN { printf "%.1f", o * 1000 }') ms a run of \`true' takes"
echo "  through the same env, time and timeout is taken off every time)"
# timew_row SIZE: the row of Timewarrior over SIZE sessions, beside hourvex over the same log.
timew_row() {
    local size=$1 key="time:timew:$1" label=${labels[$1]} t
    if [ -n "${not_measured[timew:$size]:-}" ]; then
        figure_row "  timew summary, $label sessions" "$key" "%.3f" 1
        return
    fi
    t=$(median "time:day:$size")
    local m
    m=$(median "$key")
    if [ -n "${cut_short[timew:$size]:-}" ]; then
        local times
        times=$(ratio "$m" "$t")
        row "  timew summary, $label sessions" "> $m" - - "÷ hourvex > $times" \
            "$([ "$size" = 1000000 ] && echo "≥ 10 × hourvex: $(ratio_verdict at_least "$key" "time:day:$size" 10 | sed 's/(/(over /')")"
        return
    fi
    figure_row "  timew summary, $label sessions" "$key" "%.3f" 1 "÷ hourvex $(ratio "$m" "$t")" \
        "$([ "$size" = 1000000 ] && echo "≥ 10 × hourvex: $(ratio_verdict at_least "$key" "time:day:$size" 10)")"
}

for size in $all_sizes; do
    label=${labels[$size]}
    t=$(median "time:day:$size")
    budget=""
    [ "$size" = 1000000 ] && budget="≤ 0.3 s: $(verdict at_most "time:day:$size" 0.3)"
    figure_row "  hourvex, $label lines" "time:day:$size" "%.3f" 1 "" "$budget"
    figure_row "  hourvex --by week, $label lines" "time:week:$size" "%.3f" 1
    a=$(ratio "$(median "time:awk:$size")" "$t")
    figure_row "  awk one-liner, $label lines" "time:awk:$size" "%.3f" 1 "÷ hourvex $a" \
        "$([ "$size" = 1000000 ] && echo "≥ 3 × hourvex: $(ratio_verdict at_least "time:awk:$size" "time:day:$size" 3)")"
    [ -n "${samples[time:timew:$size]:-}${not_measured[timew:$size]:-}" ] && timew_row "$size"
done
echo "  peak RSS (MiB):"
figure_row "  hourvex --help (the floor)" "rss:floor" "%.1f" 1024
for size in $all_sizes; do
    label=${labels[$size]}
    budget="" comparison=""
    if [ "$size" = "$last" ] && [ "$last" != "$first" ]; then
        grown=$(awk -v a="$(median "rss:week:$size")" -v b="$(median "rss:week:$first")" 'BEGIN { printf "%+.2f", (a - b) / 1024 }')
        comparison="${labels[$first]} lines $grown"
        # The growth's interval: the widest the two sizes' intervals allow.
        local_lo=$(interval "rss:week:$size") local_first=$(interval "rss:week:$first")
        budget="≤ +1 MB: $(awk -v a="$local_lo" -v b="$local_first" 'BEGIN {
            split(a, x, " "); split(b, y, " ")
            if (x[1] == "-" || y[1] == "-") { print "not measured"; exit }
            lo = (x[1] - y[2]) / 1024; hi = (x[2] - y[1]) / 1024
            v = hi * 1024 <= 1000 ? "met" : (lo * 1024 > 1000 ? "MISSED" : "at the edge")
            printf "%s (%+.2f–%+.2f)\n", v, lo, hi }')"
    fi
    figure_row "  hourvex --by week, $label lines" "rss:week:$size" "%.1f" 1024 "$comparison" "$budget"
done
for size in $all_sizes; do
    figure_row "  hourvex, ${labels[$size]} lines" "rss:day:$size" "%.1f" 1024
    figure_row "  awk one-liner, ${labels[$size]} lines" "rss:awk:$size" "%.1f" 1024
    [ -n "${samples[rss:timew:$size]:-}${not_measured[timew:$size]:-}" ] &&
        figure_row "  timew summary, ${labels[$size]} sessions" "rss:timew:$size" "%.1f" 1024
done
true
