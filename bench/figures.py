#!/usr/bin/env python3
"""Every measured figure the pages show, each from a record: bench/runs/RELEASE/CPU/NAME.txt,
RELEASE the release measured (after-X.Y.Z for a commit after release X.Y.Z), CPU the machine's
name for the directory. A record is a head of "key: value" lines, then an empty line, then the
output of the command that measured it:

    title: what was measured (results.md's heading of the block)
    cpu: the CPU, as /proc/cpuinfo names it, its family and model, and its cores
    date: the day of the run, UTC
    commit: the commit measured, and the release it is or follows
    compiler: the compiler of the build measured (where a build was measured)
    command: the command, run from the repository's root
    note: what else the run needs said (the machine's load, the runs' count); optional
    format: markdown, for a record written from the tables of an earlier results log, whose
            command was that of the scripts as they were then; optional

bench/results.md is made of all the records, one section a release, the newest first, one a CPU
within it; a page shows a record between the markers

    <!-- generated from bench/runs/RELEASE/CPU/NAME.txt -->
    <!-- end of bench/runs/RELEASE/CPU/NAME.txt -->

so that no figure is written by hand.

Usage: bench/figures.py measure [--release BUILD] [--aarch64 BUILD] [--windows BUILD]
                                [--cpu TEXT] [--cpu-name NAME] [--note TEXT] [NAME...]
       bench/figures.py write | check
  measure runs the commands of runs() on the builds given (default build/release,
  build/linux-aarch64 and build/windows-i686), records their output and writes the pages: the
  NAMEs, or, without one, every count of instructions (COUNTS), which do not depend on the
  machine's load; the timings (compare, factoring_bench, walk_bound, bit_lengths, threads,
  threads_floor) only when named. --cpu names the CPU (by default /proc/cpuinfo's model, family
  and model numbers and the cores),
  --cpu-name the directory of its records (by default the vendor, family and model, such as
  intel-6-207); --note says what else the run needs said. write writes results.md and the
  pages' blocks from the records; check fails, with the difference and the command that writes
  them, where a page is not as its records make it (the test docs.figures).
"""

import argparse
import difflib
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import paths  # noqa: E402  (tools/paths.py)

RECORDS = "bench/runs"
RESULTS = "bench/results.md"
PAGES = ["README.md", "bench/README.md", "factoring/README.md", "PLATFORMS.md", "fuzz/README.md",
         "tests/README.md"]
# The pages whose figures are all in blocks of records: each must show at least one.
SHOWING = ["README.md", "factoring/README.md"]
BLOCK = re.compile(r"(<!-- generated from (bench/runs/[\w./-]+\.txt) -->\n)(.*?)"
                   r"(<!-- end of \2 -->)", re.DOTALL)
WIDTH = 100
# The counts, measured by default.
COUNTS = ("instructions_program", "instructions_portable", "instructions_paths", "table_bytes",
          "instructions_walks_x86_64", "instructions_walks_aarch64", "instructions_walks_i686")
TITLES = {
    "instructions_program": "Instructions per number, the program as this CPU runs it under "
                            "valgrind",
    "instructions_portable": "Instructions per number, the program as the CPU that runs the "
                             "portable path alone",
    "instructions_paths": "Instructions of each path's table build and walks",
    "table_bytes": "The divisor table's bytes",
    "instructions_walks_x86_64": "Instructions of a step of each walk, x86-64",
    "instructions_walks_aarch64": "Instructions of a step of each walk, 64-bit ARM",
    "instructions_walks_i686": "Instructions of a step of each walk, the .exe (32-bit x86)",
    "compare": "Whole process against GNU factor, the .exe and peak memory",
    "factoring_bench": "The factoring core (factoring_bench)",
    "walk_bound": "Each vector walk against the least work of its steps",
    "bit_lengths": "Time per number by bit length (bench/bit_lengths.dat and .svg)",
    "threads": "Throughput against threads, to a file (bench/threads.dat and .svg)",
    "threads_floor": "10^8 random numbers on every CPU against the output's floor",
}


def runs(release, aarch64, windows):
    """The command of each record, run from the repository's root."""
    program = f"{release}/console/prime-factors"
    portable_cpu = paths.portable_cpu("x86_64")

    def walks(architecture):  # every path built there, each walk beside the portable one's
        return ",".join(name for name, _needs in paths.built_for(architecture))

    count = ["python3", "bench/instructions.py"]
    return {
        "instructions_program": count + ["program", program],
        "instructions_portable": count + ["program", program, "--cpu", portable_cpu],
        "instructions_paths": count + ["paths", f"{release}/bench/path_instructions"],
        "table_bytes": [f"{release}/bench/path_instructions", "bytes"],
        "instructions_walks_x86_64": count + ["walks", f"{release}/factoring/libfactoring.a",
                                              "--objdump", "objdump", "--architecture",
                                              "x86_64", "--paths", walks("x86_64")],
        "instructions_walks_aarch64": count + ["walks", f"{aarch64}/factoring/libfactoring.a",
                                               "--architecture", "aarch64", "--paths",
                                               walks("aarch64")],
        "instructions_walks_i686": count + ["walks", f"{windows}/factoring/libfactoring.a",
                                            "--objdump", "i686-w64-mingw32-objdump",
                                            "--architecture", "i686", "--paths",
                                            walks("i686")],
        "compare": ["taskset", "-c", "2", "python3", "bench/compare.py", program, "--exe",
                    f"{windows}/console/prime-factors.exe"],
        "factoring_bench": ["taskset", "-c", "2", f"{release}/bench/factoring_bench",
                            "--benchmark_repetitions=5", "--benchmark_report_aggregates_only"],
        "walk_bound": ["taskset", "-c", "2", "python3", "bench/walk_bound.py",
                       f"{release}/bench/factoring_bench"],
        "bit_lengths": ["taskset", "-c", "2", "python3", "bench/bit_lengths.py", program],
        "threads": ["python3", "bench/threads.py", program, "--plot", "--rounds", "3"],
        "threads_floor": ["python3", "bench/threads.py", program, "--count", "100000000",
                          "--rounds", "3", "--threads", str(len(os.sched_getaffinity(0))),
                          "--to", "file,pipe", "--inputs", "random"],
    }


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(prime-factors VERSION ([\d.]+)", f.read()).group(1)


def released():
    """Whether the commit is the release itself: CHANGELOG.md has no changes not yet released."""
    with open(os.path.join(ROOT, "CHANGELOG.md"), encoding="utf-8") as f:
        return not re.search(r"^## Unreleased$", f.read(), re.MULTILINE)


def commit():
    found = subprocess.run(["git", "-C", ROOT, "describe", "--always", "--dirty", "--abbrev=7"],
                           capture_output=True, text=True, check=False).stdout.strip()
    return found or "unknown"


def cpuinfo():
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        text = f.read()

    def field(name):
        found = re.search(rf"^{name}\s*:\s*(.*)$", text, re.MULTILINE)
        return found.group(1).strip() if found else ""

    return field("model name") or os.uname().machine, field("vendor_id"), field("cpu family"), \
        field("model")


def cpu_text():
    model, _vendor, family, number = cpuinfo()
    about = f", family {family}, model {number}" if family else ""
    return f"{model}{about}, {os.cpu_count()} cores"


def cpu_name():
    model, vendor, family, number = cpuinfo()
    maker = {"GenuineIntel": "intel", "AuthenticAMD": "amd"}.get(vendor)
    if maker and family:
        return f"{maker}-{family}-{number}"
    return re.sub(r"[^a-z0-9]+", "-", model.lower()).strip("-")


def compiler(command):
    """The compiler of the build the command measures, as CMake found it, and its version."""
    build = os.path.join(ROOT, *next(w for w in command if w.startswith("build/")).split("/")[:2])
    found = glob.glob(os.path.join(build, "CMakeFiles", "*", "CMakeCXXCompiler.cmake"))
    with open(found[0], encoding="utf-8") as f:
        path = re.search(r'^set\(CMAKE_CXX_COMPILER "(.*)"\)$', f.read(), re.MULTILINE).group(1)
    about = subprocess.run([path, "--version"], capture_output=True, text=True,
                           check=True).stdout.partition("\n")[0]
    # GCC's own build names its version X.Y.Z; MinGW-w64's of Debian only its major ("12-win32").
    version_ = (re.findall(r"\d+\.\d+\.\d+", about)
                or re.findall(r"\b\d+(?=-win32\b)", about))[-1]
    return f"{'clang' if 'clang' in about else 'GCC'} {version_}"


def measure(args):
    commands = runs(args.release, args.aarch64, args.windows)
    unknown = [name for name in args.names if name not in commands]
    if unknown:
        raise SystemExit(f"no such record: {', '.join(unknown)}; the names: "
                         f"{', '.join(commands)}")
    date = subprocess.run(["date", "-u", "+%F"], capture_output=True, text=True,
                          check=True).stdout.strip()
    measured = commit()
    release = version() if released() else f"after-{version()}"
    about = (f"{measured}, release {version()}" if released() else
             f"{measured}, after release {version()}")
    folder = os.path.join(ROOT, RECORDS, release, args.cpu_name)
    os.makedirs(folder, exist_ok=True)
    for name in args.names or COUNTS:
        command = commands[name]
        load = os.getloadavg()[0]
        result = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, check=False)
        if result.returncode != 0:
            raise SystemExit(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")
        head = [f"title: {TITLES[name]}", f"cpu: {args.cpu}", f"date: {date}",
                f"commit: {about}", f"compiler: {compiler(command)}",
                f"command: {' '.join(command)}"]
        notes = [args.note] if args.note else []
        if name not in COUNTS:  # a timing: how busy the machine was
            notes.append(f"a load average of {load:.1f} over the minute before the run")
        if notes:
            head.append(f"note: {'; '.join(notes)}")
        with open(os.path.join(folder, f"{name}.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(head) + "\n\n" + result.stdout)
        print(f"recorded {os.path.relpath(os.path.join(folder, name), ROOT)}.txt")


# Making the pages -------------------------------------------------------------------------

def read_record(record):
    """(head: key -> value, body) of a record."""
    with open(os.path.join(ROOT, record), encoding="utf-8") as f:
        head_text, _, body = f.read().partition("\n\n")
    head = {}
    for line in head_text.splitlines():
        key, _, value = line.partition(": ")
        head[key] = value
    missing = [key for key in ("title", "cpu", "date", "commit", "command") if key not in head]
    if missing:
        raise SystemExit(f"{record}: no {', '.join(missing)} in its head")
    return head, body


def wrapped(prose, width=WIDTH, indent=""):
    """Markdown prose in lines of at most width columns, no code span broken."""
    lines = [""]
    for word in re.findall(r"(?:`[^`]*`|[^ `])+", prose):
        if lines[-1].strip() and len(lines[-1]) + 1 + len(word) > width:
            lines.append(indent + word)
        else:
            lines[-1] = f"{lines[-1]} {word}" if lines[-1].strip() else lines[-1] + word
    return "\n".join(lines)


def shell_lines(command, width=WIDTH):
    """The command after "command:", in lines of at most width columns, \\ ending each but the
    last."""
    lines = ["command:"]
    for word in command.split(" "):
        if len(lines[-1]) + 1 + len(word) + 2 > width:
            lines[-1] += " \\"
            lines.append("   ")
        lines[-1] += " " + word
    return lines


def folded(line, width=WIDTH):
    """A line of a command's output in lines of at most width columns, each after the first
    indented by four spaces: the output of the scripts of earlier releases ran longer."""
    if len(line) <= width:
        return line
    return wrapped(" ".join(line.split(" ")), width, indent="    ")


def rows_as_list(table):
    """A Markdown table as a list, an item a row, each cell after its column's heading: rows
    that fit no line of WIDTH columns."""
    rows = [[cell.strip() for cell in line.strip().strip("|").split("|")]
            for line in table.strip().splitlines()]
    head, rows = rows[0], [row for row in rows[2:]]
    items = []
    for row in rows:
        cells = [f"{name}: {cell}" for name, cell in zip(head, row) if cell]
        items.append(wrapped("- " + "; ".join(cells), indent="  "))
    return "\n".join(items)


def bound_notes(body):
    """Where walk_bound.py's table shows a walk faster than its bound: the bound is no
    least-work kernel on that CPU."""
    notes = []
    for path, fastest in re.findall(r"^\| (\w+) \|.*\| ([\d.]+)[^|]*/[^|]* \|$", body, re.M):
        if float(fastest) < 1:
            notes.append(f"On this CPU the {path} bound is not a least-work kernel: the {path} "
                         f"walk's fastest run took less time than the bound's.")
    return notes


def made(record, level=None):
    """A record's block: its head as prose, then its output; for a record of the earlier log,
    its tables as lists marked as history."""
    if not os.path.exists(os.path.join(ROOT, record)):
        return f"(no record {record}: python3 bench/figures.py measure makes it)\n"
    head, body = read_record(record)
    heading = f"{'#' * level} {head['title']}\n\n" if level else ""
    about = [head["cpu"], head["date"], f"commit {head['commit']}"]
    if "compiler" in head:
        about.append(head["compiler"])
    note = head.get("note", "")
    prose = (f"{'' if level else head['title'] + '. '}{'; '.join(about)}."
             + (f" {note[0].upper()}{note[1:]}." if note else ""))
    if head.get("format") == "markdown":
        parts = []
        for piece in re.split(r"\n\n+", body.strip()):
            if piece.startswith("|"):
                lines = piece.splitlines()
                table = (piece if all(len(line) <= WIDTH for line in lines)
                         else rows_as_list(piece))
                parts.append(table)
            else:
                parts.append(wrapped(" ".join(piece.split())))
        command = wrapped(f"The command, as the scripts were then: {head['command']}.")
        return (f"{heading}{wrapped(prose)}\n\n<!-- history begins -->\n{command}\n\n"
                + "\n\n".join(parts) + "\n<!-- history ends -->\n")
    shown = "\n".join(shell_lines(head["command"]) + [folded(line) for line in
                                                      body.rstrip().splitlines()])
    notes = "".join(f"\n{wrapped(note)}\n" for note in bound_notes(body))
    return f"{heading}{wrapped(prose)}\n\n```text\n{shown}\n```\n{notes}"


def release_key(release):
    after = release.startswith("after-")
    numbers = tuple(int(n) for n in release.removeprefix("after-").split("."))
    return numbers, after


def results():
    """bench/results.md as the records make it."""
    out = ["# Results", "",
           wrapped("Every figure measured of the program, one section a release, the newest "
                   "first, and one a CPU within it, each block made from a record of "
                   "`bench/runs/` that names the CPU, the date and the commit. "
                   "`python3 bench/figures.py write` writes this page from them, and the test "
                   "`docs.figures` fails where it differs; what each benchmark answers, how to "
                   "run it and how to read it: [README.md](README.md). The blocks of the "
                   "earlier log were written from its tables, each row in its record of that "
                   "release and CPU; their commands are those of the scripts as they were "
                   "then."), ""]
    releases = sorted(os.listdir(os.path.join(ROOT, RECORDS)), key=release_key, reverse=True)
    for release in releases:
        name = (f"Release {release}" if not release.startswith("after-") else
                f"After release {release.removeprefix('after-')}")
        out += [f"## {name}", ""]
        folder = os.path.join(ROOT, RECORDS, release)
        cpus = {}
        for cpu in sorted(os.listdir(folder)):
            records = sorted(glob.glob(os.path.join(folder, cpu, "*.txt")))
            cpus[cpu] = [os.path.relpath(r, ROOT) for r in records]
        for cpu, records in cpus.items():
            out += [f"### {name}, CPU {cpu}", ""]
            order = {name: i for i, name in enumerate(TITLES)}
            records.sort(key=lambda r: (order.get(os.path.basename(r)[:-4], len(order)), r))
            for record in records:
                out.append(made(record, level=4))
    return "\n".join(out).rstrip() + "\n"


def pages():
    """Each page's text as it is and as its records make it."""
    yield RESULTS, read(RESULTS), results()
    for page in PAGES:
        text = read(page)
        yield page, text, BLOCK.sub(lambda m: m.group(1) + made(m.group(2)) + m.group(4), text)


def read(page):
    path = os.path.join(ROOT, page)
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["measure", "write", "check"])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--release", default="build/release")
    parser.add_argument("--aarch64", default="build/linux-aarch64")
    parser.add_argument("--windows", default="build/windows-i686")
    parser.add_argument("--cpu", default=cpu_text())
    parser.add_argument("--cpu-name", default=cpu_name())
    parser.add_argument("--note")
    args = parser.parse_args()
    if args.action == "measure":
        measure(args)
    stale = 0
    for page, text, wanted in pages():
        if args.action == "check":
            if page in SHOWING and not BLOCK.search(text):
                print(f"FAIL {page}: no block of {RECORDS}")
                stale += 1
            elif text != wanted:
                print(f"FAIL {page} differs from its records:")
                sys.stdout.writelines(difflib.unified_diff(
                    text.splitlines(True), wanted.splitlines(True), page + " (as it is)",
                    page + " (as the records make it)"))
                stale += 1
        elif text != wanted:
            with open(os.path.join(ROOT, page), "w", encoding="utf-8") as f:
                f.write(wanted)
            print(f"wrote {page}")
    if stale:
        print(f"{stale} pages differ; python3 bench/figures.py write writes them anew")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
