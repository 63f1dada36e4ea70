#!/bin/bash
# Compares a build with the baselines kept in tests/baseline/: the names of
# its tests and the hashes of the demo data it writes. (The stored race's
# results are checked by a test of their own, RaceBaseline.)
# Usage: baselines.sh BUILD [--write]   (--write stores the build's lists and
# the results of the stored race run again on the build; it needs an X
# display or xvfb-run)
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
if [ "$WRITE" = --write ]; then
    # The stored race: the same command as the test, on its own data copy.
    race=(env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SCRAPVOLT_MSGBOX=ok LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR="$tmp"
          "$BUILD/app/scrapvolt" -def "dir=$tmp/data" -race -fakeclock 130 -seed 7 -autopilot 0
          -results "$tmp/race-results.json" -quitafter 40000)
    if [ -z "${DISPLAY:-}" ]; then race=(xvfb-run -a -s "-screen 0 1280x1024x24" "${race[@]}"); fi
    "${race[@]}" >"$tmp/race.log" 2>&1 || { tail -n 20 "$tmp/race.log"; echo "baselines: the stored race failed"; exit 1; }
    cp "$tmp/race-results.json" "$STORE/race-results.json"
    echo "baselines: stored the test names, the demo data's hashes and the race's results"
fi
[ $status -eq 0 ] && [ "$WRITE" != --write ] && echo "baselines: test names and demo data as stored"
exit $status
