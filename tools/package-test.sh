#!/usr/bin/env bash
# Builds the Debian package (tools/package.sh) and checks it without touching
# the machine: lintian (no errors; every warning must be one accepted in
# docs/packaging.md), the files it must hold, then the programs extracted
# into a temporary root: --version, --help, and a --batch script against the
# extracted virtual board; the desktop entry and the metainfo are validated.
#   --jobs N   build with N jobs (default: every processor)
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(tools/package.sh "$@" | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
echo "package: $deb (version $version)"

tmp=$(mktemp -d)
board=""
cleanup() {
    if [ -n "$board" ]; then
        kill "$board" 2>/dev/null || true
        wait "$board" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "package test: $*" >&2
    exit 1
}

# lintian: errors fail; warnings only when docs/packaging.md accepts them.
lintian --tag-display-limit 0 "$deb" > "$tmp/lintian.txt" 2> "$tmp/lintian.err" || true
cat "$tmp/lintian.txt"
grep -q '^E: ' "$tmp/lintian.txt" && fail "lintian reports errors"
while read -r _ _ tag _; do
    grep -q "^| \`$tag\` |" docs/packaging.md || fail "lintian warning $tag is not accepted in docs/packaging.md"
done < <(grep '^W: ' "$tmp/lintian.txt" || true)
# lintian itself failing (not the package) must not pass for a clean result.
grep -v -e '^running with root privileges' -e 'drop --no-tag-display-limit' "$tmp/lintian.err" | grep . &&
    fail "lintian did not run cleanly"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vxb2710 usr/bin/vxb2710-board usr/share/applications/vxb2710.desktop \
         usr/share/icons/hicolor/scalable/apps/vxb2710.svg \
         usr/share/man/man1/vxb2710.1.gz usr/share/man/man1/vxb2710-board.1.gz \
         usr/share/doc/vxb2710/copyright usr/share/doc/vxb2710/changelog.gz; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/vxb2710.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "no ${size}x${size} PNG icon"
done
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
[ "$(echo "$metainfo" | wc -l)" -eq 1 ] && [ -n "$metainfo" ] || fail "not exactly one metainfo file"

desktop-file-validate "$root/usr/share/applications/vxb2710.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$metainfo" || fail "metainfo invalid"

bin=$root/usr/bin
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$tmp/config
[ "$("$bin/vxb2710" --version)" = "vxb2710 $version" ] || fail "vxb2710 --version is not $version"
[ "$("$bin/vxb2710-board" --version)" = "vxb2710-board $version" ] || fail "vxb2710-board --version is not $version"
"$bin/vxb2710" --help | grep -q -- '--batch SCRIPT' || fail "vxb2710 --help"
"$bin/vxb2710-board" --help | grep -q -- '--link PATH' || fail "vxb2710-board --help"

# A batch run against the extracted board. Its standard input is /dev/null,
# so it runs until we stop it (or this script ends: parent-death signal).
"$bin/vxb2710-board" --link "$tmp/com1" < /dev/null > "$tmp/board.out" 2>&1 &
board=$!
for _ in $(seq 300); do
    [ -L "$tmp/com1" ] && break
    kill -0 "$board" 2>/dev/null || break
    sleep 0.1
done
[ -L "$tmp/com1" ] || fail "the virtual board did not start: $(cat "$tmp/board.out")"
printf 'ver\nset RVol 5\nget RVol\n' > "$tmp/script.txt"
(cd "$tmp" && VXB2710_COM1=$tmp/com1 "$bin/vxb2710" --settle 1000 --batch script.txt) > "$tmp/batch.out" ||
    fail "batch run failed: $(cat "$tmp/batch.out")"
for expected in '-> VXB2710 firmware version' 'Set( RVol: 5 ) succeeded.' 'Sent command: wr a500' '-> wr a500'; do
    grep -qF -- "$expected" "$tmp/batch.out" || fail "batch output lacks \"$expected\": $(cat "$tmp/batch.out")"
done
grep -q '^> get RVol' "$tmp/script.txt.log" || fail "no batch log"
echo "Package checks passed."
