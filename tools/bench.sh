#!/usr/bin/env bash
# Builds in release mode and runs every benchmark program, writing the
# figures to build/bench/results.txt (and one JSON file per program).
#   tools/bench.sh [--out FILE] [--filter REGEX]
# --filter is handed to every program as --benchmark_filter.
# Only the benchmark programs and what they start (the program and the
# virtual board) are built; the tests are not run here. bench_soak alone
# takes ten minutes (the windowed program under a hostile board).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=build/bench/results.txt
filter=
while [ $# -gt 0 ]; do
    case "$1" in
        --out) out=$2; shift 2 ;;
        --filter) filter=$2; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
case "$out" in /*) ;; *) out=$root/$out ;; esac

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
build_targets=(vxb2710-board $targets)
if ninja -C build/bench -t targets all | grep -q '^app/vxb2710: '; then
    build_targets+=(vxb2710)
fi
cmake --build build/bench -j "$(nproc)" --target "${build_targets[@]}"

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
          QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$workdir/config" "$bench" "${args[@]}") 2>&1 | tee -a "$out"; then
        echo "!!! $name failed" | tee -a "$out"
        status=1
    fi
    rm -rf "$workdir"
done
echo "Figures written to $out"
exit $status
