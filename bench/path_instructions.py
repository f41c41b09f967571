#!/usr/bin/env python3
"""Instructions of each path's table build and walk, counted by callgrind through the library's
explicit choice of path: the cost of every path that runs here, not only the one the program
takes.

Usage: bench/path_instructions.py [PROGRAM] [--limits FILE]
  PROGRAM defaults to build/release/bench/path_instructions; it is run, not built.
  --limits FILE: fail (exit 1) where a figure exceeds its limit in FILE, whose lines are
  "NAME LIMIT" (NAME as printed: PATH.table, PATH.random, PATH.primes, PATH.small; # starts a
  comment), where a figure measured here has no limit there, and where FILE has limits of a
  path that callgrind cannot count.

The paths are those of factoring/paths.txt that this machine's architecture builds and its CPU
flags run (tools/paths.py); each must run under valgrind, but for a path that needs a flag that
valgrind's CPU lacks (the table's callgrind row): that one is reported by name, skipped, and
must fail to run under valgrind (else the row is wrong). Its walk is counted in the disassembly
instead (bench/walk_instructions.py). PATH.table is the instructions of one table build;
the others are per number of bench/path_instructions.cpp's walks: 4096 random numbers in
[2, 2^31 - 1], the 64 largest primes below 2^31, 4096 random numbers in [2, 1000]. Only the
library's call counts (callgrind's --toggle-collect); the walks' table is built uncounted.
Each walk must give the same checksum on every path. Needs valgrind.
"""

import argparse
import os
import platform
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import paths  # noqa: E402  (tools/paths.py)
from instructions import limit_failures, read_limits  # noqa: E402  (beside this script)

# A run takes under a second; one that has not ended in this long hangs.
RUN_SECONDS = 30
WORK = (("table", "factoring::build_prime_table(factoring::Path,*", 1),
        ("random", "factoring::factorize(factoring::Path,*", 4096),
        ("primes", "factoring::factorize(factoring::Path,*", 64),
        ("small", "factoring::factorize(factoring::Path,*", 4096))


# path_instructions's exit status where the CPU, here valgrind's, cannot run the path.
CANNOT_RUN = 3


def run_counted(program, path, what, function, out):
    return subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                           f"--toggle-collect={function}", program, path, what],
                          capture_output=True, text=True, check=False, timeout=RUN_SECONDS)


def count(program, path, what, function, work):
    """The instructions inside function during one run, and what the run printed."""
    out = os.path.join(work, "callgrind.out")
    try:
        run = run_counted(program, path, what, function, out)
    except subprocess.TimeoutExpired:
        sys.exit(f"hang: {program} {path} {what}, the {path} path's "
                 f"{'table build' if what == 'table' else f'walks of the {what} numbers'}, "
                 f"has not ended within {RUN_SECONDS} s")
    if run.returncode == CANNOT_RUN:
        said = " ".join(line for line in run.stderr.splitlines() if not line.startswith("=="))
        sys.exit(f"valgrind's CPU cannot run the {path} path, but the callgrind row of "
                 f"factoring/paths.txt names none of the flags it needs ({said})")
    if run.returncode != 0:
        sys.exit(f"{program} {path} {what} failed ({run.returncode}): {run.stderr.strip()}")
    with open(out, encoding="utf-8") as f:
        totals = re.search(r"^(?:totals|summary): (\d+)", f.read(), re.M)
    return int(totals.group(1)), run.stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?",
                        default=os.path.join(HERE, "..", "build", "release", "bench",
                                             "path_instructions"))
    parser.add_argument("--limits")
    args = parser.parse_args()
    flags = paths.cpu_flags()
    here = paths.expected(platform.machine(), flags).split(", ")
    needs_of = dict(paths.built_for(platform.machine()))
    valgrind_lacks = {path: paths.valgrind_lacks(needs_of[path]) for path in here}
    figures = {}
    printed = {}
    failed = []
    left_out = paths.left_out(platform.machine(), flags)
    notes = [f"not run on this CPU: {left_out}"] if left_out else []
    print(f"{'path':<10} {'table':>12} {'random/number':>14} {'primes/number':>14} "
          f"{'small/number':>13}")
    with tempfile.TemporaryDirectory() as work:
        for path in here:
            if valgrind_lacks[path]:
                lacks = ", ".join(valgrind_lacks[path])
                notes.append(f"{path}: skipped, as valgrind's CPU lacks {lacks} (its walk is "
                             "counted in the disassembly: bench/walk_instructions.py)")
                run = run_counted(args.program, path, "table", WORK[0][1],
                                  os.path.join(work, "callgrind.out"))
                if run.returncode != CANNOT_RUN:
                    failed.append(f"{path}: valgrind ran it (exit status {run.returncode}), "
                                  f"though the callgrind row of factoring/paths.txt says its "
                                  f"CPU lacks {lacks}")
                continue
            row = []
            for what, function, numbers in WORK:
                instructions, output = count(args.program, path, what, function, work)
                figures[f"{path}.{what}"] = instructions / numbers
                printed.setdefault(what, {})[path] = output
                row.append(instructions / numbers)
            print(f"{path:<10} {row[0]:12,.0f} {row[1]:14.0f} {row[2]:14.0f} {row[3]:13.0f}")
    for note in notes:
        print(note)
    for what, outputs in printed.items():
        if len(set(outputs.values())) != 1:
            failed.append(f"{what}: the paths disagree: {outputs}")
    if args.limits:
        limits = read_limits(args.limits)
        failed += limit_failures(figures, limits, args.limits)
        architecture, _lacks = paths.callgrind()
        counted = [path for path, needs in paths.built_for(architecture)
                   if not paths.valgrind_lacks(needs)]
        uncountable = {name for name in limits if name.split(".")[0] not in counted}
        failed += [f"{name}: a limit of a path that callgrind cannot count "
                   "(bench/walk_instruction_limits.txt holds its walk's)"
                   for name in sorted(uncountable)]
        unchecked = sorted(set(limits) - set(figures) - uncountable)
        if unchecked:
            print(f"not run on this CPU, not checked: {', '.join(unchecked)}")
    for line in failed:
        print(line)
    if args.limits:
        print(f"{len(failed)} figures over their limits or without one in {args.limits}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
