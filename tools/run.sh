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

if [ -z "${VXB2710_COM1:-}" ]; then
    rundir=$(mktemp -d)
    board=""
    stop_board() {
        if [ -n "$board" ]; then
            kill "$board" 2>/dev/null || true
            wait "$board" 2>/dev/null || true
        fi
        rm -rf "$rundir"
    }
    trap stop_board EXIT
    # The board also ends by itself when this script dies (parent-death signal).
    build/run/board/vxb2710-board --link "$rundir/com1" > "$rundir/board.out" &
    board=$!
    for _ in $(seq 100); do
        [ -L "$rundir/com1" ] && break
        kill -0 "$board" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -L "$rundir/com1" ]; then
        echo "The virtual board did not start." >&2
        exit 1
    fi
    export VXB2710_COM1="$rundir/com1"
    echo "Virtual board on $(head -n1 "$rundir/board.out") as COM1"
fi
"$program" "$@"
