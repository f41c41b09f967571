#!/usr/bin/env python3
"""Instructions the program executes per number, counted by callgrind: figures that do not
drift with the machine's load, to compare commits by.

Usage: bench/instructions.py [PROGRAM] [--limits FILE] [--cpu QEMU_CPU --path PATH]
  PROGRAM defaults to build/release/console/prime-factors; it is run, not built.
  --limits FILE: fail (exit 1) where a figure exceeds its limit in FILE, whose lines are
  "PATH.NAME LIMIT" (PATH the path of factoring/paths.txt whose walk the program ran, NAME as
  in the first column printed; # starts a comment), and where the path the program ran has
  no limits there.
  --cpu QEMU_CPU: run valgrind itself under qemu-x86_64 -cpu QEMU_CPU, so that the program
  chooses its path as on that CPU (valgrind's CPU is the one qemu emulates); --path PATH: fail
  unless the program ran the walk of PATH.

Prints, for each input of compare_with_factor.sh (bench/inputs.py), the whole process's
instructions divided by the count of numbers at -j 1 (one thread, so that no instruction of
handing numbers between threads is counted), and those of the reading and writing (the
console:: functions: the dialogue with the reader and the formatting inlined into it) and of
the walk (factoring::factorize*); and the instructions of the start-up, the run on the input
0 without options. Needs valgrind.
"""

import argparse
import os
import platform
import re
import select
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import inputs  # noqa: E402  (beside this script)

sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import paths  # noqa: E402  (tools/paths.py)

sys.path.insert(0, os.path.join(HERE, "..", "testing", "texts"))
import program_texts  # noqa: E402  (the program's texts, to name the last number answered)

INPUTS = (("random", 100_000), ("primes", 10_000), ("small", 200_000))
# The reader and the formatting are inlined into run_dialogue: console:: holds them all.
PARTS = (("console", r"console::"), ("factorize", r"factoring::factorize"))
# A run that writes nothing for this long hangs: the program writes its answers as it reads,
# and the longest quiet stretch of a run, valgrind's start-up under qemu, takes a few seconds.
QUIET_SECONDS = 30


def callgrind(cpu):
    """The command that runs callgrind, as the CPU qemu emulates if cpu is given. qemu-user
    emulates the program it starts, not those that program starts: valgrind's launcher would
    start its tool outside the emulated CPU, so the tool itself is run, told where the launcher
    and the tool's files are."""
    if not cpu:
        return ["valgrind", "--tool=callgrind"]
    launcher = shutil.which("valgrind")
    debug = subprocess.run([launcher, "-d", "--tool=callgrind", "--version"],
                           capture_output=True, text=True, check=True).stderr
    tool = re.search(r"launcher launching (\S+)", debug).group(1)
    os.environ.update(VALGRIND_LAUNCHER=launcher, VALGRIND_LIB=os.path.dirname(tool))
    return ["qemu-x86_64", "-cpu", cpu, tool]


def run_watched(command, source, walk):
    """Runs command on the file source; exits naming the walk and the last number answered if
    the program writes nothing for QUIET_SECONDS."""
    process = subprocess.Popen(command, stdin=source, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    tail = b""
    with process:
        while select.select([process.stdout], [], [], QUIET_SECONDS)[0]:
            if not (chunk := os.read(process.stdout.fileno(), 65536)):
                break
            tail = (tail + chunk)[-4096:]
        else:
            process.kill()
            answered = [answer[0] for line in tail.decode("latin-1").splitlines(keepends=True)
                        if (answer := program_texts.read_answer(line))]
            sys.exit(f"hang: the program on {walk} wrote nothing for {QUIET_SECONDS} s on "
                     f"{os.path.basename(source.name)}, "
                     + (f"after its answer to {answered[-1]}" if answered else
                        "not even the banner: the table build hangs" if not tail else
                        "after its banner"))
    if process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, command)


def count(valgrind, program, data, work, walk, arguments=()):
    """The instructions of one run on the file data, with arguments: the total, each part's
    own, and the names of the functions that ran."""
    out = os.path.join(work, "callgrind.out")
    with open(data, "rb") as source:
        run_watched(valgrind + [f"--callgrind-out-file={out}", program, *arguments], source,
                    walk)
    report = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", out],
                            capture_output=True, text=True, check=True).stdout
    total = int(re.search(r"^\s*([\d,]+) .*PROGRAM TOTALS", report, re.M).group(1).replace(",", ""))
    parts = dict.fromkeys((name for name, _ in PARTS), 0)
    functions = set()
    for line in report.splitlines():
        found = re.match(r"^\s*([\d,]+) \([ \d.]+%\)\s+\S*?:(.*)$", line)
        if not found:
            continue
        functions.add(found.group(2).split("(")[0])
        for name, pattern in PARTS:
            if re.match(pattern, found.group(2)):
                parts[name] += int(found.group(1).replace(",", ""))
    return total, parts, functions


def walked_paths(functions):
    """The paths of factoring/paths.txt whose walk, factoring::factorize_PATH, ran."""
    return [name for name, *_ in paths.path_rows()
            if f"factoring::factorize_{name}" in functions]


def read_limits(path):
    """NAME -> LIMIT of a file of limits: lines "NAME LIMIT", # starting a comment."""
    limits = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#")[0].split()
            if len(fields) == 2:
                limits[fields[0]] = float(fields[1])
    return limits


def limit_failures(figures, limits, limits_file, prefix=""):
    """The lines that say which of figures (NAME -> figure) exceed their limit in limits (NAME ->
    LIMIT, read from limits_file) or have none; each name shown with prefix before it."""
    failed = []
    for name, figure in figures.items():
        if name not in limits:
            failed.append(f"{prefix}{name}: no limit in {limits_file}")
        elif figure > limits[name]:
            failed.append(f"over the limit: {prefix}{name}: {figure:,.0f} > {limits[name]:,.0f}")
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?",
                        default=os.path.join(HERE, "..", "build", "release", "console",
                                             "prime-factors"))
    parser.add_argument("--limits")
    parser.add_argument("--cpu")
    parser.add_argument("--path")
    args = parser.parse_args()
    valgrind = callgrind(args.cpu)
    # The path the program is to walk, to name it if a run hangs.
    walk = (f"the {args.path} path" if args.path else f"the path {args.cpu} takes" if args.cpu else
            f"the {paths.expected(platform.machine(), paths.cpu_flags()).split(', ')[-1]} path")
    figures = {}
    walked = set()
    with tempfile.TemporaryDirectory() as work:
        inputs.write_inputs(work)
        startup, _, _ = count(valgrind, args.program, os.path.join(work, "zero.txt"), work, walk)
        figures["startup"] = startup
        print(f"{'input':<8} {'total/number':>13} {'reading+writing':>16} {'factorize':>10}")
        for name, numbers in INPUTS:
            # One thread: the instructions of a number, not of handing it between threads.
            total, parts, functions = count(valgrind, args.program,
                                            os.path.join(work, f"{name}.txt"), work, walk,
                                            ["-j", "1"])
            walked.update(walked_paths(functions))
            figures[name] = total / numbers
            figures[f"{name}.io"] = parts["console"] / numbers
            print(f"{name:<8} {total / numbers:13.0f} {parts['console'] / numbers:16.0f} "
                  f"{parts['factorize'] / numbers:10.0f}")
        print(f"start-up (the input 0): {startup:,} instructions")
    print(f"the walk of the {' and '.join(sorted(walked)) or 'no'} path"
          f"{'' if args.cpu is None else f', as {args.cpu} under qemu'}")
    if len(walked) != 1:
        print("not one path walked: no figures can be held against a path's limits")
        return 1
    path = walked.pop()
    if args.path and path != args.path:
        print(f"the program was to walk the {args.path} path")
        return 1
    if not args.limits:
        return 0
    limits = {name.removeprefix(f"{path}."): limit
              for name, limit in read_limits(args.limits).items() if name.startswith(f"{path}.")}
    if not limits:
        print(f"no limits for the {path} path in {args.limits}")
        return 1
    failed = limit_failures(figures, limits, args.limits, prefix=f"{path}.")
    failed += [f"{path}.{name}: a limit of no figure" for name in limits if name not in figures]
    for line in failed:
        print(line)
    print(f"{len(failed)} figures of the {path} path over their limits or without one in "
          f"{args.limits}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
