#!/usr/bin/env python3
"""Whole-process comparisons in one run, on the inputs of bench/inputs.py: the program against
GNU coreutils factor and, if given, against another build; the .exe under wine against the
native program; and the peak resident memory of each.

Usage: bench/compare.py [PROGRAM] [--baseline BASELINE] [--exe EXE] [--rounds N]
  PROGRAM defaults to build/release/console/prime-factors; BASELINE is another build of it,
  such as the last release's or one configured with a path left out
  (-DPRIME_FACTORS_HAVE_AVX512=OFF). EXE defaults to
  build/windows-i686/console/prime-factors.exe; its rows are left out, and say why, without it
  or without wine.
  --rounds N: runs of each program on each input (default ROUNDS; the input 0 takes
  ZERO_WEIGHT times as many, since each run is so short).

Each time is the median of alternating runs, each round starting with another program, so that
none always follows the same; output goes to /dev/null. The .exe's rows: the whole runs on
million.txt, and the cost per number, each program's median on million.txt less its median on
the input 0, which leaves out wine's own start-up. The .exe runs in a wine prefix of this
script's own, made at its start and removed at its end, with one persistent wineserver for all
its runs: stopping that server stops no other wine program of the user's. Peak memory is GNU
time's count (%M) of one run on each input; factor is not given the 40-million-digit number,
which it would try to factor.
Pin it to one quiet core, as `taskset -c 2 bench/compare.py ...`, for steady figures.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from inputs import write_inputs  # noqa: E402  (the same inputs as every benchmark)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROUNDS = 31
ZERO_WEIGHT = 10
INPUTS = (
    ("random.txt", "100,000 random numbers in [2, 2^31 - 1]", 1),
    ("primes.txt", "10,000 primes just below 2^31", 1),
    ("small.txt", "200,000 random numbers in [2, 1000]", 1),
    ("zero.txt", "the input 0 alone (start-up)", ZERO_WEIGHT),
)
# GNU time, for the peak resident memory of a run.
TIME = "/usr/bin/time"
MEMORY_INPUTS = (("random.txt", True), ("small.txt", True), ("word.txt", True),
                 ("digits.txt", False))


def seconds(command, path, env=None):
    """Wall seconds of one run of command on the file path."""
    with open(path, "rb") as source:
        start = time.perf_counter()
        subprocess.run(command, stdin=source, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, check=True)
        return time.perf_counter() - start


def peak_kb(command, path):
    """Peak resident KB of one run of command on the file path, as GNU time counts it: a
    process started by this script would count the script's own pages from before its exec."""
    with open(path, "rb") as source:
        run = subprocess.run([TIME, "-f", "%M"] + command, stdin=source,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             check=False)
    return run.stderr.strip().splitlines()[-1]


def medians(programs, path, rounds, env=None):
    """name -> the median wall milliseconds of alternating runs of each program on path."""
    times = {name: [] for name in programs}
    names = list(programs)
    for round_ in range(rounds):
        for name in names[round_ % len(names):] + names[:round_ % len(names)]:
            times[name].append(seconds(programs[name], path, env))
    return {name: statistics.median(values) * 1000 for name, values in times.items()}


def against_factor(programs, folder, rounds):
    has_baseline = "baseline" in programs
    head = f"{'input':<40} {'program':>8} {'factor':>8} {'/factor':>8}"
    if has_baseline:
        head += f" {'baseline':>9} {'/baseline':>9} {'base/factor':>11}"
    print("wall time, ms, medians of alternating runs")
    print(head)
    for name, label, weight in INPUTS:
        m = medians(programs, os.path.join(folder, name), rounds * weight)
        line = f"{label:<40} {m['program']:8.3f} {m['factor']:8.3f} " \
               f"{m['program'] / m['factor']:8.3f}"
        if has_baseline:
            line += f" {m['baseline']:9.3f} {m['program'] / m['baseline']:9.3f} " \
                    f"{m['baseline'] / m['factor']:11.3f}"
        print(line)


def exe_against_native(exe, program, folder, rounds):
    print()
    if not os.path.isfile(exe) or not shutil.which("wine"):
        print(f".exe under wine / the native program: not run (no {exe} or no wine)")
        return
    prefix = tempfile.mkdtemp(prefix="compare-wine-")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    try:
        # A new prefix announces itself on standard error; make it before anything is timed.
        subprocess.run(["wineboot", "--init"], env=env, stderr=subprocess.DEVNULL, check=False)
        # One wineserver for all the runs: its own start and stop would weigh on some runs only.
        subprocess.run(["wineserver", "-p"], env=env, check=False)
        programs = {"exe": ["wine", exe], "native": [program]}
        whole = medians(programs, os.path.join(folder, "million.txt"), rounds, env)
        zero = medians(programs, os.path.join(folder, "zero.txt"), rounds, env)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL, check=False)
        shutil.rmtree(prefix, ignore_errors=True)
    exe_ms, native_ms = whole["exe"] - zero["exe"], whole["native"] - zero["native"]
    print(f"1,000,000 random numbers, ms, medians of {rounds} alternating runs")
    print(f"{'':<40} {'.exe':>8} {'native':>8} {'ratio':>8}")
    print(f"{'whole runs':<40} {whole['exe']:8.1f} {whole['native']:8.1f} "
          f"{whole['exe'] / whole['native']:8.2f}")
    print(f"{'less each one on the input 0':<40} {exe_ms:8.1f} {native_ms:8.1f} "
          f"{exe_ms / native_ms:8.2f}")


def peak_memory(program, folder):
    print()
    if not os.access(TIME, os.X_OK):
        print(f"peak resident memory: not run (no {TIME}, Debian's package time)")
        return
    print(f"{'peak resident memory, KB':<40} {'program':>8} {'factor':>8}")
    for name, factor_too in MEMORY_INPUTS:
        path = os.path.join(folder, name)
        theirs = peak_kb(["factor"], path) if factor_too else "-"
        print(f"{name:<40} {peak_kb([program], path):>8} {theirs:>8}")


def main():
    parser = argparse.ArgumentParser(
        description="The program against GNU factor, another build and the .exe, whole runs.")
    parser.add_argument("program", nargs="?",
                        default=os.path.join(ROOT, "build", "release", "console", "prime-factors"))
    parser.add_argument("--baseline")
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "windows-i686", "console",
                                                      "prime-factors.exe"))
    parser.add_argument("--rounds", type=int, default=ROUNDS)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    programs = {"program": [program], "factor": ["factor"]}
    if args.baseline:
        programs["baseline"] = [os.path.abspath(args.baseline)]
    with tempfile.TemporaryDirectory() as folder:
        write_inputs(folder)
        against_factor(programs, folder, args.rounds)
        exe_against_native(os.path.abspath(args.exe), program, folder, args.rounds)
        peak_memory(program, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
