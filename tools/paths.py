#!/usr/bin/env python3
"""The table of paths, factoring/paths.txt, for the scripts: which paths an architecture builds,
which of them this CPU runs, and the emulated CPUs.

ARCHITECTURE is a name of the table's arch rows or one of their aliases (uname -m).

Usage: tools/paths.py expected ARCHITECTURE [--cpuinfo FILE]
         the paths a program built for ARCHITECTURE runs on this CPU, as the verifier lists
         them ("portable, avx2"), from the flags of /proc/cpuinfo (or FILE)
       tools/paths.py vector ARCHITECTURE
         the paths built for ARCHITECTURE that need a CPU flag, one a line: those compiled for
         more than the architecture's baseline
       tools/paths.py built ARCHITECTURE
         the paths built for ARCHITECTURE, one a line
       tools/paths.py all
         every path of the table, one a line
"""

import argparse
import os
import platform
import sys

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "factoring", "paths.txt")


def rows(kind, table=TABLE):
    """The fields after the kind of each row of that kind, in the table's order."""
    with open(table, encoding="utf-8") as f:
        return [fields[1:] for fields in map(str.split, f) if fields and fields[0] == kind]


def path_rows(table=TABLE):
    """(name, architectures, needs, step) of each path row, in the table's order; needs is
    empty for a path that runs always."""
    return [(name, architectures.split(","), [] if needs == "always" else needs.split(","),
             int(step)) for name, architectures, needs, step in rows("path", table)]


def table_architecture(machine=None, table=TABLE):
    """The table's name of the architecture that `uname -m` (or CMake) calls machine, by
    default this one's; machine itself where no arch row names it."""
    machine = machine or platform.machine()
    for name, _debian, aliases in rows("arch", table):
        if machine in aliases.split(","):
            return name
    return machine


def built_for(architecture, table=TABLE):
    architecture = table_architecture(architecture, table)
    return [(name, needs) for name, architectures, needs, _step in path_rows(table)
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
    parser.add_argument("what", choices=("expected", "vector", "built", "all"))
    parser.add_argument("architecture", nargs="?")
    parser.add_argument("--cpuinfo", default="/proc/cpuinfo")
    args = parser.parse_args()
    if args.what != "all" and not args.architecture:
        parser.error(f"{args.what} needs an ARCHITECTURE")
    if args.what == "expected":
        print(expected(args.architecture, cpu_flags(args.cpuinfo)))
    elif args.what == "vector":
        print("\n".join(vector(args.architecture)))
    elif args.what == "built":
        print("\n".join(name for name, _needs in built_for(args.architecture)))
    else:
        print("\n".join(name for name, *_ in path_rows()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
