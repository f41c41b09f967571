#!/usr/bin/env python3
"""Whole-process comparison of two builds of the program with each other and with GNU coreutils
factor, on the inputs of bench/inputs.py, in one run: the median wall time of alternating runs
of the three programs, and the ratios.

Usage: bench/compare_builds.py PROGRAM BASELINE [--rounds N]
  PROGRAM, BASELINE: two builds of prime-factors, such as build/release/console/prime-factors
  and a build configured with one path left out (-DPRIME_FACTORS_HAVE_AVX512=OFF)
  --rounds N: runs of each program on each input (default 31; the input 0 takes 10 times as
  many, since each run is so short)
Pin it to one quiet core, as `taskset -c 2 bench/compare_builds.py ...`, for steady figures.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from inputs import write_inputs  # noqa: E402  (the same inputs as every benchmark)

INPUTS = (
    ("random.txt", "100,000 random numbers in [2, 2^31 - 1]", 1),
    ("primes.txt", "10,000 primes just below 2^31", 1),
    ("small.txt", "200,000 random numbers in [2, 1000]", 1),
    ("zero.txt", "the input 0 alone (start-up)", 10),
)


def seconds(command, path):
    with open(path, "rb") as source:
        start = time.perf_counter()
        subprocess.run(command, stdin=source, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("baseline")
    parser.add_argument("--rounds", type=int, default=31)
    args = parser.parse_args()
    programs = {"program": [os.path.abspath(args.program)],
                "baseline": [os.path.abspath(args.baseline)], "factor": ["factor"]}
    print(f"{'input':<42} {'program':>9} {'baseline':>9} {'factor':>9} "
          f"{'/baseline':>9} {'/factor':>8} {'base/factor':>11}")
    with tempfile.TemporaryDirectory() as folder:
        write_inputs(folder)
        for name, label, weight in INPUTS:
            path = os.path.join(folder, name)
            times = {key: [] for key in programs}
            for round_ in range(args.rounds * weight):
                # Each round starts with another program, so that none always follows the same.
                keys = list(programs)
                keys = keys[round_ % 3:] + keys[:round_ % 3]
                for key in keys:
                    times[key].append(seconds(programs[key], path))
            m = {key: statistics.median(values) * 1000 for key, values in times.items()}
            print(f"{label:<42} {m['program']:9.3f} {m['baseline']:9.3f} {m['factor']:9.3f} "
                  f"{m['program'] / m['baseline']:9.3f} {m['program'] / m['factor']:8.3f} "
                  f"{m['baseline'] / m['factor']:11.3f}")


if __name__ == "__main__":
    main()
