#!/usr/bin/env python3
"""Instructions the program executes per number, counted by callgrind: figures that do not
drift with the machine's load, to compare commits by.

Usage: bench/instructions.py [PROGRAM] [--limits FILE]
  PROGRAM defaults to build/release/console/prime-factors; it is run, not built.
  --limits FILE: fail (exit 1) where a figure exceeds its limit in FILE, whose lines are
  "NAME LIMIT" (NAME as in the first column printed; # starts a comment). The limits are
  those of the AVX2 path: on a CPU without AVX2 the figures are printed, not checked.

Prints, for each input of compare_with_factor.sh (bench/inputs.py), the whole process's
instructions divided by the count of numbers, and those of the reading and writing (the
console:: functions: the dialogue with the reader and the formatting inlined into it) and of
the walk (factoring::factorize*); and the instructions of the start-up, the run on the input
0. Needs valgrind.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import inputs  # noqa: E402  (beside this script)

sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import paths  # noqa: E402  (tools/paths.py)

INPUTS = (("random", 100_000), ("primes", 10_000), ("small", 200_000))
# The reader and the formatting are inlined into run_dialogue: console:: holds them all.
PARTS = (("console", r"console::"), ("factorize", r"factoring::factorize"))


def count(program, data, work):
    """The instructions of one run on the file data: the total and each part's own."""
    out = os.path.join(work, "callgrind.out")
    with open(data, "rb") as source:
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program],
                       stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
    report = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", out],
                            capture_output=True, text=True, check=True).stdout
    total = int(re.search(r"^\s*([\d,]+) .*PROGRAM TOTALS", report, re.M).group(1).replace(",", ""))
    parts = dict.fromkeys((name for name, _ in PARTS), 0)
    for line in report.splitlines():
        found = re.match(r"^\s*([\d,]+) \([ \d.]+%\)\s+\S*?:(.*)$", line)
        if not found:
            continue
        for name, pattern in PARTS:
            if re.match(pattern, found.group(2)):
                parts[name] += int(found.group(1).replace(",", ""))
    return total, parts


def read_limits(path):
    """NAME -> LIMIT of a file of limits: lines "NAME LIMIT", # starting a comment."""
    limits = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#")[0].split()
            if len(fields) == 2:
                limits[fields[0]] = float(fields[1])
    return limits


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?",
                        default=os.path.join(HERE, "..", "build", "release", "console",
                                             "prime-factors"))
    parser.add_argument("--limits")
    args = parser.parse_args()
    figures = {}
    with tempfile.TemporaryDirectory() as work:
        inputs.write_inputs(work)
        startup, _ = count(args.program, os.path.join(work, "zero.txt"), work)
        figures["startup"] = startup
        print(f"{'input':<8} {'total/number':>13} {'reading+writing':>16} {'factorize':>10}")
        for name, numbers in INPUTS:
            total, parts = count(args.program, os.path.join(work, f"{name}.txt"), work)
            figures[name] = total / numbers
            figures[f"{name}.io"] = parts["console"] / numbers
            print(f"{name:<8} {total / numbers:13.0f} {parts['console'] / numbers:16.0f} "
                  f"{parts['factorize'] / numbers:10.0f}")
        print(f"start-up (the input 0): {startup:,} instructions")
    if not args.limits:
        return 0
    # The limits are the AVX2 path's, the one the program takes where the CPU has it.
    if "avx2" not in paths.cpu_flags():
        print(f"the limits in {args.limits} are the AVX2 path's; this CPU takes another path: "
              "figures not checked")
        return 0
    exceeded = [f"{name}: {figures[name]:.0f} > {limit:.0f}"
                for name, limit in read_limits(args.limits).items() if figures[name] > limit]
    for line in exceeded:
        print(f"over the limit: {line}")
    print(f"{len(exceeded)} figures over their limits in {args.limits}")
    return 1 if exceeded else 0


if __name__ == "__main__":
    sys.exit(main())
