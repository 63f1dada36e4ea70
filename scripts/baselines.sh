#!/bin/bash
# Compares a build with the baselines kept in tests/baseline/: the names of
# its tests and the hashes of the demo data it writes. (The stored race's
# results are checked by a test of their own.)
# Usage: baselines.sh BUILD [--write]   (--write stores the build's lists)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:?usage: baselines.sh BUILD [--write]}" && pwd)"
WRITE="${2:-}"
STORE="$ROOT/tests/baseline"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

(cd "$BUILD" && ctest -N) | sed -n 's/^ *Test *#[0-9]*: //p' | LC_ALL=C sort >"$tmp/ctest-names.txt"
"$BUILD/tools/mkdata/scrapvolt-mkdata" "$tmp/data" >/dev/null 2>&1
(cd "$tmp/data" && find . -type f -exec sha256sum {} + | LC_ALL=C sort -k2) >"$tmp/demo-data.sha256"

status=0
for list in ctest-names.txt demo-data.sha256; do
    if [ "$WRITE" = --write ]; then
        cp "$tmp/$list" "$STORE/$list"
    elif ! diff -u "$STORE/$list" "$tmp/$list"; then
        echo "baselines: $list differs"
        status=1
    fi
done
[ $status -eq 0 ] && [ "$WRITE" != --write ] && echo "baselines: test names and demo data as stored"
exit $status
