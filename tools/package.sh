#!/usr/bin/env bash
# Builds the Debian package build/package/vxb2710_<version>_<arch>.deb from
# the source tree, with Debian's build flags (hardening included), and
# prints its path. Install it with: sudo apt install ./build/package/vxb2710_*.deb
#   --jobs N   build with N jobs (default: every processor)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
while [ $# -gt 0 ]; do
    case "$1" in
        --jobs) [ $# -ge 2 ] || { echo "--jobs needs a number" >&2; exit 2; }; jobs=$2; shift 2 ;;
        -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

tools/install-deps.sh

dir=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DVXB_TESTS=OFF -DVXB_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$dir" -j "$jobs" >/dev/null
rm -f "$dir"/vxb2710_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/vxb2710_*.deb
