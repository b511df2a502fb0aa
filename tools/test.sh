#!/usr/bin/env bash
# Builds and runs every test: a normal build, then the desktop tests of that
# build (the real program on Xvfb with a window manager and real X input),
# then the Debian package and its checks (tools/package-test.sh), then
# AddressSanitizer with UndefinedBehaviorSanitizer, then ThreadSanitizer on
# the threaded tests, then 45 seconds of fuzzing per fuzz target
# (tools/fuzz.sh).
#   --quick   the normal build and its desktop tests only
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
for arg in "$@"; do
    case "$arg" in
        --quick) quick=1 ;;
        -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
        *) echo "unknown option: $arg" >&2; exit 2 ;;
    esac
done

tools/install-deps.sh

jobs=$(nproc)
failed=()

# suite NAME CTEST-ARGS -- CMAKE-ARGS...
suite() {
    local name=$1 ctest_args=$2
    shift 3
    echo "=== $name build"
    if ! cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null ||
       ! cmake --build "build/$name" -j "$jobs"; then
        failed+=("$name (build)")
        return
    fi
    echo "=== $name tests"
    # shellcheck disable=SC2086
    if ! (cd "build/$name" && ctest --output-on-failure -j "$jobs" $ctest_args); then
        failed+=("$name (tests)")
    fi
}

suite normal "-LE desktop" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "=== desktop tests"
if [[ " ${failed[*]:-} " == *"normal (build)"* ]]; then
    failed+=("desktop (not run)")
elif ! (cd build/normal && ctest --output-on-failure -L desktop); then
    failed+=("desktop (tests)")
fi
if [ "$quick" -eq 0 ]; then
    echo "=== package"
    if ! tools/package-test.sh --jobs "$jobs"; then
        failed+=("package")
    fi
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    suite asan "-LE desktop" -- -DCMAKE_BUILD_TYPE=Debug -DVXB_SANITIZE=address -DVXB_BENCHMARKS=OFF
    # Qt is not built with ThreadSanitizer and locks with futexes it cannot
    # see, so accesses made inside Qt's own code are left out; every access
    # of ours, on either thread, is still checked.
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1
    suite tsan "-L threaded" -- -DCMAKE_BUILD_TYPE=Debug -DVXB_SANITIZE=thread -DVXB_BENCHMARKS=OFF -DVXB_GUI=ON
    echo "=== fuzz"
    if ! tools/fuzz.sh --time 45; then
        failed+=("fuzz")
    fi
fi

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All test suites passed."
