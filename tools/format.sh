#!/usr/bin/env bash
# Formats the tracked C++ files (*.cpp, *.h) in place with the repository's
# .clang-format.
#   tools/format.sh           format every file
#   tools/format.sh --check   list the files that would change; exit 1 if any
# CLANG_FORMAT names another binary. The style was set with clang-format 14
# (Debian 12); other versions may lay out a few lines differently.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
    "") ;;
    --check) check=1 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
esac

formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "$formatter not found (Debian: apt install clang-format)" >&2
    exit 2
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "$check" -eq 0 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 40 "$formatter" -i --style=file
    exit 0
fi

differ=0
for f in "${files[@]}"; do
    if ! "$formatter" --style=file "$f" | cmp -s - "$f"; then
        echo "$f"
        differ=1
    fi
done
exit "$differ"
