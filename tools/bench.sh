#!/usr/bin/env bash
# Builds in release mode and runs every benchmark program, writing the
# figures to build/bench/results.txt (and one JSON file per program).
#   tools/bench.sh [--out FILE] [--filter REGEX] [--jobs N] [--paced]
#                  [--program PATH] [--against PATH] [--repeat N]
# --filter is handed to every program as --benchmark_filter; --jobs limits
# the build (default: one job per core); --paced runs only the paced
# benchmark of the windowed program (Xvfb) against batch mode. In the paced
# benchmark --program measures another build of vxb2710 (an earlier
# commit's, say), --against PATH measures the build at PATH as well, by
# turns with the first, and --repeat N runs every row N times (default 1),
# printing each run and the medians. Relative paths are taken from the
# repository's root.
# Only the benchmark programs and what they start (the program and the
# virtual board) are built; the tests are not run here. bench_soak alone
# takes ten minutes (the windowed program under a hostile board).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=build/bench/results.txt
filter=
jobs=$(nproc)
paced_only=
program=
against=
repeat=1
while [ $# -gt 0 ]; do
    case "$1" in
        --out) out=$2; shift 2 ;;
        --filter) filter=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --paced) paced_only=1; shift ;;
        --program) program=$2; shift 2 ;;
        --against) against=$2; shift 2 ;;
        --repeat) repeat=$2; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
if ! [[ $repeat =~ ^[1-9][0-9]*$ ]]; then
    echo "--repeat needs a number of runs of at least 1, not '$repeat'" >&2
    exit 2
fi
case "$out" in /*) ;; *) out=$root/$out ;; esac
case "$program" in ''|/*) ;; *) program=$root/$program ;; esac
case "$against" in ''|/*) ;; *) against=$root/$against ;; esac
[ -n "$program" ] || program=$root/build/bench/app/vxb2710
if [ -n "$against" ] && [ ! -x "$against" ]; then
    echo "--against: $against is not an executable program" >&2
    exit 2
fi

tools/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVXB_TESTS=ON -DVXB_BENCHMARKS=ON >/dev/null
# The benchmark programs are the executables that the build puts in
# tests/bench.
targets=$(ninja -C build/bench -t targets all |
          sed -n 's|^tests/bench/\([^/:]*\): CXX_EXECUTABLE_LINKER.*|\1|p' | sort -u)
if [ -z "$targets" ]; then
    echo "no benchmark programs configured" >&2
    exit 1
fi
[ -n "$paced_only" ] && targets=
build_targets=(vxb2710-board vxb2710 $targets)
cmake --build build/bench -j "$jobs" --target "${build_targets[@]}"
if [ ! -x "$program" ]; then
    echo "--program: $program is not an executable program" >&2
    exit 2
fi

mkdir -p "$(dirname "$out")"
{
    echo "# VXB2710 benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
    echo "# $(uname -srm); $(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
} > "$out"
status=0
for name in $targets; do
    bench=$root/build/bench/tests/bench/$name
    echo "=== $name" | tee -a "$out"
    # Each program gets a fresh working folder (serial log, scripts) and
    # settings store, and the offscreen platform for its widgets.
    workdir=$(mktemp -d)
    args=(--benchmark_out="$root/build/bench/$name.json" --benchmark_out_format=json)
    if [ -n "$filter" ]; then
        args+=(--benchmark_filter="$filter")
    fi
    if ! (cd "$workdir" && mkdir config &&
          QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$workdir/config" "$bench" "${args[@]}") 2>&1 |
            sed -u '/^This plugin does not support raise()$/d' | tee -a "$out"; then
        echo "!!! $name failed" | tee -a "$out"
        status=1
    fi
    rm -rf "$workdir"
done
# The paced benchmark: one stream of session traffic from the virtual board
# (register echoes and read-backs among text lines and prompts) at the real
# line's 1,920 B/s (one line per write, and a byte or two per write as a
# UART sends), at 64 KiB/s and unpaced, to the windowed program with the
# console open on an X server of its own and to batch mode, side by side.
# The machine is shared, so the figures are CPU seconds (of the program and
# of the X server) per MiB of traffic, compared as ratios within one pair.
board=$root/build/bench/board/vxb2710-board
ticks=$(getconf CLK_TCK)
note() { echo "$*" | tee -a "$out" >&2; }
# STATE UTIME STIME of process $1 (the name in parentheses may hold spaces).
proc_stat() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $1, $12, $13 }'; }
cpu_ticks() { proc_stat "$1" | awk '{ print $2 + $3 }'; }
alive() { local state; state=$(proc_stat "$1" | awk '{ print $1 }'); [ -n "$state" ] && [ "$state" != Z ]; }
# Ends child $1 with SIGTERM (SIGKILL after 10 s); its exit status in
# $ended_status, 137 for the kill.
end_process() {
    local n
    kill "$1" 2>/dev/null || true
    for n in $(seq 100); do alive "$1" || break; sleep 0.1; done
    if alive "$1"; then kill -KILL "$1" 2>/dev/null || true; fi
    ended_status=0
    wait "$1" 2>/dev/null || ended_status=$?
}
wait_mark() { # FD TEXT SECONDS PID: until the board prints the line TEXT,
    # while process PID runs
    local line rc deadline=$(( SECONDS + $3 ))
    while [ $SECONDS -lt $deadline ]; do
        rc=0
        read -r -t 1 -u "$1" line || rc=$?
        if [ $rc = 0 ]; then
            [ "$line" = "$2" ] && return 0
        elif [ $rc -le 128 ] || ! alive "$4"; then
            return 1
        fi
    done
    return 1
}
paced_run() { # PROGRAM MODE BYTES SECONDS [BOARD OPTION...]: prints
    # "program_ticks x_ticks"; SECONDS bounds the wait for the whole flood
    local prog=$1 mode=$2 bytes=$3 limit=$4
    shift 4
    local work board_pid prog_pid fd link p0 p1 x0 x1 last n failure=
    work=$(mktemp -d)
    mkdir "$work/config"
    # The board's marks come through a pipe, so each is seen the moment it
    # is printed, without polling a file.
    mkfifo "$work/board.fifo"
    "$board" --flood "$bytes" --flood-session "$@" < /dev/null > "$work/board.fifo" 2> "$work/board.err" &
    board_pid=$!
    exec {fd}< "$work/board.fifo"
    read -r -t 20 -u "$fd" link || link=
    echo "open 2" > "$work/open.txt"
    local env_args=(XDG_CONFIG_HOME="$work/config" VXB2710_COM1=/nonexistent/vxb-bench VXB2710_COM2="$link")
    if [ "$mode" = windowed ]; then
        (cd "$work" && exec env "${env_args[@]}" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
             "$prog" --type "open 2") > "$work/prog.out" 2>&1 &
    else
        (cd "$work" && exec env "${env_args[@]}" "$prog" --settle 60000 \
             --batch "$work/open.txt") > "$work/prog.out" 2>&1 &
    fi
    prog_pid=$!
    if [ -z "$link" ] || ! wait_mark "$fd" "flood started" 60 $prog_pid; then
        failure="the flood did not start"
    else
        p0=$(cpu_ticks $prog_pid); x0=$(cpu_ticks $xvfb_pid)
        # "flood read": the program has read every byte of it; it is done
        # once its CPU time stops growing (the last lines shown).
        if ! wait_mark "$fd" "flood read" "$limit" $prog_pid; then
            failure="the program did not read the whole flood within $limit s"
        else
            last=-1
            for n in $(seq 40); do
                p1=$(cpu_ticks $prog_pid)
                [ "$p1" = "$last" ] && break
                last=$p1
                sleep 0.25
            done
            x1=$(cpu_ticks $xvfb_pid)
            [ "$p1" = "$last" ] || note "note: $mode run of $prog: still busy 10 s after the flood was read"
        fi
    fi
    alive $prog_pid || failure=${failure:-"the program ended during the run"}
    end_process $prog_pid
    # SIGTERM ends both modes as File > Exit does, with status 143.
    [ -n "$failure" ] || [ "$ended_status" = 143 ] ||
        note "note: $mode run of $prog ended with status $ended_status on SIGTERM"
    end_process $board_pid
    exec {fd}<&-
    if [ -n "$failure" ]; then
        note "!!! $mode run of $prog: $failure"
        tail -n 5 "$work/prog.out" "$work/board.err" >&2
        rm -rf "$work"
        return 1
    fi
    rm -rf "$work"
    echo "$(( p1 - p0 )) $(( x1 - x0 ))"
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
if [ -n "$paced_only" ] || [ -z "$filter" ] || [[ Paced =~ $filter ]]; then
    runs="$repeat run"; [ "$repeat" = 1 ] || runs="${runs}s"
    [ -z "$against" ] || runs="$runs of each build, by turns"
    echo "=== paced (CPU seconds per MiB of session traffic; $runs)" | tee -a "$out"
    echo "prog: $program" | tee -a "$out"
    [ -z "$against" ] || echo "base: $against" | tee -a "$out"
    builds=(prog)
    [ -z "$against" ] || builds=(prog base)
    xdir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$xdir/display" > /dev/null 2>&1 &
    xvfb_pid=$!
    for n in $(seq 100); do display=$(cat "$xdir/display"); [ -n "$display" ] && break; sleep 0.1; done
    format='%-15s %-6s %-5s %9s %9s %9s %7s %7s %5s\n'
    printf "$format" rate run build batch windowed "X server" ratio "X ratio" goal | tee -a "$out"
    # label | line speed (0: unpaced) | bytes | board options | goal of the ratio
    # At 64 KiB/s batch mode wakes about 470 times a second and its CPU per
    # wake moves with the machine's load, so that row runs 30 s.
    for row in "1,920B/s lines|19200|38400|--write-lines|2" \
               "1,920B/s bytes|19200|38400||" \
               "64KiB/s|655360|1966080||1.5" \
               "unpaced|0|8388608||3"; do
        IFS='|' read -r label baud bytes board_opts goal <<< "$row"
        # Bounds the wait for a whole flood: its time on the line three
        # times over and a minute; five minutes unpaced.
        limit=300
        board_args=()
        if [ "$baud" != 0 ]; then
            board_args+=(--baud "$baud")
            limit=$(( 60 + 30 * bytes / baud ))
        fi
        # shellcheck disable=SC2206
        [ -z "$board_opts" ] || board_args+=($board_opts)
        declare -A figures=()
        for run in $(seq "$repeat"); do
            order=("${builds[@]}")
            # By turns: every other run the baseline goes first.
            [ $(( run % 2 )) = 1 ] || [ ${#builds[@]} = 1 ] || order=(base prog)
            for build in "${order[@]}"; do
                prog=$program
                [ "$build" = prog ] || prog=$against
                # Batch and windowed at the same time, each with a board of
                # its own: the CPU a wake costs moves with what else the
                # machine does, so only runs side by side meet the same load.
                pair=$(mktemp -d)
                paced_run "$prog" batch "$bytes" "$limit" "${board_args[@]}" > "$pair/batch" &
                batch_job=$!
                paced_run "$prog" windowed "$bytes" "$limit" "${board_args[@]}" > "$pair/windowed" &
                windowed_job=$!
                pair_ok=1
                wait $batch_job || pair_ok=
                wait $windowed_job || pair_ok=
                batch=$(cat "$pair/batch")
                windowed=$(cat "$pair/windowed")
                rm -rf "$pair"
                if [ -z "$pair_ok" ]; then
                    printf "$format" "$label" "$run" "$build" failed | tee -a "$out"
                    status=1
                    continue
                fi
                line=$(awk -v b="${batch% *}" -v w="${windowed% *}" -v x="${windowed#* }" -v n="$bytes" -v t="$ticks" 'BEGIN {
                    mib = n / 1048576; bs = b / t / mib; ws = w / t / mib; xs = x / t / mib
                    printf "%.2f %.2f %.2f %.2f %.2f", bs, ws, xs, (bs > 0 ? ws / bs : 0), (bs > 0 ? xs / bs : 0) }')
                figures[$build]+="$line"$'\n'
                read -r bs ws xs ratio xratio <<< "$line"
                printf "$format" "$label" "$run" "$build" "$bs s" "$ws s" "$xs s" "$ratio" "$xratio" "$goal" | tee -a "$out"
            done
        done
        if [ "$repeat" -gt 1 ]; then
            for build in "${builds[@]}"; do
                [ -n "${figures[$build]:-}" ] || continue
                cols=()
                for col in 1 2 3 4 5; do
                    cols+=("$(printf '%s' "${figures[$build]}" | awk -v c=$col 'NF { print $c }' | median)")
                done
                printf "$format" "$label" median "$build" "${cols[0]} s" "${cols[1]} s" "${cols[2]} s" \
                    "${cols[3]}" "${cols[4]}" "$goal" | tee -a "$out"
            done
        fi
        unset figures
    done
    kill $xvfb_pid 2>/dev/null || true
    wait $xvfb_pid 2>/dev/null || true
    rm -rf "$xdir"
fi
echo "Figures written to $out"
exit $status
