#!/usr/bin/env python3
"""Runs what the README and the man page show against the built program and compares it byte
for byte, holds the facts they give that the program decides against the program, and checks
that no version or date is written by hand where the build knows it.

Usage: run_docs.py readme --root ROOT --version VERSION --built-program PATH
                          [--newline lf|crlf] -- PROGRAM [ARGS...]
       run_docs.py man --root ROOT --version VERSION --man PAGE --groff GROFF
                       [--newline lf|crlf] -- PROGRAM [ARGS...]
       run_docs.py versions --root ROOT --version VERSION --man PAGE
       run_docs.py quick-start --root ROOT

readme runs the README's session (the lines that are only a number are the terminal's echo:
they are the input, every other line the output), every row of the input table (each example
in backticks in the input column typed alone, at the end of the input; the answer column's
backticked lines written, each factorization and prime followed by the prompt), every row of
the options table (the exit status it names, and the backticked output or the output shown
for `$ prime-factors OPTION`; an option that starts with "/" only in the Windows program), and
every ```console block: each line that starts with "$ " is a command run by bash with
`prime-factors` the program under test, the lines up to the next command its output. A block
whose info string is "console linux" is run only for the Linux program. It also checks:
- the quick start, the commands of the README's first ```sh block: the first starts the
  program at PATH (where the build puts it, relative to the build folder) in the folder it
  built with -B;
- no `$ ... prime-factors` line of any Markdown file stands outside the console blocks run;
- the exit statuses: in the paragraph that starts "Exit status:", the number that starts it is
  the status after the end of the input and the number that starts each later sentence the
  status when the program cannot read or write (a directory as input, /dev/full as output);
  every "status N" in the README is a status the program gives (those, and the one a shell
  reports when the reader of the output goes away);
- the program's texts that the prose of the section "Input, end of input and exit status"
  quotes, each code span with a blank in it: each is a line the program writes or a
  diagnostic of its failures, N in it standing for a number (for the Windows program a
  diagnostic may stop before the system's reason);
- the stream each row of the options table names ("on standard output" or "error") is the
  one its text comes on.
The README's texts are compared with the program, not with the tests' copy of its texts.

man runs the EXAMPLES of the man page configured from its current source (its .EX/.EE blocks,
in the same form as the console blocks; every "$ " line must be in one), holds the man page's
SYNOPSIS and OPTIONS, as groff renders them, together with the usage line and the options of
--help and the README's options table, and checks the statuses of EXIT STATUS (the first
.TP tag the status after the end of the input, the others the failures' one; every "status N"
one the program gives) and each text quoted in \\(dq marks against the program, as for the
README.

quick-start prints the README's quick start, one command a line, for tools/fresh_machine.sh.

versions checks every Markdown file in git and the man page's source: a version-like string
is three dot-separated numbers that are not part of a longer dotted number (the pattern
VERSION_LIKE below, so "GCC 12" and "CMake 3.25" are none), and each one must be the project
version, stand in CHANGELOG.md, or stand in a table marked as history (a line
`<!-- history -->` directly above its first row). The configured man page's date must be the
newest release's in CHANGELOG.md, and the source's date a variable of the build.

With --newline crlf every expected newline of the program is CR LF, as the Windows program
writes it. VERSION in the docs stands for the project version.
"""

import argparse
import os
import re
import shlex
import stat
import subprocess
import sys
import tempfile

from repository_files import markdown_files

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "texts"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing"))
from dialogue_e2e import Failures, run_without_input  # noqa: E402  (shared with e2e)
import emulated_run  # noqa: E402  (a run that rides out wine's lost server)
import program_texts  # noqa: E402  (the program's texts, written once for the tests)
from first_difference import report  # noqa: E402  (expected beside got, where they differ)

TIMEOUT = 60  # seconds for one run; a hang fails the test instead of blocking CI
TYPED = re.compile(r"^[+-]?\d+$")
VERSION_LIKE = re.compile(r"(?<![\d.])\d+\.\d+\.\d+(?!\.?\d)")
HISTORY_MARKER = "<!-- history -->"
RELEASE_HEADING = re.compile(r"^## (\d+\.\d+\.\d+) \((\d{4}-\d{2}-\d{2}) [0-9:]+ UTC\)$",
                             re.MULTILINE)
OPTION = re.compile(r"(?<![\w-])(--?[a-z][\w-]*|/\?)")
STREAM = re.compile(r"\bon standard (output|error)\b")
STATUS = re.compile(r"\bstatus (\d+)\b")
COMMAND_LINE = re.compile(r"^\$ .*\bprime-factors\b", re.MULTILINE)


class Program:
    """The program under test, and a folder holding a `prime-factors` that runs it (under its
    emulator), for the docs' shell commands."""

    def __init__(self, command, newline, version):
        self.command = command
        self.newline = newline
        self.windows = newline == b"\r\n"
        self.version = version
        self.folder = tempfile.TemporaryDirectory()
        wrapper = os.path.join(self.folder.name, "prime-factors")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\nexec {shlex.join(command)} \"$@\"\n")
        os.chmod(wrapper, stat.S_IRWXU)

    def expected(self, text):
        """The bytes the program writes for a text the docs show."""
        return text.replace("VERSION", self.version).encode().replace(b"\n", self.newline)

    def run(self, arguments, data):
        return emulated_run.run(self.command + arguments, input=data, capture_output=True,
                                timeout=TIMEOUT)

    def failures(self):
        """(status, diagnostic) of each run that cannot read its input or write its output:
        a directory as standard input, and /dev/full as standard output where there is one."""
        runs = []
        directory = os.open(HERE, os.O_RDONLY)
        try:
            result = subprocess.run(self.command, stdin=directory, capture_output=True,
                                    timeout=TIMEOUT)
        finally:
            os.close(directory)
        runs.append((result.returncode, result.stderr))
        if os.path.exists("/dev/full"):
            with open("/dev/full", "wb") as full:
                result = subprocess.run(self.command, input=b"360\n", stdout=full,
                                        stderr=subprocess.PIPE, timeout=TIMEOUT)
            runs.append((result.returncode, result.stderr))
        return runs

    def broken_pipe_status(self):
        """The status a shell reports when the reader of the output goes away: a signal's
        number plus 128, as shells give it."""
        process = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        process.stdout.close()
        try:
            process.stdin.write(b"360\n" * 100_000)
            process.stdin.close()
        except BrokenPipeError:
            pass
        status = process.wait(TIMEOUT)
        return 128 - status if status < 0 else status

    def run_without_input(self, arguments):
        """Runs the program with an input that never ends; returns the status, the output and
        the diagnostics, or None if it reads that input."""
        return run_without_input(self.command, arguments)

    def shell(self, command):
        environment = dict(os.environ, PATH=self.folder.name + os.pathsep + os.environ["PATH"])
        return subprocess.run(["bash", "-c", command], capture_output=True, env=environment,
                              timeout=TIMEOUT)


def check_output(failures, name, result, expected, status=0):
    problems = []
    if result.returncode != status:
        problems.append(f"exit status {result.returncode}, expected {status}")
    if result.stderr:
        problems.append(f"stderr {result.stderr[:200]!r}")
    if result.stdout != expected:
        problems.append("output " + report(expected, result.stdout))
    failures.check(name, not problems, "; ".join(problems))


def sessions(lines):
    """Splits a block of `$ command` lines, each followed by its output, into (command,
    output) pairs."""
    pairs = []
    for line in lines:
        if line.startswith("$ "):
            pairs.append((line[2:], []))
        elif pairs:
            pairs[-1][1].append(line)
    return [(command, "".join(line + "\n" for line in output)) for command, output in pairs]


def run_sessions(failures, program, where, lines):
    pairs = sessions(lines)
    for command, output in pairs:
        # Only the program's own lines end in CR LF; the docs' commands have no other output.
        check_output(failures, f"{where}: $ {command}", program.shell(command),
                     program.expected(output))
    return pairs


# The README.

FENCE = re.compile(r"^```([^\n]*)\n(.*?)^```$", re.MULTILINE | re.DOTALL)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def section(markdown, heading):
    """The text of a Markdown section, from its heading to the next heading of its level."""
    match = re.search(rf"^(#+) {re.escape(heading)}\n(.*?)(?=^\1 |\Z)", markdown,
                      re.MULTILINE | re.DOTALL)
    if match is None:
        raise SystemExit(f"FAIL the README has no section {heading!r}")
    return match.group(2)


def table_rows(text):
    """The cells of each row of the first table in the text, after its header and rule."""
    rows = [line for line in text.splitlines() if line.startswith("|")]
    return [[cell.strip() for cell in row.strip("|").split(" | ")] for row in rows[2:]]


def code_spans(cell):
    return re.findall(r"`([^`]+)`", cell)


def check_session(failures, program, markdown):
    block = FENCE.search(section(markdown, "A session")).group(2)
    typed = [line for line in block.splitlines() if TYPED.match(line)]
    written = "".join(line + "\n" for line in block.splitlines() if not TYPED.match(line))
    failures.check("session: typed numbers", len(typed) >= 2, typed)
    check_output(failures, "session", program.run([], "".join(t + "\n" for t in typed).encode()),
                 program.expected(written))


def answer(lines):
    """What the program writes for the answer lines the input table shows: a factorization or
    a prime is followed by the prompt, a correction is not."""
    corrections = (program_texts.CORRECTION, program_texts.TOO_LARGE)
    return "".join(line + "\n" + ("" if line + "\n" in corrections else program_texts.PROMPT)
                   for line in lines)


def check_input_table(failures, program, markdown, banner):
    rows = table_rows(section(markdown, "Input, end of input and exit status"))
    failures.check("input table: rows", len(rows) >= 5, rows)
    for cells in rows:
        examples = code_spans(cells[0])
        failures.check(f"input table: {cells[0]!r} has an example", bool(examples))
        expected = banner + answer(code_spans(cells[1]))
        for example in examples:
            check_output(failures, f"input table: {example!r}", program.run([], example.encode()),
                         program.expected(expected))


def check_options_table(failures, program, markdown, shown):
    rows = table_rows(section(markdown, "Options"))
    failures.check("options table: rows", len(rows) >= 2, rows)
    for option_cell, effect in rows:
        options = code_spans(option_cell)
        outputs = code_spans(effect)
        status = re.search(r"\bexit (\d+)", effect)
        stream = STREAM.findall(effect)
        failures.check(f"options table: {option_cell!r} names options, a stream and an exit "
                       "status", bool(options) and status is not None and len(stream) == 1,
                       effect)
        if outputs:
            expected = "".join(line + "\n" for line in outputs)
        else:
            expected = next((shown[f"prime-factors {o}"] for o in options
                             if f"prime-factors {o}" in shown), None)
            failures.check(f"options table: {option_cell!r} output shown", expected is not None,
                           f"no `$ prime-factors OPTION` block for {options}")
        for option in options:
            if option.startswith("/") and not program.windows:
                continue
            result = program.run_without_input([option])
            if result is None:
                failures.check(f"options table: {option}", False, "read its input or hung")
                continue
            returned, stdout, stderr = result
            failures.check(f"options table: {option} writes on standard {''.join(stream)}",
                           bool(stderr if stream == ["error"] else stdout),
                           f"{len(stdout)} bytes on standard output, {len(stderr)} on error")
            if stream == ["error"]:  # what the row says is written there, and nothing else
                stdout, stderr = stderr, stdout
            check_output(failures, f"options table: {option}",
                         subprocess.CompletedProcess([], returned, stdout, stderr),
                         program.expected(expected or ""), int(status.group(1) if status else 0))


def check_console_blocks(failures, program, markdown):
    shown = {}
    for info, body in FENCE.findall(markdown):
        words = info.split()
        if not words or words[0] != "console":
            continue
        if "linux" in words[1:] and program.windows:
            continue
        for command, output in run_sessions(failures, program, "README", body.splitlines()):
            shown[command] = output
    failures.check("README: console blocks", len(shown) >= 2, list(shown))
    return shown


# What the docs say of the program's exit statuses and texts, held against the program.

def program_statuses(program):
    """The statuses the program gives: "end" after the end of its input, "failure" the set of
    them when it cannot read or write, "broken pipe" when the reader of its output goes away."""
    return {"end": program.run([], b"").returncode,
            "failure": {status for status, _ in program.failures()},
            "broken pipe": program.broken_pipe_status()}


def check_statuses(failures, where, statuses, listed, text, windows):
    """listed: the statuses a paragraph or a section gives, the one of a run that ends first
    and then those of a run that fails; text: where every "status N" is one the program
    gives, but for the Windows program, which no signal ends, those above 128 that a shell
    gives for a signal."""
    failures.check(f"{where}: exit statuses listed", len(listed) >= 2, listed)
    failures.check(f"{where}: the first exit status is the one after the end of the input",
                   listed[:1] == [statuses["end"]], f"{listed}, the program {statuses}")
    failures.check(f"{where}: the other exit statuses are the ones of a failure",
                   len(statuses["failure"]) == 1 and set(listed[1:]) == statuses["failure"],
                   f"{listed}, the program {statuses}")
    given = {statuses["end"], statuses["broken pipe"]} | statuses["failure"]
    for number in STATUS.findall(text):
        if windows and int(number) > 128:
            continue
        failures.check(f"{where}: the status {number} is one the program gives",
                       int(number) in given, f"the program gives {sorted(given)}")


def program_lines(program, quotes):
    """The lines the program writes on an input made of every number the quotes hold, a
    prime, 1 and a number too large, and the diagnostics of its failures; the Windows
    program's diagnostics without the system's reason after their last ": "."""
    numbers = " ".join(re.findall(r"\d+", " ".join(quotes)))
    output = program.run([], f"{numbers} 7 1 2147483648 0\n".encode()).stdout
    written = set(output.replace(program.newline, b"\n").decode("latin-1").split("\n"))
    for _, diagnostic in program.failures():
        line = diagnostic.replace(program.newline, b"\n").decode("latin-1").rstrip("\n")
        written.add(line.rpartition(": ")[0] if program.windows else line)
    return written


def check_quotes(failures, program, where, quotes):
    """Each quoted text is a line the program writes, N in it any number; for the Windows
    program, whose diagnostics give the system's reason in its own words, a quote may also be
    one without what follows its last ": "."""
    failures.check(f"{where}: quoted texts of the program found", len(quotes) >= 2, quotes)
    written = program_lines(program, quotes)
    for quote in quotes:
        forms = [quote] + ([quote.rpartition(": ")[0]] if program.windows and ": " in quote
                           else [])
        patterns = [re.compile(re.sub(r"\bN\b", lambda _: r"\d+", re.escape(form)))
                    for form in forms]
        failures.check(f"{where}: {quote!r} is a text the program writes",
                       any(p.fullmatch(line) for p in patterns for line in written),
                       "no line of the program's output or diagnostics is this")


def prose(text):
    """The text outside tables and fenced blocks, each paragraph on one line."""
    text = FENCE.sub("", text)
    kept = [line for line in text.splitlines() if not line.startswith("|")]
    return [" ".join(paragraph.split()) for paragraph in "\n".join(kept).split("\n\n")]


def check_readme_facts(failures, program, markdown):
    """The exit statuses of the paragraph that starts "Exit status:" (the number that starts
    it and each later sentence) and every "status N"; the texts quoted in the prose of the
    section on input and exit status, each code span with a blank in it."""
    statuses = program_statuses(program)
    paragraphs = prose(section(markdown, "Input, end of input and exit status"))
    paragraph = next((p for p in paragraphs if p.startswith("Exit status:")), "")
    listed = [int(n) for n in re.findall(r"(?:^Exit status:|\.) (\d+)\b", paragraph)]
    check_statuses(failures, "README's exit status", statuses, listed, markdown,
                   program.windows)
    quotes = [span for p in paragraphs for span in code_spans(p) if " " in span]
    check_quotes(failures, program, "README", quotes)


def check_quick_start(failures, markdown, built_program):
    """The README's first command builds into the folder it names and starts the program
    where the build puts it."""
    commands = quick_start(markdown)
    failures.check("README: the quick start's two commands", len(commands) == 2, commands)
    steps = [shlex.split(step) for step in commands[0].split("&&")] if commands else [[]]
    folder = next((words[i + 1] for words in steps for i, word in enumerate(words[:-1])
                   if word == "-B"), None)
    failures.check("README: the quick start starts the program it built",
                   folder is not None and steps[-1] == [f"{folder}/{built_program}"],
                   f"{commands[:1]}, the build's program {built_program!r} in {folder!r}")


def quick_start(markdown):
    """The commands of the README's first block, the lines that are no comment."""
    block = re.search(r"^```sh\n(.*?)^```$", markdown, re.MULTILINE | re.DOTALL)
    lines = block.group(1).splitlines() if block else []
    return [line for line in lines if line.strip() and not line.startswith("#")]


def check_unrun_commands(failures, root):
    """Every `$ prime-factors` line of the Markdown files is one the suite runs, in a console
    block of the README."""
    for name in markdown_files(root):
        markdown = read(os.path.join(root, name))
        run = [body for info, body in FENCE.findall(markdown)
               if name == "README.md" and info.split()[:1] == ["console"]]
        left = FENCE.sub("", markdown) + "".join(body for info, body in FENCE.findall(markdown)
                                                 if body not in run)
        for line in COMMAND_LINE.findall(left):
            failures.check(f"{name}: {line!r} is run", False,
                           "a command shown outside the blocks the docs suite runs")


def check_unrun_man_commands(failures, man_source):
    """Every `$ ` line of the man page is one the suite runs, in an .EX block of EXAMPLES."""
    examples = man_source.partition(".SH EXAMPLES")[2].partition("\n.SH ")[0]
    blocks = "".join(re.findall(r"^\.EX\n(.*?)^\.EE$", examples, re.MULTILINE | re.DOTALL))
    for line in re.findall(r"^\$ .*$", man_source, re.MULTILINE):
        failures.check(f"man page: {line!r} is run", line + "\n" in blocks,
                       "a command shown outside the EXAMPLES' .EX blocks")


def suite_readme(args, program, failures):
    markdown = read(os.path.join(args.root, "README.md"))
    check_quick_start(failures, markdown, args.built_program)
    check_unrun_commands(failures, args.root)
    check_readme_facts(failures, program, markdown)
    shown = check_console_blocks(failures, program, markdown)
    failures.check("README: a pipeline of seq into the program",
                   any(re.match(r"seq \d+ \d+ \| prime-factors$", c) for c in shown), list(shown))
    check_session(failures, program, markdown)
    block = FENCE.search(section(markdown, "A session")).group(2)
    banner = "".join(line + "\n" for line in block.splitlines()[:3])
    check_input_table(failures, program, markdown, banner)
    check_options_table(failures, program, markdown, shown)


# The man page.

ESCAPES = {r"\e": "\\", r"\-": "-", r"\(dq": '"', r"\&": "", r"\fB": "", r"\fI": "", r"\fR": "",
           r"\fP": ""}


def unescape(line, failures):
    """The text of a line of roff in no-fill mode, as it renders."""
    escapes = re.findall(r"\\\(..|\\f.|\\.", line)
    unknown = [e for e in escapes if e not in ESCAPES]
    if unknown:
        failures.check(f"man page: {line!r} has only the escapes this script reads", False,
                       unknown)
    return re.sub(r"\\\(..|\\f.|\\.", lambda m: ESCAPES.get(m.group(0), m.group(0)), line)


def rendered(page, groff):
    """The man page as groff renders it in plain ASCII, with lines long enough not to wrap."""
    result = subprocess.run([groff, "-man", "-Tascii", "-P-cbou", "-rLL=200n", page],
                            capture_output=True, text=True, timeout=TIMEOUT, check=True)
    return result.stdout


def man_section(text, name):
    match = re.search(rf"^{name}\n(.*?)(?=^\S|\Z)", text, re.MULTILINE | re.DOTALL)
    return match.group(1) if match else ""


def suite_man(args, program, failures):
    source = read(args.man)
    check_unrun_man_commands(failures, source)
    exit_section = source.partition(".SH EXIT STATUS")[2].partition("\n.SH ")[0]
    check_statuses(failures, "man page's EXIT STATUS", program_statuses(program),
                   [int(n) for n in re.findall(r"^\.TP\n\.B (\d+)$", exit_section, re.MULTILINE)],
                   source, program.windows)
    check_quotes(failures, program, "man page",
                 [unescape(quote, failures)
                  for quote in re.findall(r'\\\(dq "([^"]*)" \\\(dq', source)])
    examples = source.partition(".SH EXAMPLES")[2].partition("\n.SH ")[0]
    blocks = re.findall(r"^\.EX\n(.*?)^\.EE$", examples, re.MULTILINE | re.DOTALL)
    failures.check("man page: example blocks", len(blocks) >= 2, len(blocks))
    for block in blocks:
        lines = [unescape(line, failures) for line in block.splitlines()]
        run_sessions(failures, program, "man page", lines)

    page = rendered(args.man, args.groff)
    synopsis = man_section(page, "SYNOPSIS").strip()
    result = program.run_without_input(["--help"])
    usage = result[1].replace(program.newline, b"\n").decode() if result else ""
    failures.check("man page: SYNOPSIS is --help's usage line",
                   usage.startswith(f"Usage: {synopsis}\n"), f"{synopsis!r}, {usage[:80]!r}")
    help_options = set(OPTION.findall(usage.partition("\nOptions:\n")[2].partition("\n\n")[0]))
    man_options = set(OPTION.findall(man_section(page, "OPTIONS")))
    synopsis_options = set(OPTION.findall(synopsis))
    markdown = read(os.path.join(args.root, "README.md"))
    readme_options = {o for cells in table_rows(section(markdown, "Options"))
                      for o in code_spans(cells[0])}
    failures.check("--help lists options", len(help_options) >= 3, help_options)
    for name, options in (("the man page's OPTIONS", man_options),
                          ("the README's options table", readme_options),
                          ("the SYNOPSIS, with the Windows program's", synopsis_options | {"/?"})):
        failures.check(f"{name} list the options --help lists", options == help_options,
                       f"{sorted(options)}, --help {sorted(help_options)}")


# Versions and dates.

def history_lines(lines):
    """The numbers of the lines that belong to a table marked as history."""
    marked, in_history = set(), False
    for number, line in enumerate(lines):
        if line.strip() == HISTORY_MARKER:
            in_history = True
        elif in_history and line.startswith("|"):
            marked.add(number)
        else:
            in_history = False
    return marked


def suite_versions(args, failures):
    names = [n for n in markdown_files(args.root) if n != "CHANGELOG.md"]
    names.append(os.path.join("man", "prime-factors.1.in"))
    checked = 0
    for name in names:
        lines = read(os.path.join(args.root, name)).splitlines()
        history = history_lines(lines)
        for number, line in enumerate(lines):
            for version in VERSION_LIKE.findall(line):
                checked += 1
                failures.check(f"{name}:{number + 1}: {version}",
                               version == args.version or number in history,
                               "neither the project version nor in a table marked "
                               f"{HISTORY_MARKER}: {line.strip()[:100]!r}")
    failures.check("version-like strings found", checked > 0, "none in the docs")

    changelog = read(os.path.join(args.root, "CHANGELOG.md"))
    releases = RELEASE_HEADING.findall(changelog)
    failures.check("CHANGELOG.md: the newest release is the project version",
                   releases[:1] and releases[0][0] == args.version, releases[:1])
    heading = re.search(r"^\.TH (.*)$", read(args.man), re.MULTILINE)
    fields = re.findall(r'"[^"]*"|\S+', heading.group(1)) if heading else []
    date = fields[2].strip('"') if len(fields) > 2 else None
    failures.check("man page: the date is the newest release's",
                   bool(releases) and date == releases[0][1], f"{date!r}, releases {releases[:1]}")
    source = read(os.path.join(args.root, "man", "prime-factors.1.in"))
    failures.check("man page source: the date and version are the build's",
                   re.search(r'^\.TH \S+ \d+ "@\w+@" "prime-factors @PROJECT_VERSION@"', source,
                             re.MULTILINE) is not None, source.partition("\n")[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite", choices=["readme", "man", "versions", "quick-start"])
    parser.add_argument("--root", required=True)
    parser.add_argument("--version")
    parser.add_argument("--man", help="the configured man page")
    parser.add_argument("--groff", default="groff")
    parser.add_argument("--newline", choices=["lf", "crlf"], default="lf")
    parser.add_argument("--built-program", help="where the build puts the program, relative "
                        "to the build folder, for the README's quick start")
    arguments = sys.argv[1:]
    split = arguments.index("--") if "--" in arguments else len(arguments)
    args = parser.parse_args(arguments[:split])
    args.program = arguments[split + 1:]
    failures = Failures()
    if args.suite == "quick-start":
        print("\n".join(quick_start(read(os.path.join(args.root, "README.md")))))
        return 0
    if args.suite == "versions":
        suite_versions(args, failures)
    else:
        program = Program(args.program, b"\r\n" if args.newline == "crlf" else b"\n",
                          args.version)
        {"readme": suite_readme, "man": suite_man}[args.suite](args, program, failures)
    return failures.finish()


if __name__ == "__main__":
    sys.exit(main())
