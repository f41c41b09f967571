#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time (default 60 s each),
# starting from the seed corpus in fuzz/corpus. Any finding fails the run and leaves the
# crashing input in build/fuzz/findings/.
# Usage: tools/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/findings
for target in build/fuzz/fuzz/*fuzz*; do
    [ -x "$target" ] && [ -f "$target" ] || continue
    corpus=build/fuzz/corpus/$(basename "$target")
    mkdir -p "$corpus"
    # New inputs go to the build tree; the checked-in seeds are only read.
    log=build/fuzz/$(basename "$target").log
    status=0
    "$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/findings/ "$corpus" fuzz/corpus >"$log" 2>&1 || status=$?
    grep -E '^(INFO: seed|Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log"
        echo "$(basename "$target"): finding, exit status $status; inputs in build/fuzz/findings/"
        exit 1
    fi
    echo "$(basename "$target"): corpus of $(find "$corpus" -type f | wc -l) inputs"
done
