#!/usr/bin/env python3
"""Mean time per number against the number's bit length, 2 to 31 bits, for prime-factors and
GNU factor: random numbers and primes of each length, whole-process timing on the same files in
the same run, less each program's start-up. Writes bench/bit_lengths.dat and, with gnuplot,
bench/bit_lengths.svg, titled with the release, the machine and the date.

Usage: bench/bit_lengths.py [path/to/prime-factors]
"""

import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
COUNT = 50_000  # numbers per file
RUNS = 7


def is_prime(n):
    if n < 2:
        return False
    for p in (2, 3, 5, 7, 11, 13):
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for a in (2, 7, 61):
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def numbers(rng, bits, primes_only):
    low, high = max(2, 1 << (bits - 1)), (1 << bits) - 1
    if not primes_only:
        return [rng.randint(low, high) for _ in range(COUNT)]
    pool = [n for n in range(low, high + 1) if is_prime(n)] if bits <= 16 else None
    result = []
    while len(result) < COUNT:
        if pool is not None:
            result.append(rng.choice(pool))
        else:
            n = rng.randint(low, high) | 1
            if is_prime(n):
                result.append(n)
    return result


def wall_time(command, path):
    with open(path, "rb") as data:
        start = time.perf_counter()
        subprocess.run(command, stdin=data, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def median_times(commands, path):
    """Median wall time of each command, runs alternating between them."""
    times = [[] for _ in commands]
    for _ in range(RUNS):
        for i, command in enumerate(commands):
            times[i].append(wall_time(command, path))
    return [statistics.median(t) for t in times]


def main():
    program = os.path.realpath(sys.argv[1] if len(sys.argv) > 1
                               else "build/release/console/prime-factors")
    commands = [[program], ["factor"]]
    rng = random.Random(31)
    rows = []
    with tempfile.TemporaryDirectory() as work:
        empty = os.path.join(work, "empty.txt")
        open(empty, "w").close()
        start_up = median_times(commands, empty)
        for bits in range(2, 32):
            row = [bits]
            for primes_only in (False, True):
                path = os.path.join(work, "numbers.txt")
                with open(path, "w") as f:
                    f.write("".join(f"{n}\n" for n in numbers(rng, bits, primes_only)))
                times = median_times(commands, path)
                row += [max(t - s, 0.0) / COUNT * 1e9 for t, s in zip(times, start_up)]
            rows.append(row)
            print("%2d bits: ours %8.1f ns, factor %8.1f ns; primes: ours %8.1f ns, factor %8.1f ns"
                  % (bits, row[1], row[2], row[3], row[4]), flush=True)
    with open(os.path.join(HERE, "bit_lengths.dat"), "w") as f:
        f.write("# bits  ours_random_ns  factor_random_ns  ours_primes_ns  factor_primes_ns\n")
        for row in rows:
            f.write("%d %.2f %.2f %.2f %.2f\n" % tuple(row))
    subprocess.run(["gnuplot", "-e", f"run='{run_name()}'", "bit_lengths.gp"], cwd=HERE,
                   check=True)


def run_name():
    """The release, the machine and the date, for the plot's title."""
    with open(os.path.join(HERE, "..", "CMakeLists.txt"), encoding="utf-8") as f:
        release = re.search(r"project\(prime-factors VERSION ([0-9.]+)", f.read()).group(1)
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            model = next((line.split(":", 1)[1].strip() for line in f
                          if line.startswith("model name")), model)
    except OSError:
        pass
    today = time.strftime("%Y-%m-%d", time.gmtime())
    return f"release {release}, {model} ({os.cpu_count()} hardware threads), {today}".replace("'", "")


if __name__ == "__main__":
    main()
