#!/bin/bash
# Builds Scrapvolt and runs its test suite: bounded fuzz runs first, then ctest.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_packages
configure_build "$ROOT/build"

# Fuzz targets need clang's libFuzzer: a build of their own.
CC=clang CXX=clang++ configure_build "$ROOT/build-fuzz" -DSCRAPVOLT_FUZZ=ON
for f in "$ROOT"/build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name="$(basename "$f")"
    corpus="$ROOT/build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "fuzz: $name"
    seeds=()
    [ -d "$ROOT/fuzz/seeds/$name" ] && seeds=("$ROOT/fuzz/seeds/$name")
    "$f" -runs="${SCRAPVOLT_FUZZ_RUNS:-20000}" -max_len=4096 -seed=1 "$corpus" \
        "${seeds[@]}" >"$ROOT/build-fuzz/$name.log" 2>&1 || {
        tail -n 40 "$ROOT/build-fuzz/$name.log"; echo "fuzz: $name failed"; exit 1; }
done

cd "$ROOT/build"
ctest --output-on-failure -j "$(jobs)"
