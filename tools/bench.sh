#!/usr/bin/env bash
# Builds in release mode and runs every benchmark program, writing the
# figures to build/bench/results.txt (and one JSON file per program).
#   tools/bench.sh [--out FILE] [--filter REGEX] [--jobs N] [--paced]
# --filter is handed to every program as --benchmark_filter; --jobs limits
# the build (default: one job per core); --paced runs only the paced
# benchmark of the windowed program (Xvfb) against batch mode; --program
# measures another build of vxb2710 there (an earlier commit's, say).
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
while [ $# -gt 0 ]; do
    case "$1" in
        --out) out=$2; shift 2 ;;
        --filter) filter=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --paced) paced_only=1; shift ;;
        --program) program=$2; shift 2 ;;
        -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
case "$out" in /*) ;; *) out=$root/$out ;; esac
case "$program" in ''|/*) ;; *) program=$root/$program ;; esac
[ -n "$program" ] || program=$root/build/bench/app/vxb2710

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
# (register echoes and read-backs among text lines and prompts), at the real
# line's 1,920 B/s, at 64 KiB/s and unpaced, to the windowed program with the
# console open on an X server of its own and to batch mode, in the same run.
# The machine is shared, so the figures are CPU seconds (of the program and
# of the X server) per MiB of traffic, compared as ratios within the run.
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
wait_for_line() { # FILE TEXT: until FILE holds the line TEXT (60 s at most)
    local n
    for n in $(seq 600); do
        grep -qx "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
paced_run() { # MODE BAUD BYTES: prints "cpu_program cpu_x" in seconds
    local mode=$1 baud=$2 bytes=$3 work board_pid prog_pid link p0 p1 x0 x1 last n
    work=$(mktemp -d)
    mkdir "$work/config"
    local board_args=(--flood "$bytes" --flood-session)
    [ "$baud" != 0 ] && board_args+=(--baud "$baud")
    "$root/build/bench/board/vxb2710-board" "${board_args[@]}" < /dev/null > "$work/board.out" 2>&1 &
    board_pid=$!
    for n in $(seq 100); do link=$(head -n1 "$work/board.out"); [ -n "$link" ] && break; sleep 0.1; done
    echo "open 2" > "$work/open.txt"
    local env_args=(XDG_CONFIG_HOME="$work/config" VXB2710_COM1=/nonexistent/vxb-bench VXB2710_COM2="$link")
    if [ "$mode" = windowed ]; then
        (cd "$work" && exec env "${env_args[@]}" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
             "$program" --type "open 2") > "$work/prog.out" 2>&1 &
    else
        (cd "$work" && exec env "${env_args[@]}" "$program" --settle 60000 \
             --batch "$work/open.txt") > "$work/prog.out" 2>&1 &
    fi
    prog_pid=$!
    wait_for_line "$work/board.out" "flood started"
    p0=$(cpu_ticks $prog_pid); x0=$(cpu_ticks $xvfb_pid)
    wait_for_line "$work/board.out" "flood sent"
    # The program has read the rest of the line's buffer once it idles.
    last=-1
    for n in $(seq 40); do
        p1=$(cpu_ticks $prog_pid)
        [ "$p1" = "$last" ] && break
        last=$p1
        sleep 0.25
    done
    x1=$(cpu_ticks $xvfb_pid)
    kill $prog_pid $board_pid 2>/dev/null || true
    wait $prog_pid $board_pid 2>/dev/null || true
    rm -rf "$work"
    echo "$(( p1 - p0 )) $(( x1 - x0 ))"
}
if [ -n "$paced_only" ] || [ -z "$filter" ] || [[ Paced =~ $filter ]]; then
    echo "=== paced (CPU seconds per MiB of session traffic)" | tee -a "$out"
    xdir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$xdir/display" > /dev/null 2>&1 &
    xvfb_pid=$!
    for n in $(seq 100); do display=$(cat "$xdir/display"); [ -n "$display" ] && break; sleep 0.1; done
    printf '%-10s %10s %12s %12s %10s %8s %8s\n' rate bytes batch windowed "X server" ratio "X ratio" | tee -a "$out"
    for stream in "19200 38400 1,920B/s" "655360 655360 64KiB/s" "0 8388608 unpaced"; do
        read -r baud bytes label <<< "$stream"
        read -r batch_cpu _ <<< "$(paced_run batch "$baud" "$bytes")"
        read -r win_cpu x_cpu <<< "$(paced_run windowed "$baud" "$bytes")"
        awk -v b="$batch_cpu" -v w="$win_cpu" -v x="$x_cpu" -v n="$bytes" -v t="$ticks" -v l="$label" 'BEGIN {
            mib = n / 1048576; bs = b / t / mib; ws = w / t / mib; xs = x / t / mib
            printf "%-10s %10d %10.2f s %10.2f s %8.2f s %8.2f %8.2f\n", l, n, bs, ws, xs, (bs > 0 ? ws / bs : 0), (bs > 0 ? xs / bs : 0) }' | tee -a "$out"
    done
    kill $xvfb_pid 2>/dev/null || true
    wait $xvfb_pid 2>/dev/null || true
    rm -rf "$xdir"
fi
echo "Figures written to $out"
exit $status
