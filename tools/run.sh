#!/usr/bin/env bash
# Builds the program and starts it. Without a device named for COM1 it starts
# the virtual board on a pseudo-terminal and points COM1 at it.
#   tools/run.sh [program options]      e.g. tools/run.sh --batch script.txt
#   VXB2710_COM1=/dev/ttyUSB0 tools/run.sh   talks to a real board
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVXB_TESTS=OFF -DVXB_BENCHMARKS=OFF >/dev/null
cmake --build build/run -j "$(nproc)" >/dev/null

program=build/run/app/vxb2710
[ -x "$program" ] || program=build/run/app/vxb2710-demo

if [ -z "${VXB2710_COM1:-}" ]; then
    rundir=$(mktemp -d)
    trap 'kill "$board" 2>/dev/null || true; rm -rf "$rundir"' EXIT
    build/run/board/vxb2710-board --link "$rundir/com1" > "$rundir/board.out" &
    board=$!
    for _ in $(seq 100); do [ -e "$rundir/com1" ] && break; sleep 0.05; done
    export VXB2710_COM1="$rundir/com1"
    echo "Virtual board on $(head -n1 "$rundir/board.out" 2>/dev/null || echo "$VXB2710_COM1") as COM1"
fi
"$program" "$@"
