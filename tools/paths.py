#!/usr/bin/env python3
"""The table of paths, factoring/paths.txt, for the scripts: which paths an architecture builds,
which of them this CPU runs, and the emulated CPUs.

Usage: tools/paths.py expected ARCHITECTURE [--cpuinfo FILE]
         the paths a program built for ARCHITECTURE runs on this CPU, as the verifier lists
         them ("portable, avx2"), from the flags of /proc/cpuinfo (or FILE)
       tools/paths.py vector ARCHITECTURE
         the paths built for ARCHITECTURE that need a CPU flag, one a line: those compiled for
         more than the architecture's baseline
"""

import argparse
import os
import sys

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "factoring", "paths.txt")


def path_rows(table=TABLE):
    """(name, architectures, needs) of each path row, in the table's order; needs is empty for
    a path that runs always."""
    rows = []
    with open(table, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) == 4 and fields[0] == "path":
                needs = [] if fields[3] == "always" else fields[3].split(",")
                rows.append((fields[1], fields[2].split(","), needs))
    return rows


def built_for(architecture, table=TABLE):
    return [(name, needs) for name, architectures, needs in path_rows(table)
            if architectures == ["any"] or architecture in architectures]


def cpu_flags(cpuinfo="/proc/cpuinfo"):
    with open(cpuinfo, encoding="ascii", errors="replace") as f:
        for line in f:
            if line.startswith("flags"):
                return set(line.split(":", 1)[1].split())
    return set()


def expected(architecture, flags, table=TABLE):
    return ", ".join(name for name, needs in built_for(architecture, table)
                     if all(flag in flags for flag in needs))


def vector(architecture, table=TABLE):
    return [name for name, needs in built_for(architecture, table) if needs]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=("expected", "vector"))
    parser.add_argument("architecture")
    parser.add_argument("--cpuinfo", default="/proc/cpuinfo")
    args = parser.parse_args()
    if args.what == "expected":
        print(expected(args.architecture, cpu_flags(args.cpuinfo)))
    else:
        print("\n".join(vector(args.architecture)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
