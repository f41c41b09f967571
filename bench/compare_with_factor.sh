#!/usr/bin/env bash
# Whole-process comparison with GNU coreutils factor on the same inputs, in one run.
# Usage: bench/compare_with_factor.sh [path/to/prime-factors]   (needs hyperfine, python3)
set -euo pipefail
program=$(realpath "${1:-build/release/console/prime-factors}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
rng = random.Random(1)
def write(name, numbers):
    with open(f"{work}/{name}", "w") as f:
        f.write("".join(f"{n}\n" for n in numbers))
def is_prime(n):
    if n % 2 == 0:
        return n == 2
    d = 3
    while d * d <= n:
        if n % d == 0:
            return False
        d += 2
    return True
write("random.txt", (rng.randint(2, 2**31 - 1) for _ in range(100_000)))
write("small.txt", (rng.randint(2, 1000) for _ in range(200_000)))
primes, n = [], 2**31 - 1
while len(primes) < 10_000:
    if is_prime(n):
        primes.append(n)
    n -= 2
write("primes.txt", primes)
with open(f"{work}/word.txt", "w") as f:
    f.write("x" * 40_000_000 + "\n6\n")
with open(f"{work}/digits.txt", "w") as f:
    f.write("9" * 40_000_000 + "\n6\n")
PY

printf '%-12s %12s %12s %8s\n' input ours_ms factor_ms ratio
for input in random small primes; do
    hyperfine --style none --warmup 2 --runs 15 --export-json "$work/$input.json" \
        "$program < $work/$input.txt > /dev/null" "factor < $work/$input.txt > /dev/null" >/dev/null
    python3 - "$work/$input.json" "$input" <<'PY'
import json, sys
ours, peer = (r["mean"] * 1000 for r in json.load(open(sys.argv[1]))["results"])
print(f"{sys.argv[2]:<12} {ours:12.1f} {peer:12.1f} {ours / peer:8.2f}")
PY
done

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
printf '\n%-22s %10s %10s\n' "peak memory (KB)" ours factor
printf '%-22s %10s %10s\n' "random.txt" "$(peak_kb "$program" < "$work/random.txt")" \
    "$(peak_kb factor < "$work/random.txt")"
printf '%-22s %10s %10s\n' "small.txt" "$(peak_kb "$program" < "$work/small.txt")" \
    "$(peak_kb factor < "$work/small.txt")"
printf '%-22s %10s %10s\n' "a 40 MB word" "$(peak_kb "$program" < "$work/word.txt")" \
    "$(peak_kb factor < "$work/word.txt")"
# factor would try to factor a 40-million-digit number, so only ours reads that one.
printf '%-22s %10s %10s\n' "a 40 MB number" "$(peak_kb "$program" < "$work/digits.txt")" "-"
