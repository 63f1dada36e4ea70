#!/bin/bash
# Builds Scrapvolt and runs its test suite: bounded fuzz runs first, then ctest.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_packages
configure_build "$ROOT/build" -DSCRAPVOLT_WERROR=ON
"$ROOT/scripts/check-layers.sh"

# Fuzz targets need clang's libFuzzer: a build of their own. Every sanitizer
# report halts the run, and a run that reported fails the test command.
CC=clang CXX=clang++ configure_build "$ROOT/build-fuzz" -DSCRAPVOLT_FUZZ=ON
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The bounded runs share one time budget, however many targets there are.
targets=()
for f in "$ROOT"/build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] && targets+=("$f")
done
budget="${SCRAPVOLT_FUZZ_BUDGET:-180}"
per=$(( budget / (${#targets[@]} > 0 ? ${#targets[@]} : 1) ))
[ "$per" -ge 5 ] || per=5
for f in "${targets[@]}"; do
    name="$(basename "$f")"
    corpus="$ROOT/build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "fuzz: $name"
    seeds=()
    [ -d "$ROOT/fuzz/seeds/$name" ] && seeds=("$ROOT/fuzz/seeds/$name")
    "$f" -runs="${SCRAPVOLT_FUZZ_RUNS:-20000}" -max_total_time="${SCRAPVOLT_FUZZ_SECONDS:-$per}" \
        -max_len=4096 -seed=1 -artifact_prefix="$ROOT/build-fuzz/" "$corpus" \
        "${seeds[@]}" >"$ROOT/build-fuzz/$name.log" 2>&1 &&
        ! grep -q "runtime error:\|ERROR: [A-Za-z]*Sanitizer" "$ROOT/build-fuzz/$name.log" || {
        tail -n 40 "$ROOT/build-fuzz/$name.log"; echo "fuzz: $name failed"; exit 1; }
done

# Tests that draw need an X display: the suites run under Xvfb with Mesa's
# software renderer; suites that draw nothing use SDL's dummy drivers.
export LIBGL_ALWAYS_SOFTWARE=1
run_ctest() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(jobs)" "$@"
    else
        ctest --output-on-failure -j "$(jobs)" "$@"
    fi
}
(cd "$ROOT/build" && run_ctest)

# The same suites built with the address and undefined-behaviour sanitizers.
# Leaks inside the system's display and GL libraries are not ours: they are
# suppressed, and the GL suites, whose driver is unloaded before the leak
# check can name it, run without the leak check.
configure_build "$ROOT/build-asan" -DSCRAPVOLT_SANITIZE=ON -DSCRAPVOLT_WERROR=ON
(cd "$ROOT/build-asan" &&
    LSAN_OPTIONS="suppressions=$ROOT/tests/support/lsan.supp" run_ctest -LE draws &&
    ASAN_OPTIONS=detect_leaks=0 run_ctest -L draws)
