#!/usr/bin/env bash
# Builds in release mode and runs every benchmark program, writing the
# figures to build/bench/results.txt (and one JSON file per program).
#   tools/bench.sh [--out FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/bench/results.txt
while [ $# -gt 0 ]; do
    case "$1" in
        --out) out=$2; shift 2 ;;
        -h|--help) sed -n '2,4p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

tools/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVXB_TESTS=ON -DVXB_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
mkdir -p "$(dirname "$out")"
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
{
    echo "# VXB2710 benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "# $(uname -srm); $(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
} > "$out"
status=0
for bench in $(find build/bench/tests/bench -maxdepth 1 -type f -executable | sort); do
    name=$(basename "$bench")
    echo "=== $name" | tee -a "$out"
    # Benchmarks that need a working directory (serial log, scripts) get a fresh one.
    if ! (cd "$workdir" && XDG_CONFIG_HOME="$workdir/config" "$OLDPWD/$bench" \
            --benchmark_out="$OLDPWD/build/bench/$name.json" --benchmark_out_format=json) 2>&1 | tee -a "$out"; then
        status=1
    fi
done
echo "Figures written to $out"
exit $status
