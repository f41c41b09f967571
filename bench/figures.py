#!/usr/bin/env python3
"""The instruction counts the pages show, as the counting scripts print them: each run is
recorded in bench/figures/NAME.txt, its first line the release (or the commit after it,
while CHANGELOG.md has changes not yet released), the compiler, the machine, the date and the
command, and each page shows a record between the markers

    <!-- generated from bench/figures/NAME.txt -->
    <!-- end of bench/figures/NAME.txt -->

as that line and the script's output, so that no figure of them is written by hand.

Usage: bench/figures.py measure [--release BUILD] [--aarch64 BUILD] [--windows BUILD]
                                [--machine TEXT] [NAME...]
       bench/figures.py write | check
  measure runs the scripts of runs() (every one, or the NAMEs) on the builds given, default
  build/release, build/linux-aarch64 and build/windows-i686, records their output and writes
  the pages; --machine
  names the machine as PLATFORMS.md's table of CPUs does (by default, /proc/cpuinfo's model
  and the cores); write
  writes the pages from the records; check fails, with the difference and the command that
  writes them, where a page's block is not as its record makes it (the test docs.figures).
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

RECORDS = "bench/figures"
PAGES = ["bench/README.md", "factoring/README.md"]
BLOCK = re.compile(r"(<!-- generated from (bench/figures/[\w.]+\.txt) -->\n)(.*?)"
                   r"(<!-- end of \2 -->)", re.DOTALL)


def runs(release, aarch64, windows):
    """The command of each record, run from the repository's root."""
    program = f"{release}/console/prime-factors"
    portable_cpu = paths.portable_cpu("x86_64")

    def walks(architecture):  # every path built there, each walk beside the portable one's
        return ",".join(name for name, _needs in paths.built_for(architecture))

    return {
        "instructions": ["python3", "bench/instructions.py", program],
        "instructions_portable": ["python3", "bench/instructions.py", program, "--cpu",
                                  portable_cpu],
        "path_instructions": ["python3", "bench/path_instructions.py",
                              f"{release}/bench/path_instructions"],
        "table_bytes": [f"{release}/bench/path_instructions", "bytes"],
        "walk_instructions_x86_64": ["python3", "bench/walk_instructions.py",
                                     f"{release}/factoring/libfactoring.a", "--objdump",
                                     "objdump", "--architecture", "x86_64", "--paths",
                                     walks("x86_64")],
        "walk_instructions_aarch64": ["python3", "bench/walk_instructions.py",
                                      f"{aarch64}/factoring/libfactoring.a", "--architecture",
                                      "aarch64", "--paths", walks("aarch64")],
        "walk_instructions_i686": ["python3", "bench/walk_instructions.py",
                                   f"{windows}/factoring/libfactoring.a", "--objdump",
                                   "i686-w64-mingw32-objdump", "--architecture", "i686",
                                   "--paths", walks("i686")],
    }


def release():
    """The release the figures are of: the project version, or, while CHANGELOG.md has changes
    not yet released, the commit measured after it."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(prime-factors VERSION ([\d.]+)", f.read()).group(1)
    with open(os.path.join(ROOT, "CHANGELOG.md"), encoding="utf-8") as f:
        if not re.search(r"^## Unreleased$", f.read(), re.MULTILINE):
            return f"Release {version}"
    commit = subprocess.run(["git", "-C", ROOT, "describe", "--always", "--dirty"],
                            capture_output=True, text=True, check=False).stdout.strip()
    return f"Commit {commit or 'unknown'}, after release {version}"


def machine():
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        model = re.search(r"^model name\s*:\s*(.*)$", f.read(), re.MULTILINE)
    return f"{model.group(1) if model else os.uname().machine} ({os.cpu_count()} cores)"


def compiler(command):
    """The compiler of the build the command counts, as CMake found it, and its version."""
    build = os.path.join(ROOT, *next(w for w in command if w.startswith("build/")).split("/")[:2])
    found = glob.glob(os.path.join(build, "CMakeFiles", "*", "CMakeCXXCompiler.cmake"))
    with open(found[0], encoding="utf-8") as f:
        path = re.search(r'^set\(CMAKE_CXX_COMPILER "(.*)"\)$', f.read(), re.MULTILINE).group(1)
    about = subprocess.run([path, "--version"], capture_output=True, text=True,
                           check=True).stdout.partition("\n")[0]
    # GCC's own build names its version X.Y.Z; MinGW-w64's of Debian only its major ("12-win32").
    version = (re.findall(r"\d+\.\d+\.\d+", about) or re.findall(r"\b\d+(?=-win32\b)", about))[-1]
    return f"{'clang' if 'clang' in about else 'GCC'} {version}"


def measure(args):
    commands = runs(args.release, args.aarch64, args.windows)
    date = subprocess.run(["date", "-u", "+%F"], capture_output=True, text=True,
                          check=True).stdout.strip()
    for name in args.names or commands:
        command = commands[name]
        result = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, check=False)
        if result.returncode != 0:
            raise SystemExit(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")
        first = (f"{release()}, {compiler(command)}, {args.machine}, {date}, "
                 f"`{' '.join(command)}`:")
        with open(os.path.join(ROOT, RECORDS, f"{name}.txt"), "w", encoding="utf-8") as f:
            f.write(first + "\n" + result.stdout)
        print(f"recorded {RECORDS}/{name}.txt")


def made(record):
    """A page's block as a record makes it."""
    if not os.path.exists(os.path.join(ROOT, record)):
        return f"(no record {record}: python3 bench/figures.py measure makes it)\n"
    with open(os.path.join(ROOT, record), encoding="utf-8") as f:
        first, _, output = f.read().partition("\n")
    return f"{first}\n\n```text\n{output}```\n"


def pages():
    """Each page's text as it is and as its records make it."""
    for page in PAGES:
        with open(os.path.join(ROOT, page), encoding="utf-8") as f:
            text = f.read()
        yield page, text, BLOCK.sub(lambda m: m.group(1) + made(m.group(2)) + m.group(4), text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["measure", "write", "check"])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--release", default="build/release")
    parser.add_argument("--aarch64", default="build/linux-aarch64")
    parser.add_argument("--windows", default="build/windows-i686")
    parser.add_argument("--machine", default=machine())
    args = parser.parse_args()
    if args.action == "measure":
        measure(args)
    stale = 0
    for page, text, wanted in pages():
        if args.action == "check":
            if not BLOCK.search(text):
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
