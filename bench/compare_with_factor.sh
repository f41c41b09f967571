#!/usr/bin/env bash
# Whole-process comparison with GNU coreutils factor on the same inputs, in one run: wall-time
# ratios (ours / peer) and peak memory.
# Usage: bench/compare_with_factor.sh [prime-factors] [prime-factors.exe]
#   defaults: build/release/console/prime-factors, build/windows-i686/console/prime-factors.exe
# Needs hyperfine (without it, its rows are printed as not run) and python3; the rows of the
# .exe need wine and the Windows build.
set -euo pipefail
program=$(realpath "${1:-build/release/console/prime-factors}")
exe=${2:-build/windows-i686/console/prime-factors.exe}
work=$(mktemp -d)
# The .exe runs in a wine prefix of this script's own: stopping its wineserver at the end stops
# no other wine program of the user's, as it would in a shared prefix.
wine_prefix=
clean_up() {
    if [ -n "$wine_prefix" ]; then
        WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
        WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
        rm -rf "$wine_prefix"
    fi
    rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' HUP INT TERM
export WINEDEBUG=-all

python3 "$(dirname "$0")/inputs.py" "$work"

# compare LABEL RUNS OURS PEER: mean wall times of both commands and their ratio.
compare() {
    if ! command -v hyperfine >/dev/null; then
        printf '%-40s (not run: no hyperfine)\n' "$1"
        return
    fi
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
    wine_prefix=$(mktemp -d)
    export WINEPREFIX=$wine_prefix
    # A new prefix announces itself on standard error; make it before anything is timed.
    wineboot --init 2>/dev/null
    compare "1M random, .exe under wine vs native" 8 "wine $exe < $work/million.txt > /dev/null" \
        "$program < $work/million.txt > /dev/null"
    # The cost per number: each program's time on 1M numbers less its time on the input 0
    # (wine's own start-up, which no change here can touch), medians of ten alternating runs.
    python3 - "$exe" "$program" "$work" <<'PY'
import statistics, subprocess, sys, time
exe, native, work = sys.argv[1:]
def seconds(command, data):
    with open(f"{work}/{data}", "rb") as source:
        start = time.perf_counter()
        subprocess.run(command, stdin=source, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start
runs = {key: [] for key in ("exe", "exe0", "native", "native0")}
# One wineserver for all the runs, that of the script's own prefix: its own start and stop
# would weigh on some runs only. The script stops it at its end.
subprocess.run(["wineserver", "-p"], check=False)
for _ in range(10):
    for key, command, data in (("exe", ["wine", exe], "million.txt"),
                               ("native", [native], "million.txt"),
                               ("exe0", ["wine", exe], "zero.txt"),
                               ("native0", [native], "zero.txt")):
        runs[key].append(seconds(command, data))
m = {key: statistics.median(times) * 1000 for key, times in runs.items()}
exe_ms, native_ms = m["exe"] - m["exe0"], m["native"] - m["native0"]
print(f"{'per number, .exe vs native, less start-up':<40} {exe_ms:10.2f} {native_ms:10.2f} "
      f"{exe_ms / native_ms:7.2f}")
PY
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
