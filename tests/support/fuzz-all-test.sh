#!/bin/bash
# The fuzz phase itself: a target that finds undefined behaviour halts on
# its first report and fails the phase, a target that prints a sanitizer
# report and still exits 0 fails it too, and a clean target passes.
# Skipped (77) when clang cannot build a libFuzzer target here.
set -uo pipefail
phase="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/fuzz" "$tree/seeds/fuzz_overflow"

# A real target: its first four bytes, read as an int, plus one overflow
# when they are INT_MAX; the seed is that value.
cat >"$tree/overflow.cpp" <<'CPP'
#include <climits>
#include <cstdint>
#include <cstring>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    int v;
    std::memcpy(&v, data, 4);
    if (v == INT_MAX) {
        volatile int one = 1;
        volatile int sum = v + one;
        (void)sum;
    }
    return 0;
}
CPP
clang++ -g -O1 -fsanitize=fuzzer,undefined "$tree/overflow.cpp" -o "$tree/fuzz/fuzz_overflow" 2>"$tree/cc.log" || {
    cat "$tree/cc.log"
    echo "no libFuzzer build here"
    exit 77
}
printf '\xff\xff\xff\x7f' >"$tree/seeds/fuzz_overflow/int_max"

fail() { echo "$1"; cat "$tree"/*.log 2>/dev/null; exit 1; }

# The real target on its seed: the phase fails, and the target stopped at
# the report instead of running on to its run count.
out="$(SCRAPVOLT_FUZZ_RUNS=200 SCRAPVOLT_FUZZ_SECONDS=20 "$phase" "$tree" "$tree/seeds")" &&
    fail "a fuzzer's undefined-behaviour report passed the phase: $out"
grep -qF "fuzz: fuzz_overflow failed" <<<"$out" || fail "the reporting target is not named: $out"
grep -q "runtime error:" "$tree/fuzz_overflow.log" || fail "the target did not report"
grep -q "^Done [0-9]* runs" "$tree/fuzz_overflow.log" && fail "the target ran on after its report"

# A target that reports and still exits 0 fails the phase as well; a clean
# one passes beside it.
rm -f "$tree/fuzz/fuzz_overflow"
printf '#!/bin/sh\necho "x.cpp:1:2: runtime error: signed integer overflow"\nexit 0\n' >"$tree/fuzz/fuzz_quiet"
printf '#!/bin/sh\necho "Done 10 runs in 0 second(s)"\nexit 0\n' >"$tree/fuzz/fuzz_clean"
chmod +x "$tree/fuzz/fuzz_quiet" "$tree/fuzz/fuzz_clean"
out="$("$phase" "$tree" "$tree/seeds")" && fail "a report with exit status 0 passed the phase: $out"
grep -qF "fuzz: fuzz_quiet failed" <<<"$out" || fail "the quiet reporter is not named: $out"
grep -qF "fuzz: fuzz_clean passed" <<<"$out" || fail "the clean target did not pass: $out"
rm -f "$tree/fuzz/fuzz_quiet"
out="$("$phase" "$tree" "$tree/seeds")" || fail "a clean target failed the phase: $out"
echo "the fuzz phase fails on a sanitizer report"
