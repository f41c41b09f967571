#!/usr/bin/env bash
# Whole-process comparison with GNU coreutils factor on the same inputs, in one run: wall-time
# ratios (ours / peer) and peak memory.
# Usage: bench/compare_with_factor.sh [prime-factors] [prime-factors.exe]
#   defaults: build/release/console/prime-factors, build/windows-i686/console/prime-factors.exe
# Needs hyperfine and python3; the last row needs wine and the Windows build.
set -euo pipefail
program=$(realpath "${1:-build/release/console/prime-factors}")
exe=${2:-build/windows-i686/console/prime-factors.exe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all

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
write("million.txt", (rng.randint(2, 2**31 - 1) for _ in range(1_000_000)))
primes, n = [], 2**31 - 1
while len(primes) < 10_000:
    if is_prime(n):
        primes.append(n)
    n -= 2
write("primes.txt", primes)
write("zero.txt", [0])
with open(f"{work}/word.txt", "w") as f:
    f.write("x" * 40_000_000 + "\n6\n")
with open(f"{work}/digits.txt", "w") as f:
    f.write("9" * 40_000_000 + "\n6\n")
PY

# compare LABEL RUNS OURS PEER: mean wall times of both commands and their ratio.
compare() {
    # hyperfine subtracts the time of the shell it starts the commands with; its warnings about
    # commands that short are left out.
    hyperfine --style none --warmup 3 --runs "$2" --export-json "$work/times.json" "$3" "$4" \
        >/dev/null 2>&1
    python3 - "$work/times.json" "$1" <<'PY'
import json, sys
ours, peer = (r["mean"] * 1000 for r in json.load(open(sys.argv[1]))["results"])
print(f"{sys.argv[2]:<40} {ours:10.2f} {peer:10.2f} {ours / peer:7.2f}")
PY
}

printf '%-40s %10s %10s %7s\n' "input (ours / peer)" ours_ms peer_ms ratio
compare "100k random numbers, vs factor" 15 "$program < $work/random.txt > /dev/null" \
    "factor < $work/random.txt > /dev/null"
compare "10k primes below 2^31, vs factor" 15 "$program < $work/primes.txt > /dev/null" \
    "factor < $work/primes.txt > /dev/null"
compare "200k numbers up to 1000, vs factor" 15 "$program < $work/small.txt > /dev/null" \
    "factor < $work/small.txt > /dev/null"
compare "the input 0 alone (start-up), vs factor" 300 "$program < $work/zero.txt > /dev/null" \
    "factor < $work/zero.txt > /dev/null"
if [ -f "$exe" ] && command -v wine >/dev/null; then
    compare "1M random, .exe under wine vs native" 8 "wine $exe < $work/million.txt > /dev/null" \
        "$program < $work/million.txt > /dev/null"
else
    echo "1M random, .exe under wine vs native      (no $exe or no wine)"
fi

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
printf '\n%-22s %10s %10s\n' "peak memory (KB)" ours factor
for input in random small; do
    printf '%-22s %10s %10s\n' "$input.txt" "$(peak_kb "$program" < "$work/$input.txt")" \
        "$(peak_kb factor < "$work/$input.txt")"
done
printf '%-22s %10s %10s\n' "a 40 MB word" "$(peak_kb "$program" < "$work/word.txt")" \
    "$(peak_kb factor < "$work/word.txt")"
# factor would try to factor a 40-million-digit number, so only ours reads that one.
printf '%-22s %10s %10s\n' "a 40 MB number" "$(peak_kb "$program" < "$work/digits.txt")" "-"
