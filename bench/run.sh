#!/usr/bin/env bash
# Measures Hourvex from the outside, beside a bare Qt 6 program, a plain Xlib window (the
# physical floor) and, with --peers, the time trackers a user might pick instead, and prints
# one table: start-up to the first window, the command line's jobs (--status, --report, --help)
# answered without Qt, memory after 10 s, the cost of idling with the clock running, and the
# closing write with the teardown after it. Every program runs under Xvfb
# with no window manager, in a fresh folder, HOME and runtime folder of its own, with a font
# cache of its own made before any timing; every figure is the median of --runs runs with min
# and max. --repeat N runs the whole benchmark N times in a row and ends with each budget's
# median ratio, its spread and the verdict of every run. The rows of bench/report.sh (the
# report over large logs, some minutes) join the table unless --no-report.
#
#   bench/run.sh [--runs N] [--idle-seconds N] [--peers] [--peer-idle-seconds N] [--repeat N]
#                [--no-report] [--idle-only | --startup-only]
#
# --idle-only measures the idle cost alone (the clock's tick), with no start-up, memory,
# closing or report rows. --startup-only measures the start-up rows alone (the peers' too
# are left out), with the same rounds and intervals as a whole run.
#
# Needs root to install what is missing (apt-get); builds hourvex and the bench's own tools
# (bench/CMakeLists.txt) into the build folder, $HOURVEX_BENCH_BUILD or build-bench.
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../scripts/common.sh
source "$bench/../scripts/common.sh"
out="${HOURVEX_BENCH_BUILD:-$top/build-bench}"

runs=5
idle_seconds=120
peer_idle_seconds=""
with_peers=0
repeat=1
with_report=1
idle_only=0
startup_only=0
arguments=("$@")
settle_seconds=10
# Twenty peers starting at once on a small machine take a while to come to rest.
peer_settle_seconds=30

usage() {
    sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit "${1:-0}"
}

while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --idle-seconds) idle_seconds=$2; shift 2 ;;
        --peer-idle-seconds) peer_idle_seconds=$2; shift 2 ;;
        --peers) with_peers=1; shift ;;
        --repeat) repeat=$2; shift 2 ;;
        --no-report) with_report=0; shift ;;
        --idle-only) idle_only=1; shift ;;
        --startup-only) startup_only=1; shift ;;
        -h|--help) usage 0 ;;
        *) echo "bench/run.sh: unknown option $1" >&2; usage 2 >&2 ;;
    esac
done
[ -n "$peer_idle_seconds" ] || peer_idle_seconds=$idle_seconds
[ "$startup_only" -eq 0 ] || with_peers=0
[ $((idle_only + startup_only)) -le 1 ] && [ "$runs" -ge 1 ] && [ "$idle_seconds" -ge 1 ] && [ "$peer_idle_seconds" -ge 1 ] && [ "$repeat" -ge 1 ] || usage 2 >&2

# ---- --repeat: the whole benchmark again, then each budget across the runs ------------------

if [ "$repeat" -gt 1 ]; then
    once=()
    for ((i = 0; i < ${#arguments[@]}; i++)); do
        if [ "${arguments[i]}" = --repeat ]; then i=$((i + 1)); else once+=("${arguments[i]}"); fi
    done
    budgets=$(mktemp -d -t hourvex-bench-budgets.XXXXXX)
    trap 'rm -rf "$budgets"' EXIT
    for ((r = 1; r <= repeat; r++)); do
        echo "Run $r of $repeat ..." >&2
        HOURVEX_BENCH_BUDGETS="$budgets/$(printf %03d "$r")" "${BASH_SOURCE[0]}" "${once[@]}"
        echo
    done
    echo "Budgets over $repeat runs: the median ratio (or figure), min and max, and each run's verdict"
    cat "$budgets"/* | awk -F '\t' -v runs="$repeat" '
        !($1 in seen) { seen[$1] = 1; order[++n] = $1; limit[$1] = $3 }
        { value[$1, ++count[$1]] = $2; verdicts[$1] = verdicts[$1] " " $4 }
        END {
            for (i = 1; i <= n; i++) {
                k = order[i]; m = count[k]
                for (a = 1; a <= m; a++) v[a] = value[k, a]
                for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (v[b] + 0 < v[a] + 0) { t = v[a]; v[a] = v[b]; v[b] = t }
                med = m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
                printf "  %-52s %8.2f %8.2f %8.2f  %-10s%s\n", k, med, v[1], v[m], limit[k], verdicts[k]
            }
        }'
    exit 0
fi

# ---- what the bench needs -----------------------------------------------------------------

packages=(cmake ninja-build g++ gcc pkgconf libglib2.0-dev libgtest-dev libgmock-dev qt6-base-dev libx11-dev
          xvfb xdotool trayer dbus-daemon fontconfig)
# Each peer: the Debian package, the program it starts, a label for the table.
peer_table=(
    "ktimetracker ktimetracker KTimeTracker"
    "charmtimetracker charmtimetracker Charm"
    "gtimelog gtimelog GTimeLog"
    "hamster-time-tracker hamster Hamster"
)
if [ "$with_peers" -eq 1 ]; then
    for row in "${peer_table[@]}"; do packages+=("${row%% *}"); done
    packages+=(python3-gi-cairo)
fi
install_missing "${packages[@]}"

echo "Building hourvex and the bench's tools in $out ..." >&2
cmake -S "$top" -B "$out" -G Ninja >/dev/null
ninja -C "$out" hourvex >/dev/null
cmake -S "$bench" -B "$out/bench" -G Ninja >/dev/null
ninja -C "$out/bench" >/dev/null
# The front, and the clock program it starts for a clock.
hourvex="$out/hourvex"
clock="$out/hourvex-clock"
spawn="$out/bench/spawn"
bareqt="$out/bench/bareqt"
xwatch="$out/bench/xwatch"
xfloor="$out/bench/xfloor"

peers=()   # "label program" of each peer that is installed
if [ "$with_peers" -eq 1 ]; then
    for row in "${peer_table[@]}"; do
        read -r _ program label <<<"$row"
        if command -v "$program" >/dev/null; then peers+=("$label $program"); else echo "No $program: $label left out" >&2; fi
    done
fi

# ---- the bench's own processes and files ----------------------------------------------------

work=$(mktemp -d -t hourvex-bench.XXXXXX)
started_pids="$work/pids"
: >"$started_pids"

parent_of() {
    local line rest
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 0
    rest=${line##*) }
    read -r _ rest _ <<<"$rest"
    echo "$rest"
}

# R, S, Z, ... of a process; nothing once it is gone.
state_of() {
    local line rest
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 0
    rest=${line##*) }
    echo "${rest%% *}"
}

# Ends what the bench started and has not ended yet, each by its id: a PID is only taken to be
# still ours while it is a child of this script (Xvfb, trayer's and each program's xwatch), and
# a measured program's process group only while its leader is a child of one of those.
cleanup() {
    local pid group
    if [ -f "$started_pids.groups" ]; then
        while read -r group; do
            [ -n "$group" ] || continue
            pid=$(parent_of "$group")
            [ -n "$pid" ] && [ "$(parent_of "$pid")" = "$$" ] && kill -KILL -- "-$group" 2>/dev/null || true
        done <"$started_pids.groups"
    fi
    while read -r pid; do
        [ -n "$pid" ] || continue
        [ "$(parent_of "$pid")" = "$$" ] && kill -KILL -- "$pid" 2>/dev/null || true
    done <"$started_pids"
    wait 2>/dev/null || true
    stop_xvfbs
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The shell's own clock reading (the same clock as xwatch's), with no process started for it.
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$t"; }

# The Xvfb servers running: "PID DISPLAY-NUMBER" each.
xvfbs="$work/xvfbs"
: >"$xvfbs"

# Starts an Xvfb of its own; sets DISPLAY_STARTED to its display.
start_xvfb() {
    local number="$work/display.$RANDOM$RANDOM"
    # -noreset: a server resets when its last client leaves, and refuses connections meanwhile.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
    local pid=$!
    # Ended by its id (stop_xvfbs); bash need not report that.
    disown "$pid"
    local tries=0
    until [ -s "$number" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.05
    done
    echo "$pid $(head -n1 "$number")" >>"$xvfbs"
    DISPLAY_STARTED=":$(head -n1 "$number")"
}

# Ends every Xvfb started so far. A server ended by SIGTERM removes its socket and lock file;
# one that has not gone within 2 s is killed, and what it leaves is removed while the lock
# file still names it.
stop_xvfbs() {
    local pid number tries lock
    [ -s "$xvfbs" ] || return 0
    while read -r pid number; do
        [ "$(parent_of "$pid")" = "$$" ] && kill -TERM "$pid" 2>/dev/null || true
    done <"$xvfbs"
    while read -r pid number; do
        tries=0
        while [ "$(parent_of "$pid")" = "$$" ] && [ "$(state_of "$pid")" != Z ] && [ "$tries" -lt 100 ]; do
            sleep 0.02
            tries=$((tries + 1))
        done
        if [ "$(parent_of "$pid")" = "$$" ] && [ "$(state_of "$pid")" != Z ]; then
            kill -KILL "$pid" 2>/dev/null || true
            lock="/tmp/.X$number-lock"
            if [ "$(tr -d ' ' <"$lock" 2>/dev/null)" = "$pid" ]; then
                rm -f "/tmp/.X11-unix/X$number" "$lock"
            fi
        fi
    done <"$xvfbs"
    : >"$xvfbs"
}

# A tray on the display: trayer, which holds the system tray selection once its panel maps.
# trayer now and then dies as it starts on a busy machine: it gets three tries.
start_tray() {
    local display=$1 attempt tries events pid
    for attempt in 1 2 3; do
        events="$work/trayer.$RANDOM$RANDOM"
        DISPLAY="$display" "$xwatch" trayer --edge top --align right --height 32 --widthtype pixel --width 160 \
            >"$events" 2>/dev/null &
        echo "$!" >>"$started_pids"
        disown "$!"
        tries=0
        until grep -q '^map ' "$events" 2>/dev/null; do
            tries=$((tries + 1))
            grep -q '^exit ' "$events" 2>/dev/null && break
            [ "$tries" -lt 1500 ] || break
            sleep 0.01
        done
        pid=$(awk '/^start /{print $2; exit}' "$events")
        [ -n "$pid" ] && echo "$pid" >>"$started_pids.groups"
        grep -q '^map ' "$events" && return 0
        [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null || true
    done
    return 1
}

# The settings of every Hourvex run: the clock running in hh:mm, no autosave.
write_settings() {
    printf '[Hourvex]\nInitialState=On\nFormat=hh:mm\nAutoSave=Never\nLogComment=No\n' >"$1"
}

# A log of N lines in the program's own line format; flushed, so no closing fsync pays for it.
# Its dates run forward from 1990 to 2025 as a log's do when sessions are appended as they
# end (twelve months of 28 days a year), so a start reads only the end of it for today's total.
make_log() {
    local lines=$1 file=$2
    mkdir -p "$(dirname "$file")"
    awk -v n="$lines" 'BEGIN {
        days = 36 * 12 * 28
        for (i = 0; i < n; i++) {
            d = int(i * days / n)
            printf "%02d/%02d/%02d\t%02d:%02d%s\t%02d:%02d\tsession %d of the bench\r\n",
                   int(d / 28) % 12 + 1, d % 28 + 1, (90 + int(d / 336)) % 100, i % 12 + 1, i % 60,
                   (i % 2 ? "PM" : "AM"), i % 9, i % 60, i
        }
    }' >"$file"
    sync "$file"
}

# ---- font caches ------------------------------------------------------------------------------

# Every font the machine has now, linked into one folder of the bench's own: no install or
# cache rebuild elsewhere on the machine during the run can make a cache of it stale.
fonts="$work/fonts"
mkdir -p "$fonts" "$work/fonthome"
font_serial=0
while IFS= read -r font; do
    font_serial=$((font_serial + 1))
    ln -s "$font" "$fonts/$font_serial-${font##*/}"
done < <(env -i PATH=/usr/bin:/bin HOME="$work/fonthome" fc-list --format '%{file}\n' | sort -u)

# font_config NAME: the fontconfig file of one program, with a cache folder of its own over
# the bench's fonts, built now, before any timing, so that no run pays for a rescan. The rules
# are the system's own.
font_config() {
    local folder="$work/fontconfig/$1"
    if [ ! -f "$folder/fonts.conf" ]; then
        mkdir -p "$folder/cache"
        cat >"$folder/fonts.conf" <<CONFIG
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <cachedir>$folder/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONFIG
        env -i PATH=/usr/bin:/bin HOME="$work/fonthome" FONTCONFIG_FILE="$folder/fonts.conf" fc-cache >/dev/null 2>&1 || true
    fi
    echo "$folder/fonts.conf"
}

# The font caches that are no longer valid, by name (fc-cache rebuilds them as it looks).
stale_font_caches() {
    local config name
    for config in "$work"/fontconfig/*/fonts.conf; do
        [ -f "$config" ] || continue
        name=${config%/fonts.conf}
        name=${name##*/}
        env -i PATH=/usr/bin:/bin HOME="$work/fonthome" FONTCONFIG_FILE="$config" fc-cache -v 2>&1 |
            grep -q 'existing cache is valid' || echo "$name"
    done
}

font_config hourvex >/dev/null
font_config bareqt >/dev/null
for peer in "${peers[@]}"; do font_config "${peer%% *}" >/dev/null; done

run_serial=0
# launch KIND DISPLAY [ARGUMENT...]: one measured program under xwatch, in a fresh folder with
# its own HOME and runtime folder. KIND: hourvex, bareqt, xfloor or peer (ARGUMENT is then its
# label and command, run in a D-Bus session of its own; clock: the clock program started
# directly, not through the front). With WATCH_FILE set, xwatch reports
# the writes to that file. Sets RUN to the run's folder.
launch() {
    local kind=$1 display=$2
    shift 2
    run_serial=$((run_serial + 1))
    RUN="$work/run/$run_serial"
    mkdir -p "$RUN/home" "$RUN/runtime" "$RUN/tmp"
    chmod 700 "$RUN/runtime"
    # A temporary folder of its own too: a program that allows one instance per user (Charm)
    # finds the first through a socket there.
    local -a environment=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$RUN/home" LANG=C.UTF-8
                          DISPLAY="$display" XDG_RUNTIME_DIR="$RUN/runtime" TMPDIR="$RUN/tmp")
    local -a command
    case $kind in
        hourvex|clock)
            write_settings "$RUN/win.ini"
            : >"$RUN/idle.log"
            environment+=(HOURVEX_WININI="$RUN/win.ini" DBUS_SESSION_BUS_ADDRESS=disabled:
                          FONTCONFIG_FILE="$(font_config hourvex)")
            if [ "$kind" = clock ]; then command=("$clock" "$@"); else command=("$hourvex" "$@"); fi ;;
        bareqt)
            environment+=(DBUS_SESSION_BUS_ADDRESS=disabled: FONTCONFIG_FILE="$(font_config bareqt)")
            command=("$bareqt" "$@") ;;
        xfloor)
            command=("$xfloor" "$@") ;;
        peer)
            environment+=(FONTCONFIG_FILE="$(font_config "$1")")
            shift
            command=(dbus-run-session -- "$@") ;;
    esac
    [ -z "${WATCH_FILE:-}" ] || environment+=(XWATCH_FILE="$WATCH_FILE")
    (cd "$RUN" && exec env -i "${environment[@]}" "$xwatch" "${command[@]}" >"$RUN/events" 2>"$RUN/stderr") &
    echo "$!" >"$RUN/xwatch"
    echo "$!" >>"$started_pids"
}

# The program's PID (its process group too), once xwatch has forked it.
program_pid() {
    local tries=0
    until grep -q '^start ' "$1/events" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -ge 3000 ]; then
            echo "xwatch did not start a program in 30 s: $(tail -n1 "$1/stderr" 2>/dev/null)" >&2
            return 1
        fi
        sleep 0.01
    done
    local pid
    pid=$(awk '/^start /{print $2; exit}' "$1/events")
    echo "$pid" >>"$started_pids.groups"
    echo "$pid"
}

# The first map of a top-level window after the fork: "WINDOW MILLISECONDS", or nothing when
# none came within the seconds given.
first_map() {
    local run=$1 seconds=$2 tries=0
    until grep -q '^map ' "$run/events" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt $((seconds * 100)) ] || return 0
        grep -q '^exit ' "$run/events" 2>/dev/null && return 0
        sleep 0.01
    done
    awk '/^start /{t0 = $3} /^map /{printf "%s %.1f\n", $2, ($3 - t0) / 1000; exit}' "$run/events"
}

# Every process of the run but xwatch and the desktop session's own services, which a real
# session shares among all its programs: the D-Bus daemons, the accessibility bus and dconf.
# xwatch is the subreaper of them all, so a helper that detaches is still found.
measured_pids() {
    local root
    root=$(cat "$1/xwatch")
    local -A parent=() name=()
    local stat line rest pid
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        pid=${line%% *}
        rest=${line##*) }
        name[$pid]=${line#*(}
        name[$pid]=${name[$pid]%%)*}
        parent[$pid]=${rest#* }
        parent[$pid]=${parent[$pid]%% *}
    done
    local -a queue=("$root") found=()
    while [ ${#queue[@]} -gt 0 ]; do
        local current=${queue[0]}
        queue=("${queue[@]:1}")
        for pid in "${!parent[@]}"; do
            [ "${parent[$pid]}" = "$current" ] || continue
            queue+=("$pid")
            case ${name[$pid]} in dbus-run-sessio* | dbus-daemon | at-spi-bus-laun* | at-spi2-registr* | dconf-service) ;;
                *) found+=("$pid") ;;
            esac
        done
    done
    echo "${found[@]}"
}

# "RSS PRIVATE-DIRTY PSS" in KiB, summed over the processes given. RSS and the private dirty
# pages are the program's own; PSS also depends on what other processes map the same pages.
memory_of() {
    local pid rss=0 dirty=0 pss=0 key value _
    for pid in "$@"; do
        while read -r key value _; do
            case $key in Rss:) rss=$((rss + value)) ;; Private_Dirty:) dirty=$((dirty + value)) ;; Pss:) pss=$((pss + value)) ;; esac
        done 2>/dev/null <"/proc/$pid/smaps_rollup" || true
    done
    echo "$rss $dirty $pss"
}

# "SWITCHES TICKS NANOSECONDS" summed over the processes given and all their threads: context
# switches (voluntary and not), utime + stime of /proc/PID/stat in clock ticks, and the
# scheduler's exact time on the CPU.
idle_counters() {
    local pid task switches=0 ticks=0 nanoseconds=0 key value line rest run _
    for pid in "$@"; do
        { read -r line <"/proc/$pid/stat"; } 2>/dev/null || continue
        rest=${line##*) }
        read -r _ _ _ _ _ _ _ _ _ _ _ utime stime _ <<<"$rest"
        ticks=$((ticks + utime + stime))
        for task in /proc/"$pid"/task/*; do
            while read -r key value; do
                case $key in voluntary_ctxt_switches:|nonvoluntary_ctxt_switches:) switches=$((switches + value)) ;; esac
            done 2>/dev/null <"$task/status" || true
            { read -r run _ <"$task/schedstat"; } 2>/dev/null && nanoseconds=$((nanoseconds + run))
        done
    done
    echo "$switches $ticks $nanoseconds"
}

# Ends a run: every process of it, then xwatch, each by its id.
end_run() {
    local run=$1 pid program
    program=$(awk '/^start /{print $2; exit}' "$run/events" 2>/dev/null || true)
    for pid in $(measured_pids "$run"); do kill -KILL "$pid" 2>/dev/null || true; done
    [ -n "$program" ] && kill -KILL -- "-$program" 2>/dev/null || true
    local xw
    xw=$(cat "$run/xwatch")
    local tries=0
    while kill -0 "$xw" 2>/dev/null && [ "$tries" -lt 200 ]; do
        sleep 0.02
        tries=$((tries + 1))
    done
    kill -KILL "$xw" 2>/dev/null || true
    wait "$xw" 2>/dev/null || true
}

# ---- samples and the table ----------------------------------------------------------------

# shellcheck source=samples.sh
source "$bench/samples.sh"
count_of() { local -a all=(${samples[$1]:-}); echo "${#all[@]}"; }
last_of() { local all=${samples[$1]:-}; echo "${all##* }"; }

table_rows=()
row() { table_rows+=("$(printf '%-42s %9s %9s %9s  %-22s %s' "$@")"); }
figure_row() {
    local label=$1 key=$2 format=$3 comparison=${4:-} budget=${5:-}
    local m lo hi n
    read -r m lo hi n <<<"$(stats "$key")"
    if [ "$n" -eq 0 ]; then
        row "$label" - - - "$comparison" "$budget"
        return
    fi
    # A run whose program ended early (or never showed a window) gives no figure.
    [ "$n" -ge "$runs" ] || label="$label ($n of $runs)"
    row "$label" "$(printf "$format" "$m")" "$(printf "$format" "$lo")" "$(printf "$format" "$hi")" "$comparison" "$budget"
}

# ---- 1 and 2: start-up, and memory after 10 s -----------------------------------------------

if [ "$idle_only" -eq 0 ]; then
logs="$work/logs"
echo "Making logs of 0, 1 000 000 and 10 000 000 lines ..." >&2
make_log 0 "$logs/0/hourvex.log"
make_log 1000000 "$logs/1M/hourvex.log"
make_log 10000000 "$logs/10M/hourvex.log"
fi

# One start: the time to the first map is a sample under KEY, unless KEY is warm.
start_once() {
    local key=$1 display=$2 kind=$3
    shift 3
    launch "$kind" "$display" "$@"
    local run=$RUN map
    program_pid "$run" >/dev/null || { end_run "$run"; return; }
    map=$(first_map "$run" 60)
    if [ -z "$map" ]; then
        echo "$kind $*: no window within 60 s, or it ended: $(tail -n1 "$run/stderr" 2>/dev/null)" >&2
    elif [ "$key" != warm ]; then
        add_sample "start:$key" "${map#* }"
    fi
    end_run "$run"
}

# Memory: the entries ("KEY KIND [ARGUMENT...]") all run at once, each in a window of its own
# on the display, and each is read once it has been on the screen for the settle time. RSS
# and the private dirty pages do not depend on what else runs.
memory_batch() {
    local display=$1
    shift
    local -a batch_runs=() batch_keys=() mapped=()
    local entry key kind rest
    for entry in "$@"; do
        read -r key kind rest <<<"$entry"
        # shellcheck disable=SC2086
        launch "$kind" "$display" $rest
        batch_runs+=("$RUN")
        batch_keys+=("$key")
        program_pid "$RUN" >/dev/null || true
    done
    local i map
    for i in "${!batch_runs[@]}"; do
        map=$(first_map "${batch_runs[i]}" 60)
        mapped[i]=${map:+$(awk '/^map /{print $3; exit}' "${batch_runs[i]}/events")}
    done
    local latest
    latest=$(printf '%s\n' "${mapped[@]}" | sort -n | tail -n1)
    if [ -n "$latest" ]; then
        local wait_us=$((latest + settle_seconds * 1000000 - $(now_us)))
        [ "$wait_us" -le 0 ] || sleep "$(awk -v u="$wait_us" 'BEGIN { printf "%.3f", u / 1e6 }')"
    fi
    local rss dirty pss
    for i in "${!batch_runs[@]}"; do
        if [ -n "${mapped[i]}" ] && ! grep -q '^exit ' "${batch_runs[i]}/events"; then
            # shellcheck disable=SC2046
            read -r rss dirty pss <<<"$(memory_of $(measured_pids "${batch_runs[i]}"))"
            key=${batch_keys[i]}
            add_sample "rss:$key" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
            add_sample "dirty:$key" "$(awk -v k="$dirty" 'BEGIN { printf "%.1f", k / 1024 }')"
            add_sample "pss:$key" "$(awk -v k="$pss" 'BEGIN { printf "%.1f", k / 1024 }')"
        fi
        end_run "${batch_runs[i]}"
    done
}

# Starts are quick and the machine is shared: three times the runs, taken in turn, so that a
# busy moment falls on every program alike.
if [ "$idle_only" -eq 0 ]; then
start_runs=$((3 * runs))
echo "Start-up: $start_runs runs of each, taken in turn ..." >&2
start_xvfb
shared_display=$DISPLAY_STARTED
# The first start of each program fills the page cache; it is not counted.
start_once warm "$shared_display" hourvex
start_once warm "$shared_display" bareqt
start_once warm "$shared_display" bareqt --text
start_once warm "$shared_display" xfloor
start_once warm "$shared_display" clock
start_once warm "$shared_display" hourvex "$logs/10M/hourvex.log"
# pair KEY A B: the ratio of this round's samples of A and B becomes a sample of KEY, when the
# round gave both. Starts taken moments apart meet the same load, so the ratio of each pair
# holds better from run to run than the ratio of two medians does.
declare -A counted=()
pair() {
    local a=$2 b=$3
    if [ "$(count_of "$a")" -gt "${counted[$a]:-0}" ] && [ "$(count_of "$b")" -gt "${counted[$b]:-0}" ]; then
        add_sample "$1" "$(ratio "$(last_of "$a")" "$(last_of "$b")")"
    fi
}
# A start that follows the end of a Qt program meets the X server still tidying up after it,
# so every other round runs in the opposite order: each program of a pair comes first as often.
round=(
    "hourvex hourvex"
    "bareqt bareqt"
    "bareqttext bareqt --text"
    "xfloor xfloor"
    "hourvex0 hourvex $logs/0/hourvex.log"
    "hourvex1M hourvex $logs/1M/hourvex.log"
    "hourvex10M hourvex $logs/10M/hourvex.log"
    "hourvexclock clock"
)
start_round() {
    local r=$1 key kind rest entry i
    for key in start:hourvex start:bareqt start:bareqttext start:hourvex0 start:hourvex1M start:hourvexclock; do
        counted[$key]=$(count_of "$key")
    done
    order=("${round[@]}")
    if ((r % 2 == 0)); then
        order=()
        for ((i = ${#round[@]} - 1; i >= 0; i--)); do order+=("${round[i]}"); done
    fi
    for entry in "${order[@]}"; do
        read -r key kind rest <<<"$entry"
        # shellcheck disable=SC2086
        start_once "$key" "$shared_display" "$kind" $rest
    done
    pair pair:bare start:hourvex start:bareqt
    pair pair:text start:hourvex start:bareqttext
    pair pair:1M start:hourvex1M start:hourvex0
    pair pair:front start:hourvex start:hourvexclock
}
# Rounds are added until each ratio's interval lies within ±3 % of its median, or the cap.
start_cap=$((10 * runs))
for ((r = 1; r <= start_runs; r++)); do start_round "$r"; done
while [ "$r" -le "$start_cap" ] && ! { precise pair:bare && precise pair:text && precise pair:1M; }; do
    start_round "$r"
    r=$((r + 1))
done
start_runs=$((r - 1))

if [ "$startup_only" -eq 0 ]; then
# ---- the command line: the jobs the front answers without Qt ------------------------------------

# Each job is timed by bench/spawn, from the making of its process to the collection of its
# exit, with its peak RSS; the rounds take every job in turn, each other round backwards, so
# that a busy moment of the machine falls on all of them alike. --status asks a clock running
# on the log (its own HOME, runtime folder and settings, as launch gives it); the report and
# the awk one-liner read the same log of 10 000 lines.
cli_rounds=$((10 * runs))
cli_log="$logs/cli/hourvex.log"
make_log 10000 "$cli_log"
awk_program='{ split($3, t, ":"); m[$1] += t[1] * 60 + t[2] } END { for (d in m) print d, m[d] / 60 }'
declare -A cli_failed=()
status_built=1
case $("$hourvex" --status "$cli_log" 2>&1 </dev/null || true) in *"unknown option --status"*) status_built=0 ;; esac
cli_run=""
if [ "$status_built" -eq 1 ]; then
    launch hourvex "$shared_display" "$cli_log"
    cli_run=$RUN
    program_pid "$cli_run" >/dev/null && [ -n "$(first_map "$cli_run" 60)" ] ||
        cli_failed[status]="the clock did not start: $(tail -n1 "$cli_run/stderr" 2>/dev/null)"
    cli_home=$cli_run
else
    cli_home="$work/cli"
    mkdir -p "$cli_home/home" "$cli_home/runtime"
    chmod 700 "$cli_home/runtime"
    write_settings "$cli_home/win.ini"
fi
cli_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$cli_home/home" LANG=C.UTF-8
         XDG_RUNTIME_DIR="$cli_home/runtime" HOURVEX_WININI="$cli_home/win.ini")
# cli_once KEY COMMAND...: one run; a sample of cli:KEY (ms) and clirss:KEY (MiB) unless KEY
# begins with warm. A run that fails ends the key's runs with the reason, and no figure.
cli_once() {
    local key=$1 ms kib code
    shift
    [ -z "${cli_failed[${key#warm}]:-}" ] || return 0
    read -r ms kib code < <("${cli_env[@]}" "$spawn" "$@" 2>"$work/cli.err") || true
    if [ "${code:-1}" != 0 ]; then
        cli_failed[${key#warm}]="it failed, exit status ${code:-unknown}: $(head -c 120 "$work/cli.err" | tr '\n' ' ')"
        return 0
    fi
    [ "${key#warm}" = "$key" ] || return 0
    add_sample "cli:$key" "$ms"
    add_sample "clirss:$key" "$(awk -v k="$kib" 'BEGIN { printf "%.2f", k / 1024 }')"
}
cli_jobs=(
    "help $hourvex --help"
    "true true"
    "report $hourvex --report $cli_log"
)
[ "$status_built" -eq 0 ] || cli_jobs+=("status $hourvex --status $cli_log")
cli_round() {
    local r=$1 entry key rest i before_report before_awk
    local -a order=("${cli_jobs[@]}")
    if ((r % 2 == 0)); then
        order=()
        for ((i = ${#cli_jobs[@]} - 1; i >= 0; i--)); do order+=("${cli_jobs[i]}"); done
    fi
    before_report=$(count_of cli:report) before_awk=$(count_of cli:awk)
    for entry in "${order[@]}"; do
        read -r key rest <<<"$entry"
        # shellcheck disable=SC2086
        cli_once "${2:-}$key" $rest
        [ "$key" != report ] || cli_once "${2:-}awk" awk -F '\t' "$awk_program" "$cli_log"
    done
    if [ "$(count_of cli:report)" -gt "$before_report" ] && [ "$(count_of cli:awk)" -gt "$before_awk" ]; then
        add_sample pair:report "$(ratio "$(last_of cli:report)" "$(last_of cli:awk)")"
    fi
}
echo "Command line: $cli_rounds rounds of each job, taken in turn ..." >&2
cli_round 1 warm
for ((r = 1; r <= cli_rounds; r++)); do cli_round "$r"; done
[ -z "$cli_run" ] || end_run "$cli_run"
echo "Memory: $runs instances of each at once, read ${settle_seconds} s after each one's first map ..." >&2
entries=()
for ((r = 1; r <= runs; r++)); do
    entries+=("hourvex hourvex" "bareqt bareqt" "bareqttext bareqt --text" "xfloor xfloor")
done
memory_batch "$shared_display" "${entries[@]}"
for peer in "${peers[@]}"; do
    read -r label program <<<"$peer"
    echo "Start-up and memory: $label ..." >&2
    start_once warm "$shared_display" peer "$label" "$program"
    for ((r = 1; r <= runs; r++)); do start_once "$label" "$shared_display" peer "$label" "$program"; done
    entries=()
    for ((r = 1; r <= runs; r++)); do entries+=("$label peer $label $program"); done
    memory_batch "$shared_display" "${entries[@]}"
done
fi
fi

# ---- 4: the closing write -------------------------------------------------------------------

# Clicks the clock, waits for its menu and chooses "&Close without logging comment" by its
# mnemonic key. The menu hides (and Qt sends its unmap) before the chosen command runs, so the
# unmap marks the moment of the choice as the X server sees it; the log's close after its
# write marks the end of the closing write, and the exit the end of the teardown.
close_once() {
    local key=$1 log=$2 display=$3
    local size
    size=$(stat -c %s "$log")
    WATCH_FILE=$log launch hourvex "$display" "$log"
    local run=$RUN map window
    program_pid "$run" >/dev/null || { end_run "$run"; return; }
    map=$(first_map "$run" 60)
    window=${map%% *}
    if [ -z "$map" ]; then end_run "$run"; return; fi
    sleep 1
    DISPLAY=$display xdotool mousemove --window "$window" 32 32 click 1
    local tries=0
    until [ "$(grep -c '^map ' "$run/events")" -ge 2 ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 500 ] || { end_run "$run"; return; }
        sleep 0.01
    done
    local menu
    menu=$(awk '/^map /{n++; if (n == 2) { print $2; exit } }' "$run/events")
    sleep 0.3
    local before
    before=$(now_us)
    DISPLAY=$display xdotool key c
    tries=0
    until grep -q '^exit ' "$run/events"; do
        tries=$((tries + 1))
        [ "$tries" -lt 3000 ] || break
        sleep 0.01
    done
    if grep -q '^exit 0 ' "$run/events"; then
        local ended unmapped closed
        ended=$(awk '/^exit /{print $3}' "$run/events")
        unmapped=$(awk -v w="$menu" '$1 == "unmap" && $2 == w {print $3; exit}' "$run/events")
        closed=$(awk -v u="${unmapped:-0}" '$1 == "closed" && $2 >= u {print $2; exit}' "$run/events")
        if [ -n "$unmapped" ]; then
            add_sample "close:$key" "$(awk -v a="$unmapped" -v e="$ended" 'BEGIN { printf "%.1f", (e - a) / 1000 }')"
            if [ -n "$closed" ]; then
                add_sample "write:$key" "$(awk -v a="$unmapped" -v c="$closed" 'BEGIN { printf "%.1f", (c - a) / 1000 }')"
                add_sample "teardown:$key" "$(awk -v c="$closed" -v e="$ended" 'BEGIN { printf "%.1f", (e - c) / 1000 }')"
            fi
        fi
        add_sample "closekey:$key" "$(awk -v a="$before" -v e="$ended" 'BEGIN { printf "%.1f", (e - a) / 1000 }')"
        # The line the close wrote goes again, so every run starts from the same log.
        truncate -s "$size" "$log"
        sync "$log"
    fi
    end_run "$run"
}

# The floor of any exit: a program that is ended at once by SIGKILL, from the kill to the moment
# its parent learns of the exit. The kernel ends every thread and frees the memory, so a Qt
# program's exit costs what its threads and mappings cost, whatever the program does.
kill_once() {
    local key=$1 display=$2 kind=$3
    shift 3
    launch "$kind" "$display" "$@"
    local run=$RUN pid map
    pid=$(program_pid "$run") || { end_run "$run"; return; }
    map=$(first_map "$run" 60)
    if [ -n "$map" ]; then
        sleep 1
        local before
        before=$(now_us)
        kill -KILL "$pid" 2>/dev/null || true
        local tries=0
        until grep -q '^exit ' "$run/events"; do
            tries=$((tries + 1))
            [ "$tries" -lt 3000 ] || break
            sleep 0.01
        done
        local ended
        ended=$(awk '/^exit /{print $3}' "$run/events")
        [ -n "$ended" ] && add_sample "kill:$key" "$(awk -v a="$before" -v e="$ended" 'BEGIN { printf "%.1f", (e - a) / 1000 }')"
    fi
    end_run "$run"
}

# A close is quick and its time is at the mercy of the disk's other writers (an fsync that
# meets a journal commit), so it gets three times the runs.
if [ "$idle_only" -eq 0 ] && [ "$startup_only" -eq 0 ]; then
close_runs=$((3 * runs))
echo "Closing write: $close_runs runs with 0, 1 000 000 and 10 000 000 lines, and the floor of an exit ..." >&2
for ((r = 1; r <= close_runs; r++)); do
    close_once 0 "$logs/0/hourvex.log" "$shared_display"
    close_once 1M "$logs/1M/hourvex.log" "$shared_display"
    close_once 10M "$logs/10M/hourvex.log" "$shared_display"
    kill_once bareqt "$shared_display" bareqt
    kill_once xfloor "$shared_display" xfloor
done
fi

# ---- 3: idle cost, all instances at once, each on an Xvfb of its own --------------------------

# idle_batch SETTLE SECONDS ENTRY...: ENTRY is "KEY KIND [ARGUMENT...]"; a KEY ending in :tray
# gets a tray. The counting starts SETTLE seconds after the last program was started.
idle_batch() {
    local settle=$1 seconds=$2
    shift 2
    local -a batch_runs=() batch_keys=()
    local entry key kind
    for entry in "$@"; do
        read -r key kind rest <<<"$entry"
        start_xvfb
        if [[ $key == *:tray ]] && ! start_tray "$DISPLAY_STARTED"; then
            echo "No tray would start: one run of $key left out" >&2
            continue
        fi
        # shellcheck disable=SC2086
        launch "$kind" "$DISPLAY_STARTED" $rest
        batch_runs+=("$RUN")
        batch_keys+=("$key")
        program_pid "$RUN" >/dev/null || true
        sleep 0.3
    done
    sleep "$settle"
    local -a pids_of=() before=()
    local i
    for i in "${!batch_runs[@]}"; do
        pids_of[i]=$(measured_pids "${batch_runs[i]}")
        # shellcheck disable=SC2086
        before[i]=$(idle_counters ${pids_of[i]})
    done
    sleep "$seconds"
    for i in "${!batch_runs[@]}"; do
        local s0 t0 n0 s1 t1 n1
        read -r s0 t0 n0 <<<"${before[i]}"
        # shellcheck disable=SC2086
        read -r s1 t1 n1 <<<"$(idle_counters ${pids_of[i]})"
        key=${batch_keys[i]}
        if [ -n "${pids_of[i]}" ] && ! grep -q '^exit ' "${batch_runs[i]}/events"; then
            add_sample "wake:$key" "$(awk -v d=$((s1 - s0)) -v s="$seconds" 'BEGIN { printf "%.2f", d * 60 / s }')"
            add_sample "tick:$key" "$(awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", d * 1000 / hz * 3600 / s }')"
            add_sample "cpu:$key" "$(awk -v d=$((n1 - n0)) -v s="$seconds" 'BEGIN { printf "%.2f", d / 1e6 * 3600 / s }')"
        fi
        end_run "${batch_runs[i]}"
    done
    stop_xvfbs
}

if [ "$startup_only" -eq 0 ]; then
echo "Idle: $runs instances of each at once, ${idle_seconds} s after ${settle_seconds} s ..." >&2
entries=()
for ((r = 1; r <= runs; r++)); do
    # Each clock on a log of its own folder, so on a control socket of its own: clocks with
    # no log share the user's one name, and every other clock or --status of the user (any
    # test running on the machine) would knock on the one that holds it.
    entries+=("hourvex:window hourvex idle.log" "bareqt:window bareqt" "hourvex:tray hourvex idle.log" "bareqt:tray bareqt --tray"
              "bareqttick:window bareqt --tick" "bareqttick:tray bareqt --tray --tick" "xfloortick:window xfloor --tick")
done
idle_batch "$settle_seconds" "$idle_seconds" "${entries[@]}"
if [ ${#peers[@]} -gt 0 ]; then
    echo "Idle: the peers, $runs instances of each at once, ${peer_idle_seconds} s after ${peer_settle_seconds} s ..." >&2
    entries=()
    for peer in "${peers[@]}"; do
        read -r label program <<<"$peer"
        for ((r = 1; r <= runs; r++)); do entries+=("$label:window peer $label $program"); done
    done
    idle_batch "$peer_settle_seconds" "$peer_idle_seconds" "${entries[@]}"
fi
fi

# ---- the report's figures --------------------------------------------------------------------

# bench/report.sh measures `hourvex --report' and prints rows of this table.
report_rows=()
if [ "$idle_only" -eq 0 ] && [ "$startup_only" -eq 0 ] && [ "$with_report" -eq 1 ] && [ -f "$bench/report.sh" ]; then
    echo "Report: bench/report.sh --runs $runs ..." >&2
    mapfile -t report_rows < <(bash "$bench/report.sh" --runs "$runs" --hourvex "$hourvex")
fi

# ---- the table ----------------------------------------------------------------------------

# budget NAME KEY LIMIT [DIVISOR]: the verdict of the key's samples (each divided by DIVISOR:
# a ratio to another program's median) at most LIMIT, with the 95 % interval of their median;
# "at the edge" when the interval holds the limit. With --repeat the run also hands it to the
# summary.
budget() {
    local verdict value
    verdict=$(verdict at_most "$2" "$3" "${4:-1}")
    value=$(ratio "$(median "$2")" "${4:-1}")
    [ -z "${HOURVEX_BENCH_BUDGETS:-}" ] || printf '%s\t%s\t≤ %s\t%s\n' "$1" "$value" "$3" "$verdict" >>"$HOURVEX_BENCH_BUDGETS"
    echo "$verdict"
}

if [ "$idle_only" -eq 0 ]; then
start_none=$(median start:hourvex)
start_floor=$(median start:xfloor)
start_0=$(median start:hourvex0)
ratio_bare=$(median pair:bare)
ratio_text=$(median pair:text)
ratio_1M=$(median pair:1M)

fi
row "" median min max "ratio" "budget"
if [ "$idle_only" -eq 0 ]; then
table_rows+=("Start-up: fork to the first map of a top-level window (ms, $start_runs runs; peers $runs); fallback window, no tray;")
table_rows+=("  the ratios are medians of each round's ratio, the programs of a round started one after the other")
figure_row "  Hourvex, no log" start:hourvex "%.1f" "÷ bare Qt $ratio_bare" \
    "≤ 1.1 × bare Qt: $(budget "Start-up ÷ bare Qt" pair:bare 1.1)"
row "" "" "" "" "÷ with text $ratio_text" \
    "≤ 0.85 × with text: $(budget "Start-up ÷ bare Qt with text" pair:text 0.85)"
figure_row "  Hourvex, empty log" start:hourvex0 "%.1f"
figure_row "  Hourvex, log of 1 000 000 lines" start:hourvex1M "%.1f" "÷ empty $ratio_1M" \
    "≤ 1.05 × empty: $(budget "Start-up, 1 000 000 lines ÷ empty log" pair:1M 1.05)"
figure_row "  Hourvex, log of 10 000 000 lines" start:hourvex10M "%.1f" "÷ empty $(ratio "$(median start:hourvex10M)" "$start_0")"
figure_row "  the clock program without the front" start:hourvexclock "%.1f" "Hourvex ÷ it $(median pair:front)"
figure_row "  bare Qt 6 window" start:bareqt "%.1f"
figure_row "  bare Qt 6 window with a line of text" start:bareqttext "%.1f"
figure_row "  plain Xlib window (the floor)" start:xfloor "%.1f" "Hourvex ÷ it $(ratio "$start_none" "$start_floor")"
for peer in "${peers[@]}"; do
    read -r label _ <<<"$peer"
    figure_row "  $label" "start:$label" "%.1f" "Hourvex ÷ it $(ratio "$start_none" "$(median "start:$label")")"
done

fi

if [ "$idle_only" -eq 0 ] && [ "$startup_only" -eq 0 ]; then
# cli_row LABEL KEY FORMAT [COMPARISON [BUDGET]]: a row of the command line's figures, or why
# the job gave none.
cli_row() {
    local job=${2#*:}
    if [ -n "${cli_failed[$job]:-}" ]; then
        table_rows+=("$(printf '%-42s not measured (%s)' "$1" "${cli_failed[$job]}")")
    elif [ "$job" = status ] && [ "$status_built" -eq 0 ]; then
        table_rows+=("$(printf '%-42s not measured (--status is not built)' "$1")")
    else
        figure_row "$@"
    fi
}
cli_budget() {
    local job=${2#*:}
    [ -z "${cli_failed[$job]:-}" ] || return 0
    [ "$job" != status ] || [ "$status_built" -eq 1 ] || return 0
    budget "$@"
}
table_rows+=("Command line, the front without Qt (ms from the process's making to its exit, bench/spawn; $cli_rounds rounds,")
table_rows+=("  the jobs one after the other; --status to a clock running on the log, the report over 10 000 lines)")
cli_row "  hourvex --status" cli:status "%.2f" "" "≤ 3 ms: $(cli_budget "hourvex --status (ms)" cli:status 3)"
cli_row "  hourvex --report, 10 000 lines" cli:report "%.2f" "÷ awk $(median pair:report)" \
    "≤ 1 × awk: $(cli_budget "hourvex --report ÷ awk, 10 000 lines" pair:report 1)"
cli_row "  awk one-liner, 10 000 lines" cli:awk "%.2f"
cli_row "  hourvex --help" cli:help "%.2f"
cli_row "  true (the floor of a program)" cli:true "%.2f"
table_rows+=("  peak RSS (MiB, wait4; never below bench/spawn's own, as true shows):")
cli_row "  hourvex --status" clirss:status "%.2f" "" "≤ 4 MiB: $(cli_budget "hourvex --status peak RSS (MiB)" clirss:status 4)"
cli_row "  hourvex --report, 10 000 lines" clirss:report "%.2f"
cli_row "  awk one-liner, 10 000 lines" clirss:awk "%.2f"
cli_row "  hourvex --help" clirss:help "%.2f"
cli_row "  true" clirss:true "%.2f"

rss_ratio=$(ratio "$(median rss:hourvex)" "$(median rss:bareqt)")
dirty_ratio=$(ratio "$(median dirty:hourvex)" "$(median dirty:bareqt)")
table_rows+=("Memory ${settle_seconds} s after the first map (MiB, /proc/PID/smaps_rollup; $runs at once); PSS for information")
figure_row "  Hourvex RSS" rss:hourvex "%.1f" "÷ bare Qt $rss_ratio" \
    "≤ 1.1 × bare Qt: $(budget "RSS ÷ bare Qt" rss:hourvex 1.1 "$(median rss:bareqt)")"
figure_row "  Hourvex private dirty" dirty:hourvex "%.1f" "÷ bare Qt $dirty_ratio" \
    "≤ 1.1 × bare Qt: $(budget "Private dirty ÷ bare Qt" dirty:hourvex 1.1 "$(median dirty:bareqt)")"
figure_row "  Hourvex PSS" pss:hourvex "%.1f" "÷ bare Qt $(ratio "$(median pss:hourvex)" "$(median pss:bareqt)")"
for program in "bareqt bare Qt 6" "bareqttext bare Qt 6 with text" "xfloor plain Xlib window"; do
    read -r key label <<<"$program"
    figure_row "  $label RSS" "rss:$key" "%.1f" "Hourvex ÷ it $(ratio "$(median rss:hourvex)" "$(median "rss:$key")")"
    figure_row "  $label private dirty" "dirty:$key" "%.1f" "Hourvex ÷ it $(ratio "$(median dirty:hourvex)" "$(median "dirty:$key")")"
    figure_row "  $label PSS" "pss:$key" "%.1f"
done
for peer in "${peers[@]}"; do
    read -r label _ <<<"$peer"
    figure_row "  $label RSS" "rss:$label" "%.1f" "Hourvex ÷ it $(ratio "$(median rss:hourvex)" "$(median "rss:$label")")"
    figure_row "  $label private dirty" "dirty:$label" "%.1f" "Hourvex ÷ it $(ratio "$(median dirty:hourvex)" "$(median "dirty:$label")")"
    figure_row "  $label PSS" "pss:$label" "%.1f"
done
fi

if [ "$startup_only" -eq 0 ]; then
table_rows+=("Idle over ${idle_seconds} s, clock running in hh:mm (wake-ups = context switches of all threads)")
for presentation in window tray; do
    # One wake-up a minute: the clock's tick, and nothing else.
    figure_row "  Hourvex ($presentation) wake-ups/min" "wake:hourvex:$presentation" "%.2f" \
        "bare Qt $(median "wake:bareqt:$presentation")" "≤ 1/min: $(budget "Wake-ups/min ($presentation)" "wake:hourvex:$presentation" 1)"
    figure_row "  bare Qt 6 ($presentation) wake-ups/min" "wake:bareqt:$presentation" "%.2f"
    # The tray pays for Qt's own tray (its icon's protocol) as well: its budget is the bare
    # tray's twice, and 5 ms/h.
    cpu_limit=15 cpu_rule="≤ 15 ms/h"
    if [ "$presentation" = tray ]; then
        cpu_limit=$(awk -v b="$(median cpu:bareqt:tray)" 'BEGIN { if (b == "-") print "-"; else printf "%.2f", 2 * b + 5 }')
        cpu_rule="≤ 2 × bare Qt + 5 = $cpu_limit ms/h"
    fi
    figure_row "  Hourvex ($presentation) CPU ms/h" "cpu:hourvex:$presentation" "%.2f" \
        "÷ bare Qt $(ratio "$(median "cpu:hourvex:$presentation")" "$(median "cpu:bareqt:$presentation")")" \
        "$cpu_rule: $(budget "CPU ms/h idle ($presentation)" "cpu:hourvex:$presentation" "$cpu_limit")"
    figure_row "  bare Qt 6 ($presentation) CPU ms/h" "cpu:bareqt:$presentation" "%.2f"
    # The floor of a clock on Qt: the bare program changing once a minute (a digit's
    # rectangle repainted in the window, a new picture in the tray).
    figure_row "  bare Qt 6 ($presentation), a change a minute, CPU ms/h" "cpu:bareqttick:$presentation" "%.2f" \
        "Hourvex ÷ it $(ratio "$(median "cpu:hourvex:$presentation")" "$(median "cpu:bareqttick:$presentation")")"
    figure_row "  bare Qt 6 ($presentation), a change a minute, wake-ups/min" "wake:bareqttick:$presentation" "%.2f"
    # Below any toolkit: Xlib alone waking once a minute to put a digit's pixels.
    [ "$presentation" = window ] && figure_row "  plain Xlib window, a change a minute, CPU ms/h" "cpu:xfloortick:window" "%.2f" \
        "Hourvex ÷ it $(ratio "$(median "cpu:hourvex:$presentation")" "$(median "cpu:xfloortick:window")")"
    figure_row "  Hourvex ($presentation) CPU ms/h, ticks" "tick:hourvex:$presentation" "%.0f" "/proc/PID/stat"
    figure_row "  bare Qt 6 ($presentation) CPU ms/h, ticks" "tick:bareqt:$presentation" "%.0f" "/proc/PID/stat"
done
if [ ${#peers[@]} -gt 0 ]; then
    table_rows+=("Idle of the peers over ${peer_idle_seconds} s, ${peer_settle_seconds} s after their start, as they start")
    for peer in "${peers[@]}"; do
        read -r label _ <<<"$peer"
        figure_row "  $label wake-ups/min" "wake:$label:window" "%.2f" \
            "Hourvex ÷ it $(ratio "$(median wake:hourvex:window)" "$(median "wake:$label:window")")"
        figure_row "  $label CPU ms/h" "cpu:$label:window" "%.2f" \
            "Hourvex ÷ it $(ratio "$(median cpu:hourvex:window)" "$(median "cpu:$label:window")")"
    done
fi
fi

if [ "$idle_only" -eq 0 ] && [ "$startup_only" -eq 0 ]; then
table_rows+=("Closing (ms, $close_runs runs): \"&Close without logging comment\" chosen in the clock's menu, from the menu's unmap")
table_rows+=("  (the item is chosen) to the log's close after its write (the closing write), and on to the process's exit")
for size in "0 0 lines" "1M 1 000 000 lines" "10M 10 000 000 lines"; do
    read -r key label <<<"$size"
    figure_row "  log of $label: to the exit" "close:$key" "%.1f" "" \
        "≤ 5 ms: $(budget "Menu choice to exit (ms), log of $label" "close:$key" 5)"
    figure_row "    the closing write" "write:$key" "%.1f"
    figure_row "    the teardown after it" "teardown:$key" "%.1f"
done
table_rows+=("  the floor of an exit, from SIGKILL to the exit:")
figure_row "  bare Qt 6 window" kill:bareqt "%.1f" "Hourvex's teardown ÷ it $(ratio "$(median teardown:0)" "$(median kill:bareqt)")"
figure_row "  plain Xlib window" kill:xfloor "%.1f"
table_rows+=("  from the start of \`xdotool key c' (xdotool's own start-up included) to the exit:")
figure_row "  log of 0 lines" closekey:0 "%.1f"
figure_row "  log of 1 000 000 lines" closekey:1M "%.1f" "÷ 0 lines $(ratio "$(median closekey:1M)" "$(median closekey:0)")"
fi

# The report's rows as they come; each that carries a budget hands it to the summary too, with
# the ratio or the growth it compares where the row gives one, else its median.
for line in "${report_rows[@]}"; do
    table_rows+=("$line")
    [ -n "${HOURVEX_BENCH_BUDGETS:-}" ] || continue
    awk '
        match($0, /[≤≥][^:]*: (met|MISSED|at the edge) \([^)]*\)$/) {
            budget = substr($0, RSTART); verdict = budget; sub(/^[^:]*: /, "", verdict); sub(/: [^:]*$/, "", budget)
            match($0, / +-?[0-9]+\.[0-9]+ +-?[0-9]+\.[0-9]+ +-?[0-9]+\.[0-9]+/)
            label = substr($0, 1, RSTART - 1); sub(/^ +/, "", label)
            rest = substr($0, RSTART); split(rest, field, " "); value = field[1]
            if (match(rest, /÷ [a-z]+ [0-9.]+/)) { value = substr(rest, RSTART, RLENGTH); sub(/.* /, "", value) }
            else if (match(rest, /lines [+-][0-9.]+/)) { value = substr(rest, RSTART, RLENGTH); sub(/.* /, "", value) }
            printf "Report: %s\t%s\t%s\t%s\n", label, value, budget, verdict
        }' <<<"$line" >>"$HOURVEX_BENCH_BUDGETS"
done

stale=$(stale_font_caches | tr '\n' ' ')
echo
echo "Hourvex benchmark, $(date -u +%Y-%m-%d) on $(nproc) CPUs; $runs runs each (median, min, max); Xvfb, no window manager;"
echo "CPU ms/h from the scheduler's time (/proc/PID/task/*/schedstat), also from /proc/PID/stat (10 ms ticks)."
echo "Logs on $(stat -f -c %T "$work"); each program in a fresh folder, HOME and runtime folder; peers in a D-Bus session of their own,"
echo "measured with the helpers they start (not the session's D-Bus daemons, accessibility bus or dconf)."
echo "Font caches: one per program, made before timing; ${stale:+stale at the end: $stale}${stale:-all still valid at the end}."
echo "The whole run took $((SECONDS / 60)) min $((SECONDS % 60)) s."
echo
for line in "${table_rows[@]}"; do echo "$line"; done
