#!/usr/bin/env python3
"""Runs what the README and the man page show against the built program and compares it byte
for byte, runs the examples of docs/behaviour.json, the one source of what both state of the
input, the options and the exit statuses, holds the facts they give that the program decides
against the program, and checks that no version or date is written by hand where the build
knows it.

Usage: run_docs.py readme --root ROOT --version VERSION --built-program PATH
                          [--newline lf|crlf] -- PROGRAM [ARGS...]
       run_docs.py man --root ROOT --version VERSION --man PAGE
                       [--newline lf|crlf] -- PROGRAM [ARGS...]
       run_docs.py behaviour --root ROOT --version VERSION [--newline lf|crlf]
                             -- PROGRAM [ARGS...]
       run_docs.py versions --root ROOT --version VERSION --man PAGE
       run_docs.py quick-start --root ROOT

behaviour runs every example of docs/behaviour.json (its "about" says what an example holds)
for the platform of the program: each input's answer after the banner, exit 0 and nothing on
standard error; a long token's run within MEMORY_SLACK_KIB of a short one's memory; the text of
each option that writes one, by each of its names, on the stream it names, with its status; the
examples of each option that changes how the answers are written, in the layout of the options
among their arguments (program_texts.layout); the arguments' examples; each exit status's
examples, a message on standard error among them. The README's and the man page's
parts made of that file are checked to be as made by behaviour.py (docs.generated).

readme runs the README's session (the lines that are only a number are the terminal's echo:
they are the input, every other line the output) and every ```console block: each line that
starts with "$ " is a command run by bash with `prime-factors` the program under test, the
lines up to the next command its output. A block whose info string is "console linux" is run
only for the Linux program. It also checks:
- the quick start, the commands of the README's first ```sh block: the first starts the
  program at PATH (where the build puts it, relative to the build folder) in the folder it
  built with -B;
- no `$ ... prime-factors` line of any Markdown file stands outside the console blocks run;
- every program text the README quotes, anywhere outside its fenced blocks (which run), table
  cells included: each code span that has an answer's shape, the version's, or three words in
  a row of a line the program writes (without options, with each option that changes how
  the answers are written, and with all of them) is a line it writes or a run of whole words
  of one, N in it standing for a number and VERSION for the version, a diagnostic with any
  system's reason after its last ": ". A quote that is none shows the program's line nearest
  to it.
The exit statuses and the streams that both documents state are made of docs/behaviour.json,
whose examples behaviour runs; what the prose says around a quote is not parsed.
The README's texts are compared with the program, not with the tests' copy of its texts.

man runs the EXAMPLES of the man page configured from its current source (its .EX/.EE blocks,
in the same form as the console blocks; every "$ " line must be in one), and checks each text
quoted in \\(dq marks anywhere outside the .EX blocks against the program, as for the README.
Its SYNOPSIS and OPTIONS, the README's options table and --help's usage text are made of the
options' one definition (behaviour.py, docs.generated), so none is held against another here.

quick-start prints the README's quick start, one command a line, for tools/fresh_machine.sh.

versions checks every Markdown file in git and the man page's source: a version-like string
is three dot-separated numbers that are not part of a longer dotted number (the pattern
VERSION_LIKE below, so "GCC 12" and "CMake 3.25" are none). One that follows a word of OURS
("release 1.4.1") or no word at all (a table's cell) is the project's, and must be a release
of CHANGELOG.md, whose newest release must be the project version; one after any other word
is another program's ("GCC 12.2.0"). The configured man page's date must be the
newest release's in CHANGELOG.md, and the source's date a variable of the build.

With --newline crlf every expected newline of the program is CR LF, as the Windows program
writes it. VERSION in the docs stands for the project version.
"""

import argparse
import concurrent.futures
import difflib
import os
import re
import shlex
import stat
import subprocess
import sys
import tempfile
import threading
import time

from repository_files import markdown_files

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "texts"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing"))
from dialogue_e2e import (Failures, read_expected, read_to_end,  # noqa: E402  (shared with e2e)
                          run_without_input)
import behaviour  # noqa: E402  (docs/behaviour.json, what the README and the man page state)
import emulated_run  # noqa: E402  (a run that rides out wine's lost server)
import program_texts  # noqa: E402  (the program's texts, written once for the tests)
from first_difference import report  # noqa: E402  (expected beside got, where they differ)

TIMEOUT = 60  # seconds for one run; a hang fails the test instead of blocking CI
TYPED = re.compile(r"^[+-]?\d+$")
VERSION_LIKE = re.compile(r"(?<![\d.])\d+\.\d+\.\d+(?!\.?\d)")
# The words before a version that make it the project's; after any other word it is another
# program's.
OURS = {"release", "releases", "version", "prime-factors"}
RELEASE_HEADING = re.compile(r"^## (\d+\.\d+\.\d+) \((\d{4}-\d{2}-\d{2}) [0-9:]+ UTC\)$",
                             re.MULTILINE)
STREAM = re.compile(r"\bon standard (output|error)\b")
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

    def layout(self, arguments):
        """The texts of the answers as the program writes them given arguments."""
        return program_texts.layout(arguments, self.windows)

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


def check_session(failures, program, markdown):
    block = FENCE.search(section(markdown, "A session")).group(2)
    typed = [line for line in block.splitlines() if TYPED.match(line)]
    written = "".join(line + "\n" for line in block.splitlines() if not TYPED.match(line))
    failures.check("session: typed numbers", len(typed) >= 2, typed)
    check_output(failures, "session", program.run([], "".join(t + "\n" for t in typed).encode()),
                 program.expected(written))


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


# The program's texts that the docs quote, held against the program.

def program_streams(program, quotes):
    """The lines the program writes on each stream: on standard output for an input made of
    every number but 0 that the quotes hold, a prime, 1 and a number too large, without
    options, with each option that changes how the answers are written and with all of them
    together, and for --help and --version; on standard error the diagnostics of its failures,
    each as the start it has before the system's reason (after its last ": "), which is the
    system's words, not the program's."""
    numbers = " ".join(n for n in re.findall(r"\d+", " ".join(quotes)) if int(n) != 0)
    data = f"{numbers} 7 1 2147483648 0\n".encode()
    names = [option["names"][0] for option in program_texts.answer_options()]
    runs = [[]] + [[name] for name in names] + ([names] if len(names) > 1 else [])
    outputs = [program.run(arguments, data).stdout for arguments in runs]
    outputs += [result[1] for result in (program.run_without_input([o])
                                         for o in ("--help", "--version")) if result]
    streams = {"output": set(), "error": set()}
    for output in outputs:
        streams["output"] |= set(output.replace(program.newline, b"\n").decode("latin-1")
                                 .split("\n"))
    for _, diagnostic in program.failures():
        line = diagnostic.replace(program.newline, b"\n").decode("latin-1").rstrip("\n")
        streams["error"].add(line.rpartition(": ")[0] + ": " if ": " in line else line)
    return streams


def words(text):
    return [w.strip(".,;:()\"'").lower() for w in text.split()]


def windows(text, size=3):
    """The runs of size words of a text, without those that hold a number."""
    found = words(text)
    return {tuple(found[i:i + size]) for i in range(len(found) - size + 1)
            if not any(w.isdigit() for w in found[i:i + size])}


ANSWER_SHAPE = re.compile(r"(?:\d+|N) +=.*|(?:\d+|N) +is +a +prime|prime-factors +VERSION")


def is_program_quote(span, streams):
    """Whether a quoted span is meant as a text of the program: an answer's shape, the
    version's, or three words in a row of a line the program writes."""
    if ANSWER_SHAPE.fullmatch(span):
        return True
    lines = streams["output"] | streams["error"]
    return bool(windows(span) & set().union(*(windows(line) for line in lines)))


def written_on(quote, lines, program):
    """Whether the quote is one of the lines or a run of whole words of one, N in it any
    number and VERSION the project's; a diagnostic's start, as the lines hold it, with any
    reason after it."""
    pattern = re.compile(r"(?<!\S)" + re.sub(r"\bN\b", lambda _: r"\d+",
                                             re.escape(quote.replace("VERSION", program.version)))
                         + r"(?!\S)")
    return any(pattern.search(line) or (line.endswith(": ") and quote.startswith(line)
                                        and len(quote) > len(line)) for line in lines)


def nearest_line(quote, lines):
    """The program's line most like the quote, for a failure to show both sides."""
    found = difflib.get_close_matches(quote, sorted(lines), n=1, cutoff=0)
    return repr(found[0]) if found else "none"


def check_document_quotes(failures, program, where, paragraphs):
    """Each quoted span of the paragraphs that is meant as a program text is a line the
    program writes, or a run of its words. paragraphs: (text, [(the quote's offset in text,
    the quote)])."""
    quotes = [quote for _, spans in paragraphs for _, quote in spans]
    streams = program_streams(program, quotes)
    checked = 0
    for text, spans in paragraphs:
        for offset, quote in spans:
            if not is_program_quote(quote, streams):
                continue
            checked += 1
            everywhere = streams["output"] | streams["error"]
            failures.check(f"{where}: {quote!r} is a text the program writes",
                           written_on(quote, everywhere, program),
                           "no line of the program's output or diagnostics holds it; the "
                           f"nearest: {nearest_line(quote, everywhere)}, in: "
                           f"{text[max(0, offset - 60):offset + len(quote) + 20]!r}")
    failures.check(f"{where}: texts of the program quoted", checked >= 2, quotes)


def markdown_paragraphs(markdown):
    """The README's paragraphs outside fenced blocks, each table row one, headings and
    comments left out, with their code spans."""
    text = FENCE.sub("", re.sub(r"<!--.*?-->", "", markdown, flags=re.DOTALL))
    paragraphs = []
    for block in text.split("\n\n"):
        lines = block.strip("\n").splitlines()
        rows = [line for line in lines if line.startswith("|")]
        others = [line for line in lines if not line.startswith(("|", "#"))]
        for paragraph in rows + [" ".join(others)]:
            paragraphs.append((paragraph, [(m.start(1), m.group(1))
                                           for m in re.finditer(r"`([^`]+)`", paragraph)]))
    return paragraphs


def man_paragraphs(source, failures):
    """The man page's paragraphs outside its .EX blocks and comments, each with the texts it
    quotes in \\(dq marks, as they render."""
    source = re.sub(r"^\.EX\n.*?^\.EE\n", "", source, flags=re.MULTILINE | re.DOTALL)
    lines = [line for line in source.splitlines() if not line.startswith('.\\"')]
    paragraphs, current = [], []
    for line in lines + [".PP"]:
        if re.match(r"\.(PP|TP|SH|SS|IP|br|TH)\b", line):
            if current:
                paragraphs.append(" ".join(current))
            current = []
        else:
            current.append(re.sub(r"^\.[A-Z]+ ", "", line))
    result = []
    for paragraph in paragraphs:
        plain = unescape(paragraph.replace("\\(dq", "\x01"), failures)
        spans = [(m.start(1), m.group(1).strip().strip('"'))
                 for m in re.finditer("\x01(.*?)\x01", plain)]
        result.append((plain.replace("\x01", '"'), spans))
    return result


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
    check_document_quotes(failures, program, "README", markdown_paragraphs(markdown))
    shown = check_console_blocks(failures, program, markdown)
    failures.check("README: a pipeline of seq into the program",
                   any(re.match(r"seq \d+ \d+ \| prime-factors$", c) for c in shown), list(shown))
    check_session(failures, program, markdown)


# The examples of docs/behaviour.json, which the README and the man page are made of.

MEMORY_SLACK_KIB = 8 * 1024  # a long token may cost no more memory than this over a short one


def answered(program, notations, times=1, texts=None):
    """What the program writes for the answers, times over after the banner, in the layout
    texts (the one without options by default)."""
    texts = texts or program_texts.layout()
    return program.expected(texts["banner"] + program_texts.answers(notations, texts) * times)


def example_name(where, example):
    if "arguments" in example:
        return f"{where}: prime-factors {' '.join(example['arguments'])}"
    return f"{where}: {behaviour.markdown_example(example)[0]}"


def run_measured(program, token, times):
    """A run whose input is token times over, from a file to a file, and the most memory the
    program held, in KiB. The input is written in pieces: a child's peak counts the memory of
    this process when it started the child."""
    with tempfile.TemporaryFile() as source, tempfile.TemporaryFile() as output:
        piece = token * max(1, (1 << 20) // len(token))
        left = times
        while left >= len(piece) // len(token):
            source.write(piece)
            left -= len(piece) // len(token)
        source.write(token * left)
        source.seek(0)
        process = subprocess.Popen(program.command, stdin=source, stdout=output,
                                   stderr=subprocess.PIPE)
        timer = threading.Timer(TIMEOUT, process.kill)
        timer.start()
        try:
            stderr = process.stderr.read()
            _, status, usage = os.wait4(process.pid, 0)
        finally:
            timer.cancel()
            process.stderr.close()
        process.returncode = os.waitstatus_to_exitcode(status)
        output.seek(0)
        return (subprocess.CompletedProcess(program.command, process.returncode, output.read(),
                                            stderr), usage.ru_maxrss)


def check_long_token(failures, name, program, example, expected):
    token = example["input"].encode("latin-1")
    result, peak = run_measured(program, token, example["token_times"])
    check_output(failures, name, result, expected)
    _, short_peak = run_measured(program, token, 1)
    failures.check(f"{name}: memory as for one {example['input']!r}",
                   peak - short_peak < MEMORY_SLACK_KIB,
                   f"{peak} KiB at most, {short_peak} KiB for the short token")


def check_interactive(failures, name, program, example):
    """Each line of the input sent once the answer before it has come in full."""
    lines = example["input"].encode("latin-1").splitlines(keepends=True)
    failures.check(f"{name}: an answer for each line", len(lines) == len(example["answer"]),
                   f"{len(lines)} lines, {len(example['answer'])} answers")
    exchanges = [(None, program.expected(program_texts.BANNER))] + [
        (line, program.expected(program_texts.answer(notation)))
        for line, notation in zip(lines, example["answer"])]
    process = subprocess.Popen(program.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    try:
        for sent, expected in exchanges:
            if sent:
                process.stdin.write(sent)
                process.stdin.flush()
            got = read_expected(process, expected, time.monotonic() + TIMEOUT)
            failures.check(f"{name}: the answer to {sent!r} before more is sent"
                           if sent else f"{name}: the banner before any input", got == expected,
                           "output " + report(expected, got))
            if got != expected:
                return
        process.stdin.close()
        rest = read_to_end(process, time.monotonic() + TIMEOUT)
        failures.check(f"{name}: nothing after the last answer", rest == b"", repr(rest[:200]))
        failures.check(f"{name}: exit status", process.wait(TIMEOUT) == 0,
                       f"exit status {process.returncode}, expected 0")
    finally:
        process.kill()
        process.wait()


def check_nonblocking_output(failures, name, program, data, expected):
    """Standard output a non-blocking pipe, read in small pieces with pauses, so that the
    program finds it full."""
    with tempfile.TemporaryFile() as source:
        source.write(data)
        source.seek(0)
        reader, writer = os.pipe()
        os.set_blocking(writer, False)
        process = subprocess.Popen(program.command, stdin=source, stdout=writer,
                                   stderr=subprocess.PIPE)
        os.close(writer)
        got = bytearray()
        with os.fdopen(reader, "rb", buffering=0) as pipe:
            while chunk := pipe.read(4096):
                got += chunk
                if len(got) % (64 * 4096) < 4096:
                    time.sleep(0.01)
        stderr = process.stderr.read()
        process.stderr.close()
        result = subprocess.CompletedProcess([], process.wait(TIMEOUT), bytes(got), stderr)
    check_output(failures, name, result, expected)


def check_message(failures, name, program, example, status):
    """A run that cannot read its input or write its output: its status, the message on
    standard error (for the Windows program up to the system's reason, in its own words) and
    everything answered before."""
    stdin, stdout, descriptor = None, subprocess.PIPE, None
    if example.get("stdin") == "directory":
        descriptor = stdin = os.open(HERE, os.O_RDONLY)
    folder = tempfile.TemporaryDirectory() if example.get("stdin") == "output" else None
    if folder:
        path = os.path.join(folder.name, "numbers")
        with open(path, "wb") as numbers:
            numbers.write(example["input"].encode("latin-1"))
        descriptor = stdin = os.open(path, os.O_RDONLY)
        stdout = open(path, "ab")  # noqa: SIM115  (closed below)
    try:
        if example.get("stdout") == "full":
            if not os.path.exists("/dev/full"):
                print(f"skipped {name}: no /dev/full")
                return
            stdout = open("/dev/full", "wb")  # noqa: SIM115  (closed below)
        result = subprocess.run(program.command, stdin=stdin, stdout=stdout,
                                stderr=subprocess.PIPE,
                                input=None if stdin else example.get("input", "").encode(),
                                timeout=TIMEOUT)
    finally:
        if descriptor is not None:
            os.close(descriptor)
        if stdout is not subprocess.PIPE:
            stdout.close()
        if folder:
            folder.cleanup()
    expected = behaviour.text_line(*example["message"])
    got = result.stderr.replace(program.newline, b"\n").decode("latin-1")
    if program.windows:
        wanted = expected.rpartition(": ")[0] + ": "
        same = got.startswith(wanted) and got.count("\n") == 1 and got.endswith("\n")
    else:
        wanted = expected + "\n"
        same = got == wanted
    failures.check(f"{name}: the message on standard error", same,
                   f"got {got!r}, expected {wanted!r}"
                   + (" and the system's reason" if program.windows else ""))
    failures.check(f"{name}: exit status", result.returncode == status,
                   f"exit status {result.returncode}, expected {status}")
    if result.stdout is not None:
        banner = program.expected(program_texts.BANNER)
        failures.check(f"{name}: what was answered before stays written",
                       result.stdout == banner, "output " + report(banner, result.stdout))


def check_usage_error(failures, name, program, example, status):
    """An option's bad value: the message on standard error, nothing written, no input read."""
    result = program.run_without_input(example["arguments"])
    if result is None:
        failures.check(name, False, "read its input or hung")
        return
    got_status, stdout, stderr = result
    expected = program.expected(behaviour.text_line(*example["message"]) + "\n")
    failures.check(f"{name}: the message on standard error, nothing written",
                   stderr == expected and stdout == b"",
                   f"standard error {stderr!r}, expected {expected!r}; output {stdout[:100]!r}")
    failures.check(f"{name}: exit status", got_status == status,
                   f"exit status {got_status}, expected {status}")


def check_option(failures, program, option, name):
    result = program.run_without_input([name])
    if result is None:
        failures.check(f"option {name}", False, "read its input or hung")
        return
    status, stdout, stderr = result
    text = program.expected(program_texts.text(option["text"], program.version))
    written, other = (stdout, stderr) if option["stream"] == "output" else (stderr, stdout)
    failures.check(f"option {name}: on standard {option['stream']}", bool(written) and not other,
                   f"{len(stdout)} bytes on standard output, {len(stderr)} on error")
    check_output(failures, f"option {name}",
                 subprocess.CompletedProcess([], status, written, b""), text, option["status"])


PLAIN_RUNS_AT_ONCE = 4  # plain runs share no state: under wine each one's start takes seconds


def suite_behaviour(args, program, failures):
    source = behaviour.load(args.root)
    platform = "windows" if program.windows else "linux"
    plain = []  # (name, input, expected, status) of the runs that only give an input
    for entry in source["inputs"]:
        for example in entry["examples"]:
            if example.get("platform", platform) != platform:
                continue
            name = example_name(entry["kind"], example)
            expected = answered(program, example["answer"], example.get("times", 1))
            if example.get("interactive"):
                check_interactive(failures, name, program, example)
            elif example.get("stdout") == "nonblocking":
                check_nonblocking_output(failures, name, program,
                                         behaviour.example_input(example), expected)
            elif "token_times" in example:
                check_long_token(failures, name, program, example, expected)
            else:
                plain.append((name, behaviour.example_input(example), expected, 0))
    for option in source["options"]:
        if option["kind"] == "value":
            for example in option["examples"]:
                check_output(failures, example_name(f"option {option['names'][0]}", example),
                             program.run(example["arguments"], behaviour.example_input(example)),
                             answered(program, example["answer"]))
            continue
        if option["kind"] == "answers":
            for example in option["examples"]:
                check_output(failures, example_name(f"option {option['names'][0]}", example),
                             program.run(example["arguments"], behaviour.example_input(example)),
                             program.expected(program_texts.dialogue(
                                 example["answer"], program.layout(example["arguments"]))))
            continue
        if option["kind"] != "text":
            continue
        failures.check(f"option {option['names'][0]}: its words name the stream it writes on",
                       STREAM.findall(option["does"]) == [option["stream"]],
                       f"{option['does']!r}, its stream {option['stream']}")
        for name in option["names"] + (option.get("windows_names", []) if program.windows
                                       else []):
            check_option(failures, program, option, name)
    for example in source["arguments"]["examples"]:
        name = example_name("arguments", example)
        if "text" in example:
            result = program.run_without_input(example["arguments"])
            if result is None:
                failures.check(name, False, "read its input or hung")
                continue
            check_output(failures, name, subprocess.CompletedProcess([], *result),
                         program.expected(program_texts.text(example["text"], program.version)))
        else:
            check_output(failures, name, program.run(example["arguments"],
                                                     behaviour.example_input(example)),
                         answered(program, example["answer"],
                                  texts=program.layout(example["arguments"])))
    for entry in source["statuses"]:
        for example in entry["examples"]:
            name = example_name(f"exit status {entry['status']}", example)
            if "message" in example and "arguments" in example:
                check_usage_error(failures, name, program, example, entry["status"])
            elif "message" in example:
                check_message(failures, name, program, example, entry["status"])
            else:
                plain.append((name, behaviour.example_input(example),
                              answered(program, example["answer"]), entry["status"]))
    with concurrent.futures.ThreadPoolExecutor(PLAIN_RUNS_AT_ONCE) as runs:
        results = runs.map(lambda run: program.run([], run[1]), plain)
        for (name, _, expected, status), result in zip(plain, results):
            check_output(failures, name, result, expected, status)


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


def suite_man(args, program, failures):
    source = read(args.man)
    check_unrun_man_commands(failures, source)
    check_document_quotes(failures, program, "man page", man_paragraphs(source, failures))
    examples = source.partition(".SH EXAMPLES")[2].partition("\n.SH ")[0]
    blocks = re.findall(r"^\.EX\n(.*?)^\.EE$", examples, re.MULTILINE | re.DOTALL)
    failures.check("man page: example blocks", len(blocks) >= 2, len(blocks))
    for block in blocks:
        lines = [unescape(line, failures) for line in block.splitlines()]
        run_sessions(failures, program, "man page", lines)


# Versions and dates.

def suite_versions(args, failures):
    changelog = read(os.path.join(args.root, "CHANGELOG.md"))
    releases = RELEASE_HEADING.findall(changelog)
    released = {version for version, _ in releases}
    names = [n for n in markdown_files(args.root) if n != "CHANGELOG.md"]
    names.append(os.path.join("man", "prime-factors.1.in"))
    checked = 0
    for name in names:
        for number, line in enumerate(read(os.path.join(args.root, name)).splitlines()):
            for match in VERSION_LIKE.finditer(line):
                named = re.search(r"([\w-]+)\W*$", line[:match.start()])
                if named and named.group(1).lower() not in OURS:
                    continue  # another program's version: "GCC 12.2.0"
                checked += 1
                failures.check(f"{name}:{number + 1}: {match.group(0)}",
                               match.group(0) in released,
                               "no release of CHANGELOG.md, whose releases are "
                               f"{', '.join(sorted(released))}: {line.strip()[:100]!r}")
    failures.check("version-like strings found", checked > 0, "none in the docs")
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
    parser.add_argument("suite", choices=["readme", "man", "behaviour", "versions",
                                          "quick-start"])
    parser.add_argument("--root", required=True)
    parser.add_argument("--version")
    parser.add_argument("--man", help="the configured man page")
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
        {"readme": suite_readme, "man": suite_man,
         "behaviour": suite_behaviour}[args.suite](args, program, failures)
    return failures.finish()


if __name__ == "__main__":
    sys.exit(main())
