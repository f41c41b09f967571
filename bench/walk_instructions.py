#!/usr/bin/env python3
"""Instructions per table prime in the hot loop of each path's walk, from an AArch64 disassembly.

Usage: bench/walk_instructions.py [LIBRARY] [OBJDUMP]
  (default: build/linux-aarch64/factoring/libfactoring.a, aarch64-linux-gnu-objdump)

The hot loop of a walk is a step without a hit: from the target of the first backward branch of
the function to that branch.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import paths  # noqa: E402  (tools/paths.py)

# The table primes one step of each path's walk tests, from factoring/paths.txt.
PRIMES_PER_STEP = {name: step for name, _architectures, _needs, step in paths.path_rows()}


def functions(disassembly):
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


def hot_loop(lines):
    for line in lines:
        branch = re.match(r"^\s*([0-9a-f]+):\s+(b\.\w+|cbn?z|tbn?z)\s.*?\b([0-9a-f]+) <", line)
        if branch and int(branch.group(3), 16) < int(branch.group(1), 16):
            start, end = int(branch.group(3), 16), int(branch.group(1), 16)
            return [l for l in lines if re.match(r"^\s*([0-9a-f]+):", l)
                    and start <= int(l.split(":")[0], 16) <= end]
    return []


def main():
    library = sys.argv[1] if len(sys.argv) > 1 else "build/linux-aarch64/factoring/libfactoring.a"
    objdump = sys.argv[2] if len(sys.argv) > 2 else "aarch64-linux-gnu-objdump"
    disassembly = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-C", library],
                                 capture_output=True, text=True, check=True).stdout
    per_prime = {}
    for name, lines in functions(disassembly):
        loop = hot_loop(lines)
        if name in PRIMES_PER_STEP and loop:
            per_prime[name] = len(loop) / PRIMES_PER_STEP[name]
            print(f"{name}: {len(loop)} instructions a step of {PRIMES_PER_STEP[name]} primes, "
                  f"{len(loop) * 32 / PRIMES_PER_STEP[name]:.0f} per 32 primes, "
                  f"{per_prime[name]:.2f} per prime")
    if "portable" in per_prime and "neon" in per_prime:
        print(f"neon / portable: {per_prime['neon'] / per_prime['portable']:.2f}")


if __name__ == "__main__":
    main()
