#!/usr/bin/env python3
"""The table of paths, factoring/paths.txt, for the scripts: which paths an architecture builds,
which of them this CPU runs, which of them callgrind counts, and the emulated CPUs.

ARCHITECTURE is a name of the table's arch rows or one of their aliases (uname -m).

Usage: tools/paths.py expected ARCHITECTURE [--cpuinfo FILE]
         the paths a program built for ARCHITECTURE runs on this CPU, as the verifier lists
         them ("portable, avx2"), from the flags of /proc/cpuinfo (or FILE)
       tools/paths.py vector ARCHITECTURE
         the paths built for ARCHITECTURE that need a CPU flag, one a line: those compiled for
         more than the architecture's baseline
       tools/paths.py built ARCHITECTURE
         the paths built for ARCHITECTURE, one a line
       tools/paths.py left-out ARCHITECTURE [--cpuinfo FILE]
         the paths built for ARCHITECTURE that this CPU does not run, each with the flags it
         lacks ("avx512 (this CPU lacks avx512f)"), comma-separated; empty where it runs all
       tools/paths.py portable-cpu ARCHITECTURE
         the QEMU_CPU of the cpu row of ARCHITECTURE that runs the portable path (the first)
         alone, as bench/instructions.py program --cpu takes it
       tools/paths.py disassembly ARCHITECTURE
         the paths built for ARCHITECTURE whose walk a build for it counts in the disassembly,
         as callgrind cannot count them (the table's callgrind row), one a line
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


def left_out(architecture, flags, table=TABLE):
    """The paths built for architecture that a CPU with flags does not run, each with the flags
    it lacks."""
    return ", ".join(f"{name} (this CPU lacks {', '.join(sorted(set(needs) - flags))})"
                     for name, needs in built_for(architecture, table)
                     if not set(needs) <= flags)


def portable_cpu(architecture, table=TABLE):
    """The QEMU_CPU of the first cpu row of architecture whose RUNS is the portable path
    alone."""
    architecture = table_architecture(architecture, table)
    portable = path_rows(table)[0][0]
    return next(qemu_cpu for cpu_architecture, qemu_cpu, runs in rows("cpu", table)
                if cpu_architecture == architecture and runs == portable)


def callgrind(table=TABLE):
    """The callgrind row: the architecture whose builds callgrind counts, and the CPU flags that
    valgrind's CPU lacks."""
    ((architecture, lacks),) = rows("callgrind", table)
    return architecture, set(lacks.split(","))


def valgrind_lacks(needs, table=TABLE):
    """The flags of needs that valgrind's CPU lacks, sorted."""
    return sorted(set(needs) & callgrind(table)[1])


def disassembly(architecture, table=TABLE):
    """The paths built for architecture whose walk a build for it counts in its disassembly, as
    callgrind counts no walk of that build: in a build for callgrind's architecture, the paths
    that need a flag valgrind's CPU lacks; in a build for any other, every path built there but
    the portable one, whose walk callgrind counts in its own architecture's build."""
    architecture = table_architecture(architecture, table)
    counted, _lacks = callgrind(table)
    names = []
    for name, architectures, needs, _step in path_rows(table):
        if architectures == ["any"] or architecture not in architectures:
            continue
        if architecture != counted or valgrind_lacks(needs, table):
            names.append(name)
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=("expected", "vector", "built", "left-out", "portable-cpu",
                                         "disassembly", "all"))
    parser.add_argument("architecture", nargs="?")
    parser.add_argument("--cpuinfo", default="/proc/cpuinfo")
    args = parser.parse_args()
    if args.what != "all" and not args.architecture:
        parser.error(f"{args.what} needs an ARCHITECTURE")
    if args.what == "expected":
        print(expected(args.architecture, cpu_flags(args.cpuinfo)))
    elif args.what == "left-out":
        print(left_out(args.architecture, cpu_flags(args.cpuinfo)))
    elif args.what == "portable-cpu":
        print(portable_cpu(args.architecture))
    elif args.what == "disassembly":
        print("\n".join(disassembly(args.architecture)))
    elif args.what == "vector":
        print("\n".join(vector(args.architecture)))
    elif args.what == "built":
        print("\n".join(name for name, _needs in built_for(args.architecture)))
    else:
        print("\n".join(name for name, *_ in path_rows()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
