#!/bin/bash
# Checks that every C++ source is in the house format (.clang-format at the
# root), so that a format-on-save leaves the tree as it is.
# Usage: check-format.sh [ROOT]   Prints each file that would change and the
# first lines clang-format would change in it; exits 1 when there is one.
set -uo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT" || exit 2
command -v clang-format >/dev/null || { echo "format: clang-format is not installed"; exit 2; }

files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}
report="$(files | xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1)"
if [ -n "$report" ]; then
    echo "$report" | grep -E '^[^ ].*: (error|warning):' | cut -d: -f1 | sort -u | sed 's/$/: not in the house format/'
    echo "$report" | head -n 40
    echo "format: run clang-format -i on the files above"
    exit 1
fi
echo "format: every source is in the house format"
