#!/usr/bin/env python3
"""Instructions the code executes, counted three ways: figures that do not drift with the
machine's load, to compare commits by, each held against its limit in one file of limits.

Usage: bench/instructions.py program [PROGRAM] [--cpu QEMU_CPU] [--path PATH] [--limits FILE]
       bench/instructions.py paths [PROGRAM] [--limits FILE]
       bench/instructions.py walks [LIBRARY] [--objdump TOOL] [--architecture ARCH]
                                   [--paths NAMES] [--limits FILE]

program: the whole program per number, under callgrind. PROGRAM defaults to
  build/release/console/prime-factors; it is run, not built. Prints, for each input of
  bench/inputs.py that INPUTS names, the whole process's instructions divided by the count of
  numbers at -j 1 (one thread: no instruction of handing numbers between threads), those of
  the reading and writing (the console:: functions: the dialogue, with the reader and the
  formatting inlined into it) and those of the walk (factoring::factorize*);
  then the instructions of the start-up, the run on the input 0, and the path whose walk ran.
  The program's output is read through a pipe: a run that writes nothing for QUIET_SECONDS
  hangs, and is stopped with the last number it answered.
  --cpu QEMU_CPU: run valgrind itself under qemu-x86_64 -cpu QEMU_CPU, so that the program
  chooses its path as on that CPU (valgrind's CPU is the one qemu emulates).
  --path PATH: fail unless the program ran the walk of PATH.
paths: each path's table build and walks through the library's explicit choice of path, under
  callgrind: the cost of every path that runs here, not only the one the program takes.
  PROGRAM defaults to build/release/bench/path_instructions. PATH.table is the instructions of
  one table build; PATH.random, PATH.primes and PATH.small are per number of the walks of
  bench/path_instructions.cpp (walk_numbers() says which numbers, and the program prints how
  many it walked). Only the library's call is counted (callgrind's --toggle-collect). Each walk
  must give the same checksum on every path. A path that needs a flag valgrind's CPU lacks (the
  callgrind row of factoring/paths.txt) is named as skipped, and must fail to run under
  valgrind; its walk is counted by walks.
walks: the instructions of a step without a hit of each walk, in a library's disassembly: how
  the cost of a walk is held where callgrind cannot count it (`tools/paths.py disassembly
  ARCHITECTURE` names those walks). LIBRARY defaults to
  build/linux-aarch64/factoring/libfactoring.a, TOOL to aarch64-linux-gnu-objdump (objdump
  reads a native build's), ARCH, the architecture LIBRARY is built for, to aarch64. --paths
  NAMES: count these paths (comma-separated), each of which must have its walk in LIBRARY; by
  default those of `tools/paths.py disassembly ARCH` whose walk is there. The step is the code
  from the target of a backward conditional branch of factoring::factorize_PATH to that
  branch, of the loop that hot_loop() tells by its multiplications: the walks keep the
  divide-out of a step with a hit out of that range.

--limits FILE: fail (exit 1) where a figure exceeds its limit in FILE or has none there. FILE's
  lines are "KIND.NAME LIMIT" (# starts a comment), KIND one of program, paths and walks, NAME
  as the kind names its figures: PATH.NAME for program (PATH the path whose walk the program
  ran, NAME as the first column printed, NAME.io its reading and writing, startup), PATH.WHAT
  for paths, PATH.ARCH.step for walks. program also fails where the path it ran has no limits;
  paths where FILE has limits of a path that callgrind cannot count; walks where FILE has the
  limit of a walk that callgrind counts.

Needs valgrind (program, paths) or the library's objdump (walks).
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
import check_windows_stack  # noqa: E402  (tools/check_windows_stack.py: objdump's functions)
import paths  # noqa: E402  (tools/paths.py)

sys.path.insert(0, os.path.join(HERE, "..", "testing", "texts"))
import program_texts  # noqa: E402  (the program's texts, to name the last number answered)

KINDS = ("program", "paths", "walks")


def read_limits(path, kind):
    """NAME -> LIMIT of the lines "KIND.NAME LIMIT" of a file of limits, # starting a comment;
    exits naming a line of no kind of KINDS."""
    limits = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#")[0].split()
            if not fields:
                continue
            if len(fields) != 2 or fields[0].split(".")[0] not in KINDS:
                sys.exit(f"{path}:{number}: not KIND.NAME LIMIT, KIND one of "
                         f"{', '.join(KINDS)}: {line.strip()}")
            if fields[0].startswith(f"{kind}."):
                limits[fields[0].removeprefix(f"{kind}.")] = float(fields[1])
    return limits


def limit_failures(figures, limits, limits_file, prefix):
    """The lines that say which of figures (NAME -> figure) exceed their limit in limits (NAME ->
    LIMIT, read from limits_file) or have none; each name shown with prefix before it."""
    failed = []
    for name, figure in figures.items():
        if name not in limits:
            failed.append(f"{prefix}{name}: no limit in {limits_file}")
        elif figure > limits[name]:
            failed.append(f"over the limit: {prefix}{name}: {figure:,.0f} > {limits[name]:,.0f}")
    return failed


def report(failed, limits_file):
    for line in failed:
        print(line)
    if limits_file:
        print(f"{len(failed)} figures over their limits or without one in {limits_file}")
    return 1 if failed else 0


# program ---------------------------------------------------------------------------------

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


def count_program(valgrind, program, data, work, walk, arguments=()):
    """The instructions of one run on the file data, with arguments: the total, each part's
    own, and the names of the functions that ran."""
    out = os.path.join(work, "callgrind.out")
    with open(data, "rb") as source:
        run_watched(valgrind + [f"--callgrind-out-file={out}", program, *arguments], source,
                    walk)
    listing = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", out],
                             capture_output=True, text=True, check=True).stdout
    total = int(re.search(r"^\s*([\d,]+) .*PROGRAM TOTALS", listing, re.M).group(1)
                .replace(",", ""))
    parts = dict.fromkeys((name for name, _ in PARTS), 0)
    functions = set()
    for line in listing.splitlines():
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


def program_counts(args):
    program = args.target or os.path.join(HERE, "..", "build", "release", "console",
                                          "prime-factors")
    valgrind = callgrind(args.cpu)
    # The path the program is to walk, to name it if a run hangs.
    walk = (f"the {args.path} path" if args.path else f"the path {args.cpu} takes" if args.cpu else
            f"the {paths.expected(platform.machine(), paths.cpu_flags()).split(', ')[-1]} path")
    figures = {}
    walked = set()
    with tempfile.TemporaryDirectory() as work:
        inputs.write_inputs(work)
        startup, _, _ = count_program(valgrind, program, os.path.join(work, "zero.txt"), work,
                                      walk)
        figures["startup"] = startup
        print(f"{'input':<8} {'total/number':>13} {'reading+writing':>16} {'factorize':>10}")
        for name, numbers in INPUTS:
            # On one thread: the instructions of a number, not of handing it between threads.
            total, parts, functions = count_program(valgrind, program,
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
              for name, limit in read_limits(args.limits, "program").items()
              if name.startswith(f"{path}.")}
    if not limits:
        print(f"no limits program.{path}.* in {args.limits}")
        return 1
    prefix = f"program.{path}."
    failed = limit_failures(figures, limits, args.limits, prefix)
    failed += [f"{prefix}{name}: a limit of no figure" for name in limits if name not in figures]
    return report(failed, args.limits)


# paths -----------------------------------------------------------------------------------

# A run takes under a second; one that has not ended in this long hangs.
RUN_SECONDS = 30
# What path_instructions runs, and the library's call that callgrind counts of it.
WORK = (("table", "factoring::build_prime_table(factoring::Path,*"),
        ("random", "factoring::factorize(factoring::Path,*"),
        ("primes", "factoring::factorize(factoring::Path,*"),
        ("small", "factoring::factorize(factoring::Path,*"))
# path_instructions's exit status where the CPU, here valgrind's, cannot run the path.
CANNOT_RUN = 3


def run_counted(program, path, what, function, out):
    return subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                           f"--toggle-collect={function}", program, path, what],
                          capture_output=True, text=True, check=False, timeout=RUN_SECONDS)


def count_path(program, path, what, function, work):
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


def path_counts(args):
    program = args.target or os.path.join(HERE, "..", "build", "release", "bench",
                                          "path_instructions")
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
                notes.append(f"{path}: skipped, as valgrind's CPU lacks {lacks} (walks counts "
                             "its walk)")
                run = run_counted(program, path, "table", WORK[0][1],
                                  os.path.join(work, "callgrind.out"))
                if run.returncode != CANNOT_RUN:
                    failed.append(f"{path}: valgrind ran it (exit status {run.returncode}), "
                                  f"though the callgrind row of factoring/paths.txt says its "
                                  f"CPU lacks {lacks}")
                continue
            row = []
            for what, function in WORK:
                instructions, output = count_path(program, path, what, function, work)
                # It prints the numbers it walked first: a table build's figure is its whole.
                numbers = 1 if what == "table" else int(output.split()[0])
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
        limits = read_limits(args.limits, "paths")
        failed += limit_failures(figures, limits, args.limits, "paths.")
        architecture, _lacks = paths.callgrind()
        counted = [path for path, needs in paths.built_for(architecture)
                   if not paths.valgrind_lacks(needs)]
        uncountable = {name for name in limits if name.split(".")[0] not in counted}
        failed += [f"paths.{name}: a limit of a path that callgrind cannot count "
                   "(its walk's limit is walks.PATH.ARCH.step)"
                   for name in sorted(uncountable)]
        unchecked = sorted(set(limits) - set(figures) - uncountable)
        if unchecked:
            print(f"not run on this CPU, not checked: "
                  f"{', '.join('paths.' + name for name in unchecked)}")
    return report(failed, args.limits)


# walks -----------------------------------------------------------------------------------

# The table primes one step of each path's walk tests, from factoring/paths.txt.
PRIMES_PER_STEP = {name: step for name, _architectures, _needs, step in paths.path_rows()}
# A conditional branch and its target: AArch64's b.COND, cbz, cbnz, tbz, tbnz; x86's jCC.
BRANCH = re.compile(r"^\s*([0-9a-f]+):\s+(b\.\w+|cbn?z|tbn?z|j(?!mp\b)[a-z]+)\s.*?\b([0-9a-f]+) <")
ADDRESS = re.compile(r"^\s*([0-9a-f]+):\s")
# A multiplication: x86's imul, pmulld, vpmulld; AArch64's mul (madd is the table build's, not a
# walk's). A vector one names a vector register: x86's xmm, ymm, zmm; AArch64's v0 to v31.
MULTIPLY = re.compile(r"^\s*[0-9a-f]+:\s+(v?p?mul\w*|imul\w*|mul)\s")
VECTOR = re.compile(r"%[xyz]mm\d+|\bv\d+\.")


def functions(disassembly):
    """(path, instruction lines) of each walk, factoring::factorize_PATH, in objdump's output."""
    for name, lines in check_windows_stack.functions(disassembly):
        head = re.match(r"factoring::factorize_(\w+)\(", name)
        if head:
            yield head.group(1), lines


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


def walk_counts(args):
    library = args.target or os.path.join(HERE, "..", "build", "linux-aarch64", "factoring",
                                          "libfactoring.a")
    disassembly = subprocess.run([args.objdump, "-d", "--no-show-raw-insn", "-C", library],
                                 capture_output=True, text=True, check=True).stdout
    loops = {name: hot_loop(lines, PRIMES_PER_STEP[name]) for name, lines in functions(disassembly)
             if name in PRIMES_PER_STEP}
    architecture = paths.table_architecture(args.architecture)
    here = paths.disassembly(architecture)
    wanted = args.paths.split(",") if args.paths else [name for name in loops if name in here]
    failed = [f"{name}: no walk factoring::factorize_{name} in {library}"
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
        limits = read_limits(args.limits, "walks")
        failed += limit_failures(figures, limits, args.limits, "walks.")
        # Every build's walks that callgrind cannot count.
        limited = {f"{name}.{each}.step" for each, *_ in paths.rows("arch")
                   for name in paths.disassembly(each)}
        failed += [f"walks.{name}: a limit of a walk that callgrind counts "
                   "(its limits are paths.PATH.*)"
                   for name in sorted(set(limits) - limited)]
        unchecked = sorted(set(limits) & limited - set(figures))
        unchecked = [name for name in unchecked if name.endswith(f".{architecture}.step")]
        if unchecked:
            print(f"not counted in this library, not checked: "
                  f"{', '.join('walks.' + name for name in unchecked)}")
    return report(failed, args.limits)


def main():
    parser = argparse.ArgumentParser(
        description="Instructions the code executes, counted three ways, each held against "
                    "its limits.",
        epilog="bench/instructions.py's docstring says what each kind counts.")
    kinds = parser.add_subparsers(dest="kind", required=True)
    program = kinds.add_parser("program", help="the whole program per number, under callgrind")
    program.add_argument("target", nargs="?", metavar="PROGRAM")
    program.add_argument("--cpu")
    program.add_argument("--path")
    table = kinds.add_parser("paths", help="each path's table build and walks, under callgrind")
    table.add_argument("target", nargs="?", metavar="PROGRAM")
    walks = kinds.add_parser("walks", help="a step of each walk, in the disassembly")
    walks.add_argument("target", nargs="?", metavar="LIBRARY")
    walks.add_argument("--objdump", default="aarch64-linux-gnu-objdump")
    walks.add_argument("--architecture", default="aarch64")
    walks.add_argument("--paths")
    for each in (program, table, walks):
        each.add_argument("--limits", metavar="FILE")
    args = parser.parse_args()
    return {"program": program_counts, "paths": path_counts, "walks": walk_counts}[args.kind](args)


if __name__ == "__main__":
    sys.exit(main())
