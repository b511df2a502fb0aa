#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build/fuzz and
# runs each for a bounded time on a copy of its seed corpus.
#   --time SECONDS   run time per target (default 60)
#   --target NAME    run only this target (tokenizer, execute, boardlink, script, setup)
#   --build-dir DIR  build folder (default build/fuzz)
# Fails when a target crashes or a sanitizer reports; the input that did it is
# kept in the build folder (crash-*, leak-*, timeout-*). Prints executions and
# time per target.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
only=""
build=build/fuzz
while [ $# -gt 0 ]; do
    case "$1" in
        --time) seconds=${2:?--time needs a number of seconds}; shift 2 ;;
        --target) only=${2:?--target needs a name}; shift 2 ;;
        --build-dir) build=${2:?--build-dir needs a folder}; shift 2 ;;
        -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
case "$seconds" in
    ''|*[!0-9]*) echo "--time needs a whole number of seconds" >&2; exit 2 ;;
esac

targets=(tokenizer execute boardlink script setup)
if [ -n "$only" ]; then
    case " ${targets[*]} " in
        *" $only "*) targets=("$only") ;;
        *) echo "unknown target: $only (one of: ${targets[*]})" >&2; exit 2 ;;
    esac
fi

echo "=== fuzz build ($build)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVXB_GUI=OFF -DVXB_TESTS=OFF -DVXB_BENCHMARKS=OFF -DVXB_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d "${TMPDIR:-/tmp}/vxb-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
summary=()
for target in "${targets[@]}"; do
    corpus="$work/$target"
    mkdir -p "$corpus"
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    echo "=== fuzz $target (${seconds} s)"
    start=$(date +%s)
    status=0
    # -timeout: one input taking longer than this is a hang, reported as a failure.
    (cd "$build" && "./tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$corpus") >"$work/$target.out" 2>&1 || status=$?
    elapsed=$(( $(date +%s) - start ))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.out" | tail -1)
    summary+=("$(printf '%-10s %10s executions in %4d s' "$target" "${runs:-?}" "$elapsed")")
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$work/$target.out" >&2
        failed+=("$target")
    fi
done

echo "=== fuzz results"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
    echo "FUZZ FAILED: ${failed[*]} (inputs kept in $build)" >&2
    exit 1
fi
echo "No crash found."
