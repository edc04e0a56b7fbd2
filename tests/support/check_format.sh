#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it
# with the checked-in .clang-format, and prints the command that fixes it.
# Files listed in tests/support/format-pending.txt (one path a line, from the
# root) are not checked yet: they were written before the check and are
# formatted when their owners next change them, so that a reformatting never
# collides with work in flight. A listed file that is formatted already is
# said, so the list only shrinks.
#   check_format.sh SOURCE_ROOT
set -euo pipefail
root=${1:?usage: check_format.sh SOURCE_ROOT}
cd "$root"
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
    echo "format: clang-format is not installed (./run installs the Debian package clang-format)" >&2
    exit 1
fi
declare -A pending=()
if [ -f tests/support/format-pending.txt ]; then
    while IFS= read -r line; do
        [ -n "$line" ] && [ "${line#\#}" = "$line" ] && pending["$line"]=1
    done < tests/support/format-pending.txt
fi
differ=()
done_pending=()
while IFS= read -r -d '' file; do
    file=${file#./}
    if "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then
        [ -n "${pending[$file]:-}" ] && done_pending+=("$file")
    elif [ -z "${pending[$file]:-}" ]; then
        differ+=("$file")
    fi
done < <(find . \( -path ./build -o -path ./out -o -path ./.git \) -prune -o \
              \( -name '*.cpp' -o -name '*.h' \) -type f -print0 | sort -z)
if [ ${#done_pending[@]} -gt 0 ]; then
    echo "format: formatted now, take them out of tests/support/format-pending.txt: ${done_pending[*]}"
fi
if [ ${#differ[@]} -gt 0 ]; then
    echo "format: ${#differ[@]} file(s) differ from .clang-format. Fix with:" >&2
    echo "  $(basename "$formatter") -i ${differ[*]}" >&2
    exit 1
fi
echo "format: every checked file is formatted"
