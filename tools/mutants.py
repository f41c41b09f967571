#!/usr/bin/env python3
"""Mutation testing of factoring/ and console/: which small faults does the ci suite miss?

Makes single-site mutants (an operator swapped, a constant changed, a statement deleted, a
return value replaced), a sample of them chosen with a fixed seed, builds each in a worker copy
of the ci tree, runs the suite, and lists the mutants that survive it: every test passed. The
survivors judged equivalent (no input can tell them from the program) are listed in
tools/mutants_equivalent.txt, each with why, and reported apart. A judged mutant is known by its
file, its change and its context: a digest of its line and the nearest line of code on either
side, so that a judgement follows its code when lines above it come or go, and lapses when the
code it was made on changes.

Usage: tools/mutants.py [--sample N] [--seed S] [--workers W] [--files GLOB ...]
Needs what the ci preset needs; takes about 20 minutes with 8 workers for the default sample.
"""

import argparse
import concurrent.futures
import filecmp
import fnmatch
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import paths  # noqa: E402  (tools/paths.py)

EQUIVALENT = os.path.join(ROOT, "tools", "mutants_equivalent.txt")
WORK = os.path.join(ROOT, "build", "mutants")
BUILD_TIMEOUT = 600
# The whole suite, which takes about a minute on two cores: a mutant that makes it run this
# long has made something hang or crawl, which the suite's own timeouts would fail too.
TEST_TIMEOUT = 300

# Binary operators stand between blanks in this code base (clang-format), which keeps template
# brackets and the like out of the swaps.
SWAPS = [
    (" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
    (" == ", " != "), (" != ", " == "), (" + ", " - "), (" - ", " + "), (" * ", " + "),
    (" && ", " || "), (" || ", " && "), (" & ", " | "), (" | ", " & "), (" << ", " >> "),
    (" >> ", " << "), ("++", "--"), ("true", "false"), ("false", "true"),
]
NUMBER = re.compile(r"(?<![\w.])(\d+)(U|u|UL|ULL)?(?![\w.])")
RETURN = re.compile(r"^(\s*return\s+)(.+);$")
STATEMENT = re.compile(r"^\s*(?:[\w:.\[\]]+(?:->\w+)*\s*(?:[-+*/|&]?=|\+\+|--)[^=].*|"
                       r"[\w:]+\(.*\)|break|continue|\+\+\w+|--\w+);$")


def code_part(line):
    """The line with its string and character literals blanked and its comment cut, so that
    no mutation lands in them; None for lines that hold no code to mutate."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("//", "#", "*", "/*", "static_assert")):
        return None
    blanked = re.sub(r'"(?:\\.|[^"\\])*"', lambda m: '"' + " " * (len(m.group()) - 2) + '"', line)
    blanked = re.sub(r"'(?:\\.|[^'\\])*'", lambda m: "'" + " " * (len(m.group()) - 2) + "'", blanked)
    comment = blanked.find("//")
    return blanked if comment < 0 else blanked[:comment]


def context_of(lines, index):
    """The context of lines[index]: a digest of it and of the nearest line of code (neither
    blank nor only a comment) on either side, each without its indentation. It does not depend
    on where in the file they stand, nor on the comments around them."""
    def nearest(step):
        i = index + step
        while 0 <= i < len(lines) and (not lines[i].strip()
                                       or lines[i].strip().startswith("//")):
            i += step
        return lines[i].strip() if 0 <= i < len(lines) else ""
    text = "\n".join((nearest(-1), lines[index].strip(), nearest(1)))
    return hashlib.sha1(text.encode("utf-8")).hexdigest()[:12]


def mutants_of(path):
    """Every single-site mutant of the file: (path, line number, original line, mutated line,
    what changed, the line's context)."""
    relative = os.path.relpath(path, ROOT)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found = []
    for number, line in enumerate(lines, 1):
        code = code_part(line)
        if code is None:
            continue
        context = context_of(lines, number - 1)
        for old, new in SWAPS:
            for match in re.finditer(re.escape(old), code):
                if old in ("true", "false") and not re.match(r"\b", code[match.start():]):
                    continue
                mutated = line[:match.start()] + new + line[match.end():]
                found.append((relative, number, line, mutated,
                              f"'{old.strip()}' -> '{new.strip()}'", context))
        for match in NUMBER.finditer(code):
            value = int(match.group(1))
            for replacement in {value + 1, 0 if value else 1}:
                mutated = line[:match.start(1)] + str(replacement) + line[match.end(1):]
                found.append((relative, number, line, mutated, f"{value} -> {replacement}",
                              context))
        returned = RETURN.match(code)
        if returned and returned.group(2).strip() != "{}":
            found.append((relative, number, line, returned.group(1) + "{};",
                          f"return {returned.group(2).strip()} -> return {{}}", context))
        if STATEMENT.match(code) and not code.rstrip().endswith(("{", ",")):
            found.append((relative, number, line, "", "statement deleted", context))
    return found


# A path this machine does not compile would survive every mutant: the kernel files of the paths
# of factoring/paths.txt not built for this architecture (factorize_NAME.cpp and the like).
NOT_COMPILED_HERE = tuple(
    f"_{name}." for name, *_ in paths.path_rows()
    if name not in dict(paths.built_for(paths.table_architecture())))


def sources(patterns):
    listed = subprocess.run(["git", "-C", ROOT, "ls-files", "factoring", "console"],
                            capture_output=True, text=True, check=True).stdout.split()
    return [os.path.join(ROOT, p) for p in listed if p.endswith((".cpp", ".h"))
            and not any(suffix in p for suffix in NOT_COMPILED_HERE)
            and any(fnmatch.fnmatch(p, pattern) for pattern in patterns)]


def judged_key(mutant):
    """What tools/mutants_equivalent.txt knows a mutant by: its file, change and context."""
    relative, _, _, _, change, context = mutant
    return relative, change, context


def load_equivalent():
    """(file, change, context) of the survivors judged equivalent, and why."""
    judged = {}
    if os.path.exists(EQUIVALENT):
        with open(EQUIVALENT, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    # " | " apart: a change may hold a bare | itself, as in '|' -> '&'.
                    relative, change, context, why = (part.strip()
                                                      for part in line.split(" | ", 3))
                    judged[(relative, change, context)] = why
    return judged


def prepare_worker(index):
    """A clone of the work tree (its uncommitted changes too) with a configured ci build."""
    tree = os.path.join(WORK, f"worker{index}")
    if not os.path.exists(os.path.join(tree, "build", "ci", "CMakeCache.txt")):
        shutil.rmtree(tree, ignore_errors=True)
        shutil.copytree(ROOT, tree, ignore=shutil.ignore_patterns("build", ".git"))
        environment = dict(os.environ, PRIME_FACTORS_REQUIRE_TESTS="")
        subprocess.run(["cmake", "--preset", "ci"], cwd=tree, capture_output=True, check=True,
                       env=environment)
    else:
        # This work tree's files where they differ: a mutant left by a run cut short, and tests
        # or sources changed since the worker was made.
        listed = subprocess.run(["git", "-C", ROOT, "ls-files"], capture_output=True, text=True,
                                check=True).stdout.split("\n")
        for relative in filter(None, listed):
            source, copy = os.path.join(ROOT, relative), os.path.join(tree, relative)
            if os.path.isfile(source) and not (os.path.isfile(copy)
                                               and filecmp.cmp(source, copy, shallow=False)):
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                shutil.copy(source, copy)
    subprocess.run(["cmake", "--build", "build/ci", "--parallel", "2"], cwd=tree,
                   capture_output=True, check=True)
    return tree


def run_mutant(tree, mutant):
    relative, number, original, mutated, _, _ = mutant
    target = os.path.join(tree, relative)
    with open(target, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    assert lines[number - 1] == original
    lines[number - 1] = mutated
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    try:
        built = subprocess.run(["cmake", "--build", "build/ci", "--parallel", "2"], cwd=tree,
                               capture_output=True, timeout=BUILD_TIMEOUT)
        if built.returncode != 0:
            return "not built"
        # In a session of its own, so that a suite cut short takes its tests with it.
        suite = subprocess.Popen(["ctest", "--test-dir", "build/ci", "-j", "2",
                                  "--stop-on-failure", "--timeout", "120"], cwd=tree,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        try:
            status = suite.wait(timeout=TEST_TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(suite.pid, signal.SIGKILL)
            suite.wait()
            return "killed"  # the suite did not end: it caught a hang
        return "survived" if status == 0 else "killed"
    finally:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sample", type=int, default=200)
    parser.add_argument("--seed", type=int, default=20261218)
    parser.add_argument("--workers", type=int, default=8)
    parser.add_argument("--files", nargs="+", default=["*"])
    args = parser.parse_args()

    everything = [m for path in sorted(sources(args.files)) for m in mutants_of(path)]
    sample = random.Random(args.seed).sample(everything, min(args.sample, len(everything)))
    sample.sort(key=lambda m: (m[0], m[1], m[4]))
    print(f"{len(everything)} mutants of {len(sources(args.files))} files; "
          f"{len(sample)} sampled with seed {args.seed}; {args.workers} workers", flush=True)
    os.makedirs(WORK, exist_ok=True)
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        trees = list(pool.map(prepare_worker, range(args.workers)))
    free = list(trees)
    results = {}

    def work(mutant):
        tree = free.pop()
        try:
            return mutant, run_mutant(tree, mutant)
        finally:
            free.append(tree)

    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for done, (mutant, outcome) in enumerate(pool.map(work, sample), 1):
            results[mutant] = outcome
            if done % 10 == 0:
                print(f"  {done}/{len(sample)} after {time.monotonic() - start:.0f} s", flush=True)

    judged = load_equivalent()
    counts = {o: sum(1 for r in results.values() if r == o)
              for o in ("killed", "survived", "not built")}
    survivors = [m for m, o in results.items() if o == "survived"]
    equivalent = [m for m in survivors if judged_key(m) in judged]
    open_survivors = [m for m in survivors if m not in equivalent]
    built = counts["killed"] + counts["survived"]
    print(f"\n{len(sample)} mutants in {time.monotonic() - start:.0f} s: {counts['not built']} "
          f"not built, {counts['killed']} killed, {counts['survived']} survived "
          f"({len(equivalent)} judged equivalent)")
    if built > len(equivalent):
        print(f"killed: {counts['killed'] / (built - len(equivalent)):.0%} of the built mutants "
              "that are not equivalent")
    # Each survivor with the start of its line in mutants_equivalent.txt, once judged.
    for title, listed in (("Survivors", open_survivors), ("Judged equivalent", equivalent)):
        print(f"\n{title}:")
        for mutant in listed:
            relative, number, original, _, change, context = mutant
            print(f"  {relative}:{number}: {change}")
            print(f"      {original.strip()}")
            print(f"      {relative} | {change} | {context} | "
                  + judged.get(judged_key(mutant), "WHY"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
