#!/usr/bin/env python3
"""Checks that every name the maintainer pages give exists: what their code spans and their
```sh blocks name, classified by its form.

- A path (a name with a / or a file's extension): a file or folder of the repository, from its
  root, from the page's folder or as the end of a repository path (`dialogue.cpp`,
  `e2e/cases.json`); or, also as the end of a path, a file of this build's tree (a generated
  header such as `kernels.h`). A path under build/: build/PRESET/... is the folder of a
  configure preset whose binaryDir is build/PRESET, and the rest a file or folder of this
  build's tree; build/... (the README's own folder, -B build) the same without the preset. A
  Windows name is this build's name with ".exe" ("verify_factorize.exe"), a package is named
  as CPack names it here (the project, its version, a Debian architecture of
  factoring/paths.txt or win32), and a file in the .zip's one folder
  (prime-factors-VERSION-win32/FILE) is a file of the repository or a program of this build.
  A folder that a script makes under build/ (a fuzz run's corpus,
  the mutants' workers) is one a repository script names. A file of the toolchain (the C
  library's `crti.o`) is one the compiler finds (-print-file-name).
- The program of each command of a ```sh block or a code span that starts with a command
  (the word after python3, wine, qemu-..., sudo, an environment variable): its path, as above;
  the rest of its paths, its presets (after --preset, of the kind cmake --workflow, --build
  or ctest takes), its ctest -R pattern and its --gtest_filter.
- A preset: a code span, or a list of them, directly before or after the word "preset" or
  "workflow" (then a workflow preset), in the first column of a table headed "preset" or
  "build", or after --preset.
- A ctest name (lower-case parts joined by dots, the first one that of a test, `e2e.bulk`,
  `lint.*`): one of `ctest -N` of this build, or one that a CMake file of the repository
  defines by its literal name (the Windows build's `exe.kind`, which this build has not).
- A GoogleTest name (`Suite.Test`, `Paths/Suite.Test/param`, `Dialogue.*`): a case of the test
  programs' --gtest_list_tests.
- A PRIME_FACTORS_ variable: a cache entry that a CMake file defines (check_cmake_options.py)
  or a name the repository's code reads (an environment variable such as PRIME_FACTORS_FAULT).
- An identifier (with an underscore, a capital after a small letter, or ::): a word of a file
  of the repository other than a Markdown page, of this build's generated files, or of the
  system's and the standard library's headers that the repository's code includes (`F_SETFL`
  of <fcntl.h>), as the compiler preprocesses them.
- "CMake X.Y": the version that the top CMakeLists.txt's cmake_minimum_required asks for;
  "C++NN": the standard that it sets.
- The packages of the README's `apt-get install` command: the build's own (BUILD_PACKAGES)
  and those that the CMake files name for a test's tool, each of these there but the few of
  NOT_LISTED.

A placeholder (PLACEHOLDERS below: NAME, CPU, PATH, VERSION, ...) makes the name a pattern that
must match something that exists, each placeholder standing for its values (CPU for the
emulated CPUs' labels, PATH for the paths, VERSION for the project's version) or for any name.
A name of nothing but placeholders names nothing. Not checked: absolute paths (the system's and
the packages' files, /dev/full, /usr/bin/prime-factors) and paths in a folder the reader
chooses (DIR/...), which name no file of the repository or of a build; and the tables marked
as history (a line <!-- history --> above them) or the lines between <!-- history begins --> and
<!-- history ends -->, whose runs used the scripts as they were.

Usage: check_names.py --root ROOT --build BUILD --ctest CTEST --compiler CXX
                      [--gtest PROGRAM...] [--verbose]
"""

import argparse
import difflib
import json
import os
import re
import shlex
import subprocess
import sys

from repository_files import repository_files
import check_cmake_options

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import paths  # noqa: E402  (tools/paths.py)

# The maintainer pages, and the README's sections for maintainers (None: the part before its
# first section, the quick start).
PAGES = ["CONTRIBUTING.md", "PLATFORMS.md", "tests/README.md", "bench/README.md",
         "bench/results.md", "fuzz/README.md", "tools/README.md", "verify/README.md",
         "packaging/README.md", "console/README.md", "factoring/README.md"]
README_SECTIONS = [None, "Install and run", "Building and testing", "More"]
HISTORY_MARKER = "<!-- history -->"
# A run of an earlier release in any form, between these lines (bench/figures.py writes them).
HISTORY_BEGINS = "<!-- history begins -->"
HISTORY_ENDS = "<!-- history ends -->"

FENCE = re.compile(r"^```(\w*)[^\n]*\n(.*?)^```", re.MULTILINE | re.DOTALL)
SPAN = re.compile(r"`([^`]+)`")
EXTENSION = re.compile(r"\.(cpp|h|py|sh|txt|json|cmake|md|in|svg|dat|so|deb|zip|exe|gz|rc|o)$")
CTEST_NAME = re.compile(r"[a-z][a-z0-9]*(?:\.(?:[a-z_]\w*|\*|[A-Z][A-Z_]*))+")
GTEST_NAME = re.compile(r"(?:[A-Z]\w*/)?[A-Z]\w*\.(?:\*|[A-Z]\w*)(?:/\w+)?")
OPTION_NAME = re.compile(r"(?:-D)?(PRIME_FACTORS_(?:\w|<\w+>)+)(?:=\S*)?")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*")
# The placeholders the pages write: each stands for the values the repository gives it (CPU, a
# label of an emulated CPU; PATH, a path of factoring/paths.txt) or for any name.
PLACEHOLDERS = ("QEMU_CPU", "CPU", "PATH", "ARCH", "VERSION", "NAME", "PRESET", "DIR", "PROGRAM",
                "FILE", "PART", "SECONDS", "VALUE", "N", "M", "K", "S", "T", "R")
PLACEHOLDER = re.compile(r"(?<![A-Za-z])(?:%s)(?![A-Za-z])" % "|".join(PLACEHOLDERS))
CMAKE_VERSION = re.compile(r"\bCMake (\d+\.\d+(?:\.\d+)?)\b")
CXX_STANDARD = re.compile(r"\bC\+\+(\d\d)\b")
# What the README's first command needs, and the packages of a test's tool that an install
# line of the test command's need not name.
BUILD_PACKAGES = {"cmake", "g++"}
NOT_LISTED = {"binutils": "g++ brings it",
              "binutils-mingw-w64-i686": "the Windows build's, whose workflow is not the test "
                                         "command"}
PRESET_WORD = re.compile(r"^\s+(?:(?:has|have) an? )?(preset|workflow)s?\b")
PRESET_BEFORE = re.compile(r"\b(preset|workflow)s?(?: [^.`:]*:)? $")
COMMANDS = ("cmake", "ctest", "cpack", "python3", "wine", "qemu-aarch64", "qemu-x86_64", "sudo",
            "build/", "bench/", "tools/", "tests/", "fuzz/", "verify/", "./")
RUNNERS = ("python3", "wine", "sudo", "qemu-aarch64", "qemu-x86_64", "taskset", "env")
# What a placeholder of a count, a time or a rate stands for.
NUMBER = r"\d+"


class World:
    """What exists: the repository's files, this build's tree and tests, the presets."""

    def __init__(self, args):
        self.root = os.path.abspath(args.root)
        self.build = os.path.abspath(args.build)
        self.files = repository_files(self.root, [], lambda name: True)
        self.folders = {os.path.dirname(f) for f in self.files}
        for folder in list(self.folders):
            while folder:
                folder = os.path.dirname(folder)
                self.folders.add(folder)
        self.built = []
        for folder, subfolders, names in os.walk(self.build):
            relative = os.path.relpath(folder, self.build)
            subfolders[:] = [d for d in subfolders if d != "CMakeFiles" and not d.startswith(".")]
            prefix = "" if relative == "." else relative + "/"
            self.built += [prefix + n for n in names] + [prefix + d + "/" for d in subfolders]
        self.code = {}
        for name in self.files:
            if not name.endswith(".md") and os.path.isfile(os.path.join(self.root, name)):
                with open(os.path.join(self.root, name), encoding="utf-8", errors="replace") as f:
                    self.code[name] = f.read()
        self.words = set()
        for text in self.code.values():
            self.words.update(re.findall(r"\w+", text))
        for name in self.built:
            if name.endswith((".h", ".cpp", ".txt")) and "/" in name:
                with open(os.path.join(self.build, name), encoding="utf-8",
                          errors="replace") as f:
                    self.words.update(re.findall(r"\w+", f.read()))
        self.words.update(system_words(args.compiler, self.code.values()))
        with open(os.path.join(self.root, "CMakePresets.json"), encoding="utf-8") as f:
            self.presets = json.load(f)
        self.tests = ctest_names(args.ctest, self.build)
        self.literal_tests = literal_test_names(self.root)
        self.gtests = gtest_names(args.gtest)
        self.options = check_cmake_options.defined(self.root)
        self.programs = set()
        for path in check_cmake_options.cmake_files(self.root):
            with open(os.path.join(self.root, path), encoding="utf-8") as f:
                text = f.read()
            for command, arguments in check_cmake_options.commands(text):
                if command == "add_executable" and arguments and "$" not in arguments[0]:
                    self.programs.add(os.path.join(os.path.dirname(path), arguments[0]))
        self.compiler = args.compiler
        table = os.path.join(self.root, "factoring", "paths.txt")
        self.path_names = [name for name, *_ in paths.path_rows(table)]
        cpus = [qemu_cpu for _arch, qemu_cpu, _runs in paths.rows("cpu", table)]
        self.qemu_cpus = [cpu.split(",")[0] for cpu in cpus]
        self.architectures = [name for name, _debian, _aliases in paths.rows("arch", table)]
        self.debian_architectures = [debian for _name, debian, _a in paths.rows("arch", table)]
        with open(os.path.join(self.root, "CMakeLists.txt"), encoding="utf-8") as f:
            top = f.read()
        self.cmake_version = re.search(r"cmake_minimum_required\(VERSION ([\d.]+)\)",
                                       top).group(1)
        self.version = re.search(r"project\(prime-factors VERSION ([\d.]+)", top).group(1)
        self.cxx_standard = re.search(r"set\(CMAKE_CXX_STANDARD (\d+)\)", top).group(1)
        self.packages = tool_packages(self.root)

    def placeholder(self, word):
        """The pattern a placeholder stands for."""
        values = {"CPU": [cpu.lower() for cpu in self.qemu_cpus], "QEMU_CPU": self.qemu_cpus,
                  "PATH": self.path_names + [name.upper() for name in self.path_names],
                  "ARCH": self.architectures, "VERSION": [self.version]}
        if word in values:
            return "(?:" + "|".join(map(re.escape, values[word])) + ")"
        if word in ("N", "M", "K", "S", "T", "R", "SECONDS"):
            return NUMBER
        return r"[\w.-]+"

    def pattern(self, name, star=r"[^/]*"):
        """The regular expression of a name whose placeholders and * stand for what exists."""
        parts = re.split(f"(\\*|{PLACEHOLDER.pattern}|<\\w+>)", name)
        result = ""
        for part in parts:
            if part == "*":
                result += star
            elif PLACEHOLDER.fullmatch(part) or re.fullmatch(r"<\w+>", part):
                result += self.placeholder(part.strip("<>"))
            else:
                result += re.escape(part)
        return re.compile(result)

    def configure_presets(self):
        return {p["name"]: p for p in self.presets.get("configurePresets", [])}

    def preset_names(self, kind):
        return {p["name"] for p in self.presets.get(f"{kind}Presets", [])}

    def binary_dir(self, name):
        presets = self.configure_presets()
        preset = presets.get(name)
        while preset is not None and "binaryDir" not in preset:
            parents = preset.get("inherits", [])
            parents = [parents] if isinstance(parents, str) else parents
            preset = presets.get(parents[0]) if parents else None
        if preset is None:
            return None
        return (preset["binaryDir"].replace("${sourceDir}/", "")
                .replace("${presetName}", name))


def system_words(compiler, texts):
    """The words of the headers the code includes with <...>, as the compiler preprocesses
    them, their macros among them; a header this system lacks (<windows.h>) is left out."""
    headers = sorted({h for text in texts for h in re.findall(r"^#include <([\w./]+)>", text,
                                                               re.MULTILINE)})
    unit = "".join(f"#if __has_include(<{h}>)\n#include <{h}>\n#endif\n" for h in headers)
    result = subprocess.run([compiler, "-std=c++20", "-E", "-dD", "-x", "c++", "-"], input=unit,
                            capture_output=True, text=True, check=True)
    return set(re.findall(r"\w+", result.stdout))


def ctest_names(ctest, build):
    listed = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                            capture_output=True, text=True, check=True)
    return [test["name"] for test in json.loads(listed.stdout)["tests"]]


def literal_test_names(root):
    """The tests that the CMake files name literally: add_test(NAME name) and
    skip_tests(... TESTS names), in whatever build they are defined."""
    names = set()
    for path in check_cmake_options.cmake_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for command, arguments in check_cmake_options.commands(text):
            if command == "add_test" and arguments[:1] == ["NAME"]:
                names.add(arguments[1])
            elif command == "skip_tests" and "TESTS" in arguments:
                after = arguments[arguments.index("TESTS") + 1:]
                for argument in after:
                    if argument in ("TOOL", "PACKAGE", "TESTED"):
                        break
                    names.add(argument)
    return {name for name in names if "$" not in name}


def tool_packages(root):
    """The packages the CMake files name for the tools of tests: skip_tests' PACKAGE and the
    PROGRAM=PACKAGE pairs of tools/CMakeLists.txt's lint tests."""
    names = set()
    for path in check_cmake_options.cmake_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for command, arguments in check_cmake_options.commands(text):
            if command == "skip_tests" and "PACKAGE" in arguments:
                names.add(arguments[arguments.index("PACKAGE") + 1])
        for pairs in re.findall(r'"[\w.]+\|[\w-]+\|[^|"]*\|([\w.+=,-]+)"', text):
            names.update(pair.partition("=")[2] for pair in pairs.split(","))
    return {name for name in names if "$" not in name}


def gtest_names(programs):
    """Every case of the GoogleTest programs, as Suite.Test (with the instantiation's prefix and
    the parameter's suffix: Paths/PrimeTable.KnownSlotsAndTheTerminator/avx2)."""
    names = []
    for program in programs:
        listed = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True,
                                check=True)
        suite = None
        for line in listed.stdout.splitlines():
            if not line.strip() or line.startswith("Running main()"):
                continue
            if not line.startswith(" "):
                suite = line.split("#")[0].strip()
            elif suite:
                names.append(suite + line.split("#")[0].strip())
    return names


def pages(root):
    """(page, line number, text) of each maintainer page's text to check."""
    for page in PAGES:
        with open(os.path.join(root, page), encoding="utf-8") as f:
            yield page, 1, f.read()
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        text = f.read()
    starts = [0] + [m.start() for m in re.finditer(r"^## ", text, re.MULTILINE)] + [len(text)]
    for start, end in zip(starts, starts[1:]):
        heading = re.match(r"## (.*)", text[start:end])
        if (heading.group(1) if heading else None) in README_SECTIONS:
            yield "README.md", text.count("\n", 0, start) + 1, text[start:end]


def without_history(text):
    """The text with each table marked as history blanked out, line by line: the runs of
    earlier releases, whose commands were those of the scripts as they were then."""
    lines = text.split("\n")
    marked = False
    within = False
    for i, line in enumerate(lines):
        if line.strip() in (HISTORY_BEGINS, HISTORY_ENDS):
            within = line.strip() == HISTORY_BEGINS
        elif within:
            lines[i] = ""
        elif line.strip() == HISTORY_MARKER:
            marked = True
        elif marked and line.startswith("|"):
            lines[i] = ""
        elif marked and line.strip():
            marked = False
    return "\n".join(lines)


class Checker:
    def __init__(self, world):
        self.world = world
        self.failures = []
        self.checked = 0
        self.verbose = False
        self.page = None
        self.line = 0

    def count(self, kind, name):
        self.checked += 1
        if self.verbose:
            print(f"{self.page}:{self.line}: {kind} {name}")

    def fail(self, name, why, candidates=(), typed=None):
        """A name that exists nowhere, with the names of candidates nearest to it."""
        nearest = difflib.get_close_matches(typed or name, sorted(set(candidates)), n=3,
                                            cutoff=0)
        there = f"; the nearest that exist: {', '.join(nearest)}" if nearest else ""
        self.failures.append(f"{self.page}:{self.line}: {name}: {why}{there}")

    # Paths.

    def repository_path(self, path):
        w = self.world
        folder = path.endswith("/")
        path = path.rstrip("/")
        page_folder = os.path.dirname(self.page)
        if PLACEHOLDER.search(path) or "*" in path:
            pattern = w.pattern(path)
            candidates = w.folders if folder else set(w.files) | w.folders
            return any(re.fullmatch(f"(?:.*/)?{pattern.pattern}", c) for c in candidates)
        for candidate in (path, os.path.normpath(os.path.join(page_folder, path))):
            if candidate in w.folders or (not folder and candidate in w.files):
                return True
        names = w.folders if folder else set(w.files) | w.folders
        return any(n.endswith("/" + path) for n in names)

    def built_path(self, path, anchored=False):
        """A file or folder of this build's tree under this build's names: from its root if
        anchored, else as the end of a path."""
        w = self.world
        if path in ("", "/"):
            return True
        folder = path.endswith("/")
        path = path.rstrip("/")
        # A file in the .zip's one folder: a file of the repository or a program of the build.
        zipped = re.fullmatch(r"prime-factors-(VERSION|[\d.]+)-win32/([^/]+)", path)
        if zipped:
            return (zipped.group(1) in ("VERSION", w.version)
                    and (self.repository_path(zipped.group(2))
                         or self.built_path(zipped.group(2))))
        package = re.fullmatch(r"prime-factors([_-])(VERSION|[\d.]+)\1(\w+)\.(deb|zip)", path)
        if package:
            version, platform, kind = package.group(2, 3, 4)
            return (version in ("VERSION", w.version)
                    and (platform in w.debian_architectures if kind == "deb"
                         else platform == "win32"))
        if path.endswith(".exe"):
            path = path[:-len(".exe")]
        if path in w.programs:
            return True  # a program of a build that this one need not make (the fuzz target)
        pattern = w.pattern(path)
        for name in w.built:
            if folder != name.endswith("/"):
                continue
            if re.fullmatch(("" if anchored else "(?:.*/)?") + pattern.pattern,
                            name.rstrip("/")):
                return True
        return False

    def made_by_script(self, path):
        """A path under build/ that a repository script writes, as it names it there."""
        parts = path.rstrip("/").split("/")
        joined = r",\s*".join(f'"{re.escape(p)}"' for p in parts)
        written = re.escape(path.rstrip("/")) + r"(?![\w.-])"
        return any(re.search(written, text) or re.search(joined, text)
                   for name, text in self.world.code.items() if not name.endswith(".md"))

    def path(self, path):
        w = self.world
        path = path.rstrip(".,;:")
        if path.startswith("/") or path.startswith("DIR/") or path == "DIR":
            return
        self.count("path", path)
        if path.startswith("./"):
            path = path[2:]
        if path == "build" or path.startswith("build/"):
            rest = path[len("build/"):]
            first, _, after = rest.partition("/")
            if first == "NAME" or first in w.configure_presets():
                if first != "NAME" and w.binary_dir(first) != f"build/{first}":
                    self.fail(path, f"the preset {first} builds in {w.binary_dir(first)}")
                elif not self.built_path(after, True) and not self.made_by_script(path):
                    self.fail(path, f"no {after} in a build's tree ({w.build})", w.built, after)
            elif not self.built_path(rest, True) and not self.made_by_script(path):
                self.fail(path, f"neither a preset's folder nor a file of a build ({w.build})",
                          [f"build/{p}" for p in w.configure_presets()] + w.built, rest)
            return
        if path.endswith(".o") and "/" not in path:
            # An object file of the toolchain (the C library's start files).
            found = subprocess.run([w.compiler, f"-print-file-name={path}"], capture_output=True,
                                   text=True, check=False).stdout.strip()
            if not os.path.isabs(found):
                self.fail(path, f"no such file of the toolchain ({w.compiler} -print-file-name)")
            return
        if not self.repository_path(path) and not self.built_path(path):
            self.fail(path, "no such file or folder in the repository or the build",
                      w.files + sorted(w.folders) + w.built)

    # Tests.

    def ctest(self, name):
        w = self.world
        pattern = w.pattern(name, star=r".*")
        return any(pattern.fullmatch(t) for t in list(w.tests) + sorted(w.literal_tests))

    def gtest(self, name):
        pattern = self.world.pattern(name, star=r".*")
        return any(pattern.fullmatch(t) for t in self.world.gtests)

    # Presets.

    def preset(self, name, kind="configure"):
        if name == "NAME" or name == "PRESET":
            return
        self.count(f"{kind} preset", name)
        if name not in self.world.preset_names(kind):
            self.fail(name, f"no {kind} preset of that name in CMakePresets.json",
                      self.world.preset_names(kind))

    # Commands.

    def command(self, text):
        """Each command of a shell line: its program and its arguments' names."""
        text = text.split("#")[0] if not text.lstrip().startswith("#") else ""
        try:
            words = shlex.split(text.replace("\\\n", " "))
        except ValueError:
            words = text.split()
        commands, current = [], []
        for word in words:
            if word in ("&&", "||", "|", ";", ">", "<") or word in ("(", ")"):
                commands.append(current)
                current = []
            else:
                current.append(word.strip("()"))
        commands.append(current)
        for words in commands:
            self.one_command([w for w in words if w])

    def one_command(self, words):
        while words and (words[0] in RUNNERS or re.fullmatch(r"[A-Z_]+=\S*", words[0])
                         or re.fullmatch(r"-c|\d[\d,-]*", words[0])):
            words = words[1:]
        if not words:
            return
        program = words[0]
        if program == "apt-get" and words[1:2] == ["install"]:
            if self.page == "README.md":  # the one line of everything the test command uses
                self.install_line(words[2:])
            return
        if "/" in program or EXTENSION.search(program):
            self.path(program)
        previous = program
        for i, word in enumerate(words[1:], 1):
            # command() strips the parentheses at a word's ends, so the closing one may be gone.
            substituted = re.fullmatch(r"[^$]*\$\(([^)]*)\)?[^)]*", word)
            if substituted:
                self.command(substituted.group(1))  # a command substitution's own command
            elif previous == "--preset":
                kind = ("workflow" if "--workflow" in words[:i]
                        else "build" if "--build" in words[:i]
                        else "test" if program == "ctest" else "configure")
                self.preset(word, kind)
            elif previous == "-R" and program == "ctest":
                self.test_name(word, regex=True)
            elif word.startswith("--gtest_filter="):
                for name in word.split("=", 1)[1].split(":"):
                    self.gtest_name(name)
            elif previous in ("-B", "--test-dir", "--build") and "/" not in word:
                pass  # a folder the command makes
            elif ("/" in word or EXTENSION.search(word)) and not word.startswith("-"):
                self.path(word)
            previous = word

    def install_line(self, packages):
        w = self.world
        self.count("install line", " ".join(packages))
        for package in packages:
            if package not in w.packages | BUILD_PACKAGES:
                self.fail(package, "neither a package of the build nor one that the CMake files "
                          "name for a test's tool", w.packages | BUILD_PACKAGES)
        for package in sorted(w.packages - set(packages) - set(NOT_LISTED)):
            self.fail(package, "named for a test's tool in the CMake files, missing from the "
                      "install line")

    def test_name(self, name, regex=False):
        if not PLACEHOLDER.sub("", name).strip(".*"):
            return
        self.count("test", name)
        if regex:
            found = any(re.search(name, t) for t in self.world.tests)
        else:
            found = self.ctest(name)
        if not found:
            self.fail(name, "no such test in ctest -N of this build or in the CMake files",
                      self.world.tests + sorted(self.world.literal_tests))

    def gtest_name(self, name):
        if not PLACEHOLDER.sub("", name).strip("./*"):
            return
        self.count("GoogleTest", name)
        if not self.gtest(name):
            self.fail(name, "no such GoogleTest case in the test programs' --gtest_list_tests",
                      self.world.gtests)

    # Spans.

    def span(self, span, before, after):
        w = self.world
        text = span.strip()
        first = text.split()[0] if text.split() else ""
        if re.match(r"(?:%s)" % "|".join(map(re.escape, COMMANDS)), first) and (
                " " in text or first in ("cmake", "ctest")):
            self.command(text)
            return
        if " " in text:
            for word in text.split():
                if word.startswith("build/") or (("/" in word or EXTENSION.search(word))
                                                 and re.fullmatch(r"[\w./<>-]+", word)
                                                 and not word.startswith("-")):
                    self.path(word)
            return
        if PRESET_WORD.match(after) or PRESET_BEFORE.search(before):
            kind = (PRESET_WORD.match(after) or PRESET_BEFORE.search(before)).group(1)
            self.preset(text, "workflow" if kind == "workflow" else "configure")
            return
        option = OPTION_NAME.fullmatch(text)
        if option:
            self.option(option.group(1))
            return
        if GTEST_NAME.fullmatch(text):
            self.gtest_name(text)
            return
        if CTEST_NAME.fullmatch(text) and text.split(".")[0] in {
                t.split(".")[0] for t in list(w.tests) + sorted(w.literal_tests)}:
            if not PLACEHOLDER.sub("", text).strip(".*"):
                return
            self.count("test", text)
            if not self.ctest(text) and not (EXTENSION.search(text) and
                                             (self.repository_path(text)
                                              or self.built_path(text))):
                self.fail(text, "no such test in ctest -N of this build or in the CMake files",
                          w.tests + sorted(w.literal_tests))
            return
        if EXTENSION.fullmatch(text):
            return  # a kind of file (`.deb`), not a file
        if re.fullmatch(r"[\w./<>*-]+", text) and ("/" in text or EXTENSION.search(text)):
            self.path(text)
            return
        identifier = re.fullmatch(r"(%s)(?:\(\)|\*|<[\w, ]+>|\.\*)?" % IDENTIFIER.pattern, text)
        if identifier and (re.search(r"_|[a-z][A-Z]|::", identifier.group(1))):
            self.identifier(identifier.group(1))

    def identifier(self, name):
        for word in name.split("::"):
            if not PLACEHOLDER.sub("", word).strip("_"):
                continue
            self.count("identifier", word)
            # A name that exists as written is no pattern, placeholders in it or not
            # (STALL_SECONDS).
            found = word in self.world.words
            if not found and PLACEHOLDER.search(word):
                pattern = self.world.pattern(word)
                found = any(pattern.fullmatch(w) for w in self.world.words)
            if not found:
                self.fail(name, f"{word}: no such name in the repository's code, the build's or "
                          "the headers it includes", self.world.words, word)

    def option(self, name):
        w = self.world
        self.count("option", name)
        if re.search(r"<\w+>|\b[A-Z]+$", name.replace("PRIME_FACTORS_HAVE_", "")) and \
                name.startswith("PRIME_FACTORS_HAVE_"):
            per_path = name[len("PRIME_FACTORS_HAVE_"):].strip("<>")
            if per_path in ("PATH", "NAME"):
                if check_cmake_options.PER_PATH_ROW not in w.options:
                    self.fail(name, "no path's check result is cached")
                return
        per_path = re.fullmatch(r"PRIME_FACTORS_HAVE_(\w+)", name)
        if name in w.options:
            return
        if per_path and per_path.group(1).lower() in w.path_names:
            return
        if re.search(rf"\b{name}\b", "\n".join(w.code.values())):
            return
        self.fail(name, "neither a cache entry of the CMake files nor a name the code reads",
                  list(w.options) + [x for x in w.words if x.startswith("PRIME_FACTORS_")])

    def text(self, page, first_line, text):
        self.page = page
        text = without_history(text)
        for fence in FENCE.finditer(text):
            if fence.group(1) == "sh":
                start = first_line + text.count("\n", 0, fence.start(2))
                # A command continued with a backslash is one line, reported at its first.
                lines = fence.group(2).split("\n")
                number = 0
                while number < len(lines):
                    self.line, command = start + number, lines[number]
                    while command.endswith("\\") and number + 1 < len(lines):
                        number += 1
                        command = command[:-1] + " " + lines[number]
                    if command.strip() and not command.lstrip().startswith("#"):
                        self.command(command)
                    number += 1
        prose = FENCE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
        table_kind = None
        for number, line in enumerate(prose.split("\n")):
            self.line = first_line + number
            if line.startswith("|"):
                cells = [c.strip() for c in line.strip().strip("|").split("|")]
                if set(line) <= set("|- "):
                    continue
                if table_kind is None:
                    table_kind = cells[0] if cells[0] in ("preset", "build") else ""
                    continue
                if table_kind:
                    for name in SPAN.findall(cells[0]):
                        self.preset(name)
            else:
                table_kind = None
            for standard in CXX_STANDARD.findall(line):
                self.count("C++ standard", standard)
                if standard != self.world.cxx_standard:
                    self.fail(f"C++{standard}", "CMAKE_CXX_STANDARD is "
                              f"{self.world.cxx_standard}")
            for version in CMAKE_VERSION.findall(line):
                self.count("CMake version", version)
                if version != self.world.cmake_version:
                    self.fail(f"CMake {version}", "cmake_minimum_required asks for "
                              f"{self.world.cmake_version}")
        # Spans may wrap across lines; the line reported is the span's first.
        flat = prose.replace("\n", " ")
        offsets = [m.start() for m in re.finditer("\n", prose)]
        for match in SPAN.finditer(flat):
            self.line = first_line + sum(1 for o in offsets if o < match.start())
            before, after = flat[:match.start()], flat[match.end():]
            # A list of spans (`a`, `b` and `c`) shares what stands before and after it.
            while True:
                m = re.search(r"`[^`]+`(?:, | and |, and )$", before)
                if not m:
                    break
                before = before[:m.start()]
            while True:
                m = re.match(r"(?:, | and |, and )`[^`]+`", after)
                if not m:
                    break
                after = after[m.end():]
            self.span(match.group(1), before, after)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--gtest", nargs="*", default=[])
    parser.add_argument("--compiler", default="c++")
    parser.add_argument("--verbose", action="store_true", help="print every name checked")
    args = parser.parse_args()
    world = World(args)
    checker = Checker(world)
    checker.verbose = args.verbose
    for page, first_line, text in pages(world.root):
        checker.text(page, first_line, text)
    for line in checker.failures:
        print(f"FAIL {line}")
    print(f"{checker.checked - len(checker.failures)} passed, {len(checker.failures)} failed "
          f"({len(world.tests)} tests, {len(world.gtests)} GoogleTest cases)")
    return 1 if checker.failures or not checker.checked else 0


if __name__ == "__main__":
    sys.exit(main())
