#!/usr/bin/env python3
"""Instructions of a step without a hit of each path's walk, counted in a library's
disassembly: how the cost of a walk is held where callgrind cannot count it (valgrind's CPU
lacks the path's flags, or the path is not built for callgrind's architecture: the callgrind
row of factoring/paths.txt; `tools/paths.py disassembly ARCHITECTURE` lists those paths).

Usage: bench/walk_instructions.py [LIBRARY] [--objdump TOOL] [--architecture ARCH]
                                  [--paths NAMES] [--limits FILE]
  LIBRARY defaults to build/linux-aarch64/factoring/libfactoring.a, TOOL to
  aarch64-linux-gnu-objdump (objdump reads a native build's), ARCH, the architecture LIBRARY is
  built for, to aarch64.
  --paths NAMES: count these paths (comma-separated), each of which must have its walk in
  LIBRARY; by default those of `tools/paths.py disassembly ARCH` whose walk is there.
  --limits FILE: fail (exit 1) where a path's instructions a step exceed its limit in FILE,
  whose lines are "PATH.ARCH.step LIMIT" (# starts a comment), where a path counted has none,
  and where FILE has a limit of a walk that callgrind counts (path_instruction_limits.txt's).

The hot loop of a walk, a step without a hit, is the code from the target of a backward
conditional branch of factoring::factorize_PATH to that branch, of the loop that hot_loop()
tells by its multiplications: the walks keep the divide-out of a step with a hit out of that
range.
"""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import paths  # noqa: E402  (tools/paths.py)
from instructions import limit_failures, read_limits  # noqa: E402  (beside this script)

# The table primes one step of each path's walk tests, from factoring/paths.txt.
PRIMES_PER_STEP = {name: step for name, _architectures, _needs, step in paths.path_rows()}
# A conditional branch and its target: AArch64's b.COND, cbz, cbnz, tbz, tbnz; x86's jCC.
BRANCH = re.compile(r"^\s*([0-9a-f]+):\s+(b\.\w+|cbn?z|tbn?z|j(?!mp\b)[a-z]+)\s.*?\b([0-9a-f]+) <")
ADDRESS = re.compile(r"^\s*([0-9a-f]+):\s")


def functions(disassembly):
    """(path, instruction lines) of each walk, factoring::factorize_PATH, in objdump's output."""
    name, lines = None, []
    for line in disassembly.splitlines():
        head = re.match(r"^[0-9a-f]+ <factoring::factorize_(\w+)\(", line)
        if head:
            name, lines = head.group(1), []
        elif name and not line.strip():
            yield name, lines
            name = None
        elif name:
            lines.append(line)
    if name:
        yield name, lines


# A multiplication: x86's imul, pmulld, vpmulld; AArch64's mul (madd is the table build's, not a
# walk's). A vector one names a vector register: x86's xmm, ymm, zmm; AArch64's v0 to v31.
MULTIPLY = re.compile(r"^\s*[0-9a-f]+:\s+(v?p?mul\w*|imul\w*|mul)\s")
VECTOR = re.compile(r"%[xyz]mm\d+|\bv\d+\.")


def hot_loop(lines, step):
    """The instructions of the function's step loop, told by its multiplications among the
    innermost loops, those that hold no other: in a walk with vectors, the one with the most
    vector multiplications (a step multiplies once a vector; a divide-out's loop, or a step's test
    again after a hit, in a range of its own, no more often), the shortest on a tie; in a walk
    without, the shortest that multiplies at least once for each of the step's primes (the
    divide-out's loops multiply once or twice a pass). None where no branch goes back."""
    ranges = []
    for line in lines:
        branch = BRANCH.match(line)
        if branch and int(branch.group(3), 16) < int(branch.group(1), 16):
            ranges.append((int(branch.group(3), 16), int(branch.group(1), 16)))
    innermost = [(start, end) for start, end in ranges
                 if not any(start <= other_start and other_end <= end and
                            (other_start, other_end) != (start, end)
                            for other_start, other_end in ranges)]
    loops = [[l for l in lines
              if ADDRESS.match(l) and start <= int(ADDRESS.match(l).group(1), 16) <= end]
             for start, end in innermost]

    def multiplications(loop, vectors_only):
        return sum(1 for l in loop if MULTIPLY.match(l) and (not vectors_only or VECTOR.search(l)))

    if any(multiplications(loop, True) for loop in loops):
        return max(loops, key=lambda loop: (multiplications(loop, True), -len(loop)))
    stepping = [loop for loop in loops if multiplications(loop, False) >= step]
    return min(stepping, key=len) if stepping else []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("library", nargs="?",
                        default=os.path.join(HERE, "..", "build", "linux-aarch64", "factoring",
                                             "libfactoring.a"))
    parser.add_argument("--objdump", default="aarch64-linux-gnu-objdump")
    parser.add_argument("--architecture", default="aarch64")
    parser.add_argument("--paths")
    parser.add_argument("--limits")
    args = parser.parse_args()
    disassembly = subprocess.run([args.objdump, "-d", "--no-show-raw-insn", "-C", args.library],
                                 capture_output=True, text=True, check=True).stdout
    loops = {name: hot_loop(lines, PRIMES_PER_STEP[name]) for name, lines in functions(disassembly)
             if name in PRIMES_PER_STEP}
    architecture = paths.table_architecture(args.architecture)
    here = paths.disassembly(architecture)
    wanted = args.paths.split(",") if args.paths else [name for name in loops if name in here]
    failed = [f"{name}: no walk factoring::factorize_{name} in {args.library}"
              for name in wanted if name not in loops]
    failed += [f"{name}: its walk has no loop (no backward branch)"
               for name in wanted if name in loops and not loops[name]]
    figures = {}
    for name in wanted:
        if not loops.get(name):
            continue
        step = PRIMES_PER_STEP[name]
        figures[f"{name}.{architecture}.step"] = len(loops[name])
        per_prime = len(loops[name]) / step
        of_portable = ""
        if name != "portable" and loops.get("portable"):
            portable = len(loops["portable"]) / PRIMES_PER_STEP["portable"]
            of_portable = f", {per_prime / portable:.2f} of the portable walk's"
        print(f"{name} ({architecture}): {len(loops[name])} instructions a step of {step} primes, "
              f"{per_prime:.2f} a prime{of_portable}")
    if args.limits:
        limits = read_limits(args.limits)
        failed += limit_failures(figures, limits, args.limits)
        # Every build's walks that callgrind cannot count.
        limited = {f"{name}.{each}.step" for each, *_ in paths.rows("arch")
                   for name in paths.disassembly(each)}
        failed += [f"{name}: a limit of a walk that callgrind counts "
                   "(bench/path_instruction_limits.txt holds its limits)"
                   for name in sorted(set(limits) - limited)]
        unchecked = sorted(set(limits) & limited - set(figures))
        unchecked = [name for name in unchecked if name.endswith(f".{architecture}.step")]
        if unchecked:
            print(f"not counted in this library, not checked: {', '.join(unchecked)}")
    for line in failed:
        print(line)
    if args.limits:
        print(f"{len(failed)} figures over their limits or without one in {args.limits}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
