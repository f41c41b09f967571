#!/usr/bin/env python3
"""The dialogue on several threads against one: whole runs of the program at -j 1 and at -j K
on inputs ahead of it, and the time that writing the same output bytes takes, in one run.

Usage: bench/threads.py [PROGRAM] [--threads K,...] [--count N] [--rounds R] [--to WHERE,...]
                        [--inputs NAME,...]
       bench/threads.py [PROGRAM] --plot [--count N] [--rounds R]
  PROGRAM defaults to build/release/console/prime-factors. K: the thread counts measured
  against -j 1 (default 2,4,6 and the CPUs this process may run on). N: numbers in each input
  (default COUNT). R: runs of each program (default ROUNDS). WHERE: null (/dev/null), file (a
  file on the temporary folder's file system) and pipe (cat reading to /dev/null), by default
  all three. NAME: the inputs measured, of those below (INPUTS), by default all; random
  among them, whose answers make the floor.

The inputs, made here: random numbers in [2, 2^31 - 1], primes just below 2^31 and random
numbers in [2, 1000], one a line, from a file, with -q. Each time is the median of alternating
runs, each round starting with another thread count, so that none always follows the same.
Each line gives the median at -j 1, at -j K and their ratio; then, for the random numbers at
the most threads, the time of writing their output bytes, saved from a run, to the same place
in writes of 1 MiB (dd), and the program's time over that floor.

With --plot: the throughput of each input to a file, in millions of numbers a second, at
1 thread and at each count of PLOTTED_THREADS up to the CPUs this process may run on, beside
the output floor of the random numbers (their count over the time dd takes to write their
answers to the same file system, in runs among theirs); written to bench/threads.dat and,
with gnuplot (bench/threads.gp), drawn as bench/threads.svg, titled with the release, the
machine and the date. The lines it prints are the figures of the picture.
"""

import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COUNT = 10_000_000
ROUNDS = 7
FLOOR_BLOCK = "1M"
INPUTS = ("random", "primes", "small")
PLOTTED_THREADS = (1, 2, 3, 4, 6, 8, 10, 12, 15, 16, 24, 32, 48, 64)
HERE = os.path.dirname(os.path.abspath(__file__))


def primes_below_2_31(count):
    """The count primes just below 2^31, by a sieve of a segment below it."""
    top = 2**31
    span = count * 25
    low = top - span
    small = bytearray([1]) * 46342
    small[0:2] = b"\0\0"
    for p in range(2, 216):
        if small[p]:
            small[p * p::p] = bytes(len(range(p * p, 46342, p)))
    segment = bytearray([1]) * span
    for p in (i for i in range(2, 46342) if small[i]):
        first = max(p * p, (low + p - 1) // p * p)
        segment[first - low::p] = bytes(len(range(first - low, span, p)))
    primes = [low + i for i in range(span) if segment[i]]
    return primes[-count:]


def numbers_of(name, count):
    """The count numbers of the input name, in blocks of up to 2^20."""
    rng = random.Random(f"20270102 {name}")
    primes = primes_below_2_31(min(count, 1_000_000)) if name == "primes" else []
    for start in range(0, count, 1 << 20):
        size = min(1 << 20, count - start)
        if name == "random":
            yield [rng.randint(2, 2**31 - 1) for _ in range(size)]
        elif name == "small":
            yield [rng.randint(2, 1000) for _ in range(size)]
        else:
            yield [primes[(start + i) % len(primes)] for i in range(size)]


def make_inputs(folder, count, names=INPUTS):
    paths = {}
    for name in names:
        paths[name] = os.path.join(folder, f"{name}.txt")
        with open(paths[name], "w", encoding="ascii") as f:
            for block in numbers_of(name, count):
                f.write("".join(f"{n}\n" for n in block))
    return paths


def timed(command, source, where, folder):
    """The wall time of one run of command on the file source, its output sent to where."""
    with open(source, "rb") as data:
        start = time.perf_counter()
        if where == "pipe":
            with subprocess.Popen(command, stdin=data, stdout=subprocess.PIPE) as program, \
                    subprocess.Popen(["cat"], stdin=program.stdout,
                                     stdout=subprocess.DEVNULL) as reader:
                program.stdout.close()
                reader.wait()
                program.wait()
        else:
            target = os.devnull if where == "null" else os.path.join(folder, "out")
            with open(target, "wb") as out:
                subprocess.run(command, stdin=data, stdout=out, check=True)
        return time.perf_counter() - start


def floor_seconds(saved, where, folder):
    """The time dd takes to write the bytes of saved to where, in writes of FLOOR_BLOCK."""
    target = {"null": "of=/dev/null", "file": f"of={os.path.join(folder, 'out')}",
              "pipe": None}[where]
    if target:
        return timed(["dd", f"bs={FLOOR_BLOCK}", target, "status=none"], saved, "null", folder)
    return timed(["dd", f"bs={FLOOR_BLOCK}", "status=none"], saved, "pipe", folder)


def run_name(model, cpus):
    """The release, the machine and the date, for the picture's title."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        release = re.search(r"project\(prime-factors VERSION ([0-9.]+)", f.read()).group(1)
    return f"prime-factors {release}, {model}, {cpus} CPUs, {time.strftime('%Y-%m-%d')}"


def plot(args, model, cpus):
    counts = [k for k in PLOTTED_THREADS if k <= cpus]
    if counts[-1] != cpus:
        counts.append(cpus)
    with tempfile.TemporaryDirectory() as folder:
        inputs = make_inputs(folder, args.count)
        saved = os.path.join(folder, "answers")
        with open(inputs["random"], "rb") as data, open(saved, "wb") as out:
            subprocess.run([args.program, "-q", "-j", "1"], stdin=data, stdout=out, check=True)
        rates = {}
        floors = []
        for name, source in inputs.items():
            runs = {k: [] for k in counts}
            # The floor's runs among the random numbers' own, so that both meet the file
            # system in the same state: writes to a file vary with what is still being written
            # back from the run before.
            steps = counts + (["floor"] if name == "random" else [])
            for round_ in range(args.rounds):
                for k in steps[round_ % len(steps):] + steps[:round_ % len(steps)]:
                    if k == "floor":
                        floors.append(floor_seconds(saved, "file", folder))
                    else:
                        runs[k].append(timed([args.program, "-q", "-j", str(k)], source, "file",
                                             folder))
            rates[name] = [args.count / statistics.median(runs[k]) / 1e6 for k in counts]
        floor = args.count / statistics.median(floors) / 1e6
    print("threads random primes small floor (millions of numbers a second, to a file)")
    with open(os.path.join(HERE, "threads.dat"), "w", encoding="ascii") as f:
        f.write("# threads  random  primes  small  floor (millions of numbers a second, "
                "to a file)\n")
        for i, k in enumerate(counts):
            row = f"{k} {rates['random'][i]:.2f} {rates['primes'][i]:.2f} " \
                  f"{rates['small'][i]:.2f} {floor:.2f}"
            f.write(row + "\n")
            print(row)
    subprocess.run(["gnuplot", "-e", f"run='{run_name(model, cpus)}'", "threads.gp"], cwd=HERE,
                   check=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?",
                        default=os.path.join(ROOT, "build", "release", "console", "prime-factors"))
    cpus = len(os.sched_getaffinity(0))
    parser.add_argument("--threads", default=",".join(str(k) for k in sorted({2, 4, 6, cpus})))
    parser.add_argument("--count", type=int, default=COUNT)
    parser.add_argument("--rounds", type=int, default=ROUNDS)
    parser.add_argument("--to", default="null,file,pipe")
    parser.add_argument("--inputs", default=",".join(INPUTS))
    parser.add_argument("--plot", action="store_true")
    args = parser.parse_args()
    counts = [int(k) for k in args.threads.split(",")]
    with open("/proc/cpuinfo", encoding="ascii") as f:
        model = next((line.split(":", 1)[1].strip() for line in f
                      if line.startswith("model name")), "unknown CPU")
    print(f"{model}, {cpus} CPUs for this process; {args.count:,} numbers an input, -q, "
          f"medians of {args.rounds} alternating runs")
    if args.plot:
        return plot(args, model, cpus)
    names = args.inputs.split(",")
    if "random" not in names:
        raise SystemExit("--inputs: the output's floor is measured on random, which must be one")
    with tempfile.TemporaryDirectory() as folder:
        inputs = make_inputs(folder, args.count, names)
        print(f"{'input':<7} {'to':<5} {'-j':>3} {'-j 1 s':>8} {'-j K s':>8} {'speed-up':>9}")
        for name, source in inputs.items():
            for where in args.to.split(","):
                runs = {k: [] for k in [1] + counts}
                for round_ in range(args.rounds):
                    order = [1] + counts
                    order = order[round_ % len(order):] + order[:round_ % len(order)]
                    for k in order:
                        runs[k].append(timed([args.program, "-q", "-j", str(k)], source, where,
                                             folder))
                one = statistics.median(runs[1])
                for k in counts:
                    many = statistics.median(runs[k])
                    print(f"{name:<7} {where:<5} {k:>3} {one:8.3f} {many:8.3f} {one / many:8.2f}x",
                          flush=True)
        # The output stream's floor: the random numbers' answers written from a file.
        saved = os.path.join(folder, "answers")
        with open(inputs["random"], "rb") as data, open(saved, "wb") as out:
            subprocess.run([args.program, "-q", "-j", "1"], stdin=data, stdout=out, check=True)
        most = max(counts)
        for where in args.to.split(","):
            floor, program = [], []
            for _ in range(args.rounds):
                floor.append(floor_seconds(saved, where, folder))
                program.append(timed([args.program, "-q", "-j", str(most)], inputs["random"],
                                     where, folder))
            f, p = statistics.median(floor), statistics.median(program)
            print(f"output floor to {where}: {os.path.getsize(saved):,} bytes in {f:.3f} s "
                  f"(dd bs={FLOOR_BLOCK}); the program at -j {most} {p:.3f} s, {p / f:.2f}x it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
