#!/bin/bash
# The bounded fuzz runs of a fuzz tree: every fuzz_* target of DIR/fuzz runs
# on its corpus (DIR/corpus/NAME) and its seeds (SEEDS/NAME), all at once,
# sharing one time budget (SCRAPVOLT_FUZZ_BUDGET seconds, 180 by default).
# Any sanitizer report halts its target, and a target that stops or reports
# fails the run: the exit status is 1 then.
# Usage: scripts/fuzz-all.sh DIR SEEDS
set -uo pipefail
dir="$1"
seeds_root="$2"
targets=()
for f in "$dir"/fuzz/fuzz_*; do
    [ -x "$f" ] && targets+=("$f")
done
budget="${SCRAPVOLT_FUZZ_BUDGET:-180}"
per=$(( budget / (${#targets[@]} > 0 ? ${#targets[@]} : 1) ))
[ "$per" -ge 5 ] || per=5
pids=()
names=()
for f in "${targets[@]}"; do
    name="$(basename "$f")"
    corpus="$dir/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$seeds_root/$name" ] && seeds=("$seeds_root/$name")
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1 \
        "$f" -runs="${SCRAPVOLT_FUZZ_RUNS:-20000}" -max_total_time="${SCRAPVOLT_FUZZ_SECONDS:-$per}" \
        -max_len=4096 -seed=1 -artifact_prefix="$dir/$name-" "$corpus" "${seeds[@]}" \
        >"$dir/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
    log="$dir/${names[$i]}.log"
    if ! wait "${pids[$i]}" || grep -Eq "runtime error:|ERROR: [A-Za-z]+Sanitizer" "$log"; then
        tail -n 40 "$log"
        echo "fuzz: ${names[$i]} failed"
        failed=1
    else
        echo "fuzz: ${names[$i]} passed"
    fi
done
exit "$failed"
