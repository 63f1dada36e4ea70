#!/bin/bash
# Builds Scrapvolt and runs its checks: the suites, the same suites under the
# address and undefined-behaviour sanitizers, and bounded fuzz runs.
# Once the main tree is built the phases overlap within the machine's cores:
# its suites run while the sanitizer and fuzz trees build, and the fuzz
# targets run while the sanitizer suites do; the sanitizer suites take every
# core once the main suites are over. Each phase's wall time is
# printed at the end.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_packages
cores="$(jobs)"
half=$(( cores / 2 > 1 ? cores / 2 : 1 ))
third=$(( cores / 3 > 1 ? cores / 3 : 1 ))

# Each phase's wall seconds, and when it began (seconds after the start).
declare -A began took
order=(layers format build test build-asan build-fuzz fuzz test-asan)
print_times() {
    echo "test.sh: phase wall seconds (phases after the build overlap):"
    for p in "${order[@]}"; do
        [ -n "${took[$p]:-}" ] && printf '  %-11s %5d s  (from %d s)\n' "$p" "${took[$p]}" "${began[$p]}"
    done
    printf '  %-11s %5d s\n' total "$SECONDS"
}
trap print_times EXIT

# A phase in the background, its output in build-logs/NAME.log (shown when
# it fails); await collects its status and its time.
mkdir -p "$ROOT/build-logs"
declare -A pid_of
start() {
    local name="$1"; shift
    began[$name]=$SECONDS
    rm -f "$ROOT/build-logs/$name.seconds"
    (
        t0=$SECONDS
        if "$@"; then rc=0; else rc=$?; fi
        echo $(( SECONDS - t0 )) >"$ROOT/build-logs/$name.seconds"
        exit "$rc"
    ) >"$ROOT/build-logs/$name.log" 2>&1 &
    pid_of[$name]=$!
}
failures=()
await() {
    local name="$1" status=0
    wait "${pid_of[$name]}" || status=$?
    took[$name]="$(cat "$ROOT/build-logs/$name.seconds" 2>/dev/null || echo 0)"
    if [ "$status" -eq 0 ]; then
        echo "test.sh: $name passed (${took[$name]} s)"
    else
        tail -n 200 "$ROOT/build-logs/$name.log"
        echo "test.sh: $name FAILED (${took[$name]} s; the whole log is build-logs/$name.log)"
        failures+=("$name")
    fi
}
passed() { [[ " ${failures[*]} " != *" $1 "* ]]; }

# The layer and format checks read only the sources: they run while the main
# tree builds.
start layers "$ROOT/scripts/check-layers.sh"
start format "$ROOT/scripts/check-format.sh"
began[build]=$SECONDS
configure_build "$ROOT/build" -DSCRAPVOLT_WERROR=ON
took[build]=$(( SECONDS - ${began[build]} ))
await layers
await format
passed layers && passed format || exit 1

# Tests that draw need an X display: the suites run under Xvfb with Mesa's
# software renderer; suites that draw nothing use SDL's dummy drivers.
export LIBGL_ALWAYS_SOFTWARE=1
run_ctest() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure "$@"
    else
        ctest --output-on-failure "$@"
    fi
}

# The same suites built with the address and undefined-behaviour sanitizers.
# Leaks inside the system's display and GL libraries are not ours: they are
# suppressed, and the GL suites, whose driver is unloaded before the leak
# check can name it, run without the leak check.
# Each of the two sanitizer runs takes every core when the main suites are
# over by its start, else half of them.
asan_jobs() { if [ -f "$ROOT/build-logs/test.seconds" ]; then echo "$cores"; else echo "$half"; fi; }
test_asan() {
    cd "$ROOT/build-asan" &&
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$ROOT/tests/support/lsan.supp" run_ctest -j "$(asan_jobs)" -LE draws &&
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 run_ctest -j "$(asan_jobs)" -L draws
}

# The bounded fuzz runs share one time budget, however many targets there
# are: each target gets its share, and all run at once. Any sanitizer report
# halts its target, and a target that stops on a report fails the run.
fuzz_all() {
    local targets=() f
    for f in "$ROOT"/build-fuzz/fuzz/fuzz_*; do
        [ -x "$f" ] && targets+=("$f")
    done
    local budget="${SCRAPVOLT_FUZZ_BUDGET:-180}"
    local per=$(( budget / (${#targets[@]} > 0 ? ${#targets[@]} : 1) ))
    [ "$per" -ge 5 ] || per=5
    local pids=() names=()
    for f in "${targets[@]}"; do
        local name corpus seeds=()
        name="$(basename "$f")"
        corpus="$ROOT/build-fuzz/corpus/$name"
        mkdir -p "$corpus"
        [ -d "$ROOT/fuzz/seeds/$name" ] && seeds=("$ROOT/fuzz/seeds/$name")
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1 \
            "$f" -runs="${SCRAPVOLT_FUZZ_RUNS:-20000}" -max_total_time="${SCRAPVOLT_FUZZ_SECONDS:-$per}" \
            -max_len=4096 -seed=1 -artifact_prefix="$ROOT/build-fuzz/$name-" "$corpus" "${seeds[@]}" \
            >"$ROOT/build-fuzz/$name.log" 2>&1 &
        pids+=($!)
        names+=("$name")
    done
    local failed=0 i
    for i in "${!pids[@]}"; do
        local log="$ROOT/build-fuzz/${names[$i]}.log"
        if ! wait "${pids[$i]}" || grep -Eq "runtime error:|ERROR: [A-Za-z]+Sanitizer" "$log"; then
            tail -n 40 "$log"
            echo "fuzz: ${names[$i]} failed"
            failed=1
        else
            echo "fuzz: ${names[$i]} passed"
        fi
    done
    return "$failed"
}

test_main() { cd "$ROOT/build" && run_ctest -j "$half"; }
# The sanitizer tree builds on half the cores while the main suites run and
# on every core once they are over: its ninja is stopped then and started
# again with all of them (what it has built stays built).
build_asan() {
    local dir="$ROOT/build-asan"
    configure_tree "$dir" -DSCRAPVOLT_SANITIZE=ON -DSCRAPVOLT_WERROR=ON || return
    if [ ! -f "$dir/build.ninja" ]; then
        cmake --build "$dir" -j "$cores"
        return
    fi
    ninja -C "$dir" -j "$half" &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null && [ ! -f "$ROOT/build-logs/test.seconds" ]; do
        sleep 2
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -INT "$pid"
        wait "$pid" || true
        ninja -C "$dir" -j "$cores"
    else
        wait "$pid"
    fi
}
# Fuzz targets need clang's libFuzzer: a build of their own.
build_fuzz() { JOBS="$third" CC=clang CXX=clang++ configure_build "$ROOT/build-fuzz" -DSCRAPVOLT_FUZZ=ON; }
start test test_main
start build-asan build_asan
start build-fuzz build_fuzz
await build-fuzz
passed build-fuzz && start fuzz fuzz_all
await build-asan
passed build-asan && start test-asan test_asan
await test
[ -n "${pid_of[fuzz]:-}" ] && await fuzz
[ -n "${pid_of[test-asan]:-}" ] && await test-asan

if [ ${#failures[@]} -gt 0 ]; then
    echo "test.sh: failed: ${failures[*]}"
    exit 1
fi
echo "test.sh: all passed"
