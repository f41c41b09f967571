#!/usr/bin/env python3
"""End-to-end tests of the prime-factors binary.

Usage: dialogue_e2e.py SUITE [--newline lf|crlf] -- PROGRAM [ARGS...]

SUITE is one of: cases (the byte-exact cases of cases.json plus long tokens), bulk (many
numbers checked against GNU factor), pipe (answers arrive one by one through pipes), errors
(output that cannot be written, input that cannot be read), faults (system calls on the
standard streams that fail, made so by the library given with --preload), options (each option
of program_texts.OPTIONS, their one definition, and ignored arguments), nonblocking (standard input or output a non-blocking pipe,
with a slow peer). With --newline crlf every expected newline is CR LF, as the Windows program
writes it.
"""

import argparse
import fcntl
import json
import os
import platform
import random
import re
import resource
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "texts"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing"))
import emulated_run  # noqa: E402  (a run that rides out wine's lost server)
import program_texts  # noqa: E402  (the program's texts, written once for the tests)
from first_difference import report  # noqa: E402  (expected beside got, where they differ)

TIMEOUT = 10  # seconds for one run or one answer, each under a second even under an emulator
LONG_TOKEN = 5_000_000  # bytes of the cases' long tokens, far beyond any input buffer
BANNER = program_texts.BANNER.encode()
PROMPT = program_texts.PROMPT.encode()
CORRECTION = program_texts.CORRECTION.encode()
TOO_LARGE = program_texts.TOO_LARGE.encode()


class Failures:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {name}: {detail}")

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        return 0 if self.failed == 0 and self.passed > 0 else 1


def answers(notations):
    """The bytes of the answers given in program_texts' notation ("360: 2^3 3^2 5")."""
    return program_texts.answers(notations).encode()


class Hang(Exception):
    """A run that did not end within TIMEOUT. The suite stops there: a program that hangs on one
    input most likely hangs on the others too, and would hold the suite TIMEOUT for each."""


def run(program, data):
    try:
        return emulated_run.run(program, input=data, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Hang(f"{' '.join(program)} did not end within {TIMEOUT} s on the input "
                   f"{data[:80]!r}{'...' if len(data) > 80 else ''}") from None


def load_cases():
    """Returns the list of cases of cases.json."""
    with open(os.path.join(HERE, "cases.json"), encoding="utf-8") as f:
        return json.load(f)["cases"]


def check_run(failures, name, program, data, expected, newline):
    expected = expected.replace(b"\n", newline)
    result = run(program, data)
    check_result(failures, name, result.returncode, result.stdout, result.stderr, expected)


def check_result(failures, name, status, stdout, stderr, expected):
    """A run that must exit 0 with nothing on standard error and expected on standard output."""
    problems = []
    if status != 0:
        problems.append(f"exit status {status}, expected 0")
    if stderr:
        problems.append(f"standard error {stderr[:200]!r}, expected nothing")
    if stdout != expected:
        problems.append("standard output " + report(expected, stdout))
    failures.check(name, not problems, "; ".join(problems))


# As Windows tools save text: a byte order mark, then CR LF line ends.
SAVED_ENCODINGS = (("UTF-8 with BOM", "utf-8"), ("UTF-16LE", "utf-16-le"),
                   ("UTF-16BE", "utf-16-be"))


def suite_cases(program, newline, failures):
    for case in load_cases():
        expected = BANNER + answers(case["output"])
        check_run(failures, case["name"], program, case["input"].encode("latin-1"), expected,
                  newline)
        if case["input"].isascii():
            text = "\ufeff" + re.sub(r"(?<!\r)\n", "\r\n", case["input"])
            for label, codec in SAVED_ENCODINGS:
                check_run(failures, f"{case['name']}, as {label}", program, text.encode(codec),
                          expected, newline)
    # A UTF-16 code unit above 127 is a character like any other that is no digit.
    check_run(failures, "UTF-16 with characters beyond ASCII", program,
              "\ufeff12 \u0416 7\u00e9 \U0001f600 5\r\n".encode("utf-16-le"),
              BANNER + answers(["12: 2^2 3", "correction", "7: 7", "correction", "5: 5"]),
              newline)
    # On Windows a Ctrl-Z ends the input, as in any text-mode program, also when more input
    # comes in a later read; elsewhere it is a word, or the character read with a number.
    windows = newline == b"\r\n"
    for label, before, rest, answered, after in (
            ("bytes", b"5\n\x1a", b"\n7\n", ["5: 5"], ["correction", "7: 7"]),
            ("UTF-16LE", "\ufeff5\n\x1a".encode("utf-16-le"), "\n7\n".encode("utf-16-le"),
             ["5: 5"], ["correction", "7: 7"]),
            ("bytes, right after a number", b"6\x1a", b"7\n0\n", ["6: 2 3"], ["7: 7"])):
        expected = BANNER + answers(answered + ([] if windows else after))
        check_run(failures, f"Ctrl-Z in {label}", program, before + rest, expected, newline)
        check_two_reads(failures, f"Ctrl-Z in {label}, the rest in a later read", program,
                        before, BANNER + answers(answered), rest, expected, newline)
    # Tokens far longer than any input buffer: they are consumed without being stored.
    size = f"{LONG_TOKEN // 1_000_000} MB"
    long_cases = [
        (f"a {size} number", b"7" + b"0" * LONG_TOKEN + b"\n6\n", ["too_large", "6: 2 3"]),
        (f"a {size} number of leading zeros", b"0" * LONG_TOKEN + b"13\n0\n", ["13: 13"]),
        (f"a {size} word", b"x" * LONG_TOKEN + b" 6", ["correction", "6: 2 3"]),
        (f"a {size} negative number", b"-" + b"9" * LONG_TOKEN, ["correction"]),
    ]
    for name, data, output in long_cases:
        check_run(failures, name, program, data, BANNER + answers(output), newline)


def check_two_reads(failures, name, program, first, answered, rest, expected, newline):
    """Feeds first, and rest once the program has answered first with answered (the answers
    it writes before it reads again), or at the time-out; then the output must be expected."""
    answered = answered.replace(b"\n", newline)
    expected = expected.replace(b"\n", newline)
    process = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        process.stdin.write(first)
        process.stdin.flush()
        got = read_expected(process, answered, time.monotonic() + TIMEOUT)
        try:
            process.stdin.write(rest)
            process.stdin.close()
        except BrokenPipeError:
            pass  # it ended before: the output says whether it should have
        got += read_to_end(process, time.monotonic() + TIMEOUT)
        status = process.wait(TIMEOUT)
        check_result(failures, name, status, got, process.stderr.read(), expected)
    except subprocess.TimeoutExpired:
        raise Hang(f"{' '.join(program)} did not end within {TIMEOUT} s after {name}") from None
    finally:
        process.kill()
        process.wait()
        process.stdout.close()
        process.stderr.close()


def parse_answers(stdout, newline):
    """Yields (n, factors) for every answer, factors as the sorted list of prime factors."""
    for line in stdout.replace(newline, b"\n").decode("ascii").splitlines(keepends=True):
        if (answer := program_texts.read_answer(line)) is not None:
            yield answer


def suite_bulk(program, newline, failures):
    factor = shutil.which("factor")
    if factor is None:
        failures.check("bulk", False, "GNU factor is needed as the reference")
        return
    rng = random.Random(20261218)
    numbers = ([rng.randint(2, 2**31 - 1) for _ in range(30000)]
               + [rng.randint(2, 1000) for _ in range(30000)]
               + list(range(2**31 - 2000, 2**31)))
    # Mixed separators move the numbers across every read boundary of the program.
    data = "".join(f"{n}{rng.choice([' ', chr(10), chr(9), chr(13) + chr(10)])}"
                   for n in numbers).encode()
    ours = run(program, data)
    failures.check("bulk exit", ours.returncode == 0, f"exit status {ours.returncode}, expected 0")
    reference = subprocess.run([factor], input="\n".join(map(str, numbers)).encode(),
                               capture_output=True, timeout=TIMEOUT, check=True)
    expected = []
    for line in reference.stdout.decode().splitlines():
        n, rest = line.split(":")
        expected.append((int(n), [int(p) for p in rest.split()]))
    got = list(parse_answers(ours.stdout, newline))
    # The bytes the program must write for GNU factor's answers, to show the first difference.
    written = BANNER + answers([f"{n}: " + " ".join(f"{p}^{factors.count(p)}"
                                                     for p in sorted(set(factors)))
                                for n, factors in expected])
    failures.check("bulk answers", got == expected,
                   f"{len(got)} answers read, {len(expected)} expected; standard output "
                   + report(written.replace(b"\n", newline), ours.stdout))


# The number of the read system call on this machine, as /proc/PID/syscall gives it.
READ_SYSCALL = {"x86_64": "0", "aarch64": "63"}.get(platform.machine())


def waits_for_input(process):
    """Whether the program is blocked reading its standard input, all of it read: then it has
    written all it writes before more comes. A thread of it is, as under qemu; where /proc
    does not tell (under wine the read is on another descriptor), False."""
    pending = fcntl.ioctl(process.stdin.fileno(), termios.FIONREAD, struct.pack("i", 0))
    if READ_SYSCALL is None or struct.unpack("i", pending)[0] != 0:
        return False
    try:
        for task in os.listdir(f"/proc/{process.pid}/task"):
            with open(f"/proc/{process.pid}/task/{task}/syscall", encoding="ascii") as f:
                if f.read().split()[:2] == [READ_SYSCALL, "0x0"]:
                    return True
    except OSError:
        pass
    return False


def read_expected(process, expected, deadline):
    """Reads the program's output while it is the start of expected: returns as soon as it
    is all of expected or differs from it, or once the program waits for input with no more
    written. Only where that cannot be told does it wait up to the deadline for the rest."""
    data = b""
    fd = process.stdout.fileno()
    waiting = 0  # the looks in a row, a quiet moment apart, that saw the program wait
    while len(data) < len(expected) and expected.startswith(data):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            break
        if not select.select([fd], [], [], min(remaining, 0.05))[0]:
            # Seen twice, so that a read just returning with the input is not taken for one
            # that waits; all it wrote before it waited has been read by then.
            waiting = waiting + 1 if waits_for_input(process) else 0
            if waiting == 2:
                break
            continue
        chunk = os.read(fd, len(expected) - len(data))
        if not chunk:
            break
        data += chunk
    return data


def read_to_end(process, deadline):
    """Reads the program's output up to its end, or up to the deadline if it does not end."""
    data = b""
    fd = process.stdout.fileno()
    while (remaining := deadline - time.monotonic()) > 0 and select.select([fd], [], [],
                                                                           remaining)[0]:
        if not (chunk := os.read(fd, 65536)):
            break
        data += chunk
    return data


def suite_pipe(program, newline, failures):
    exchanges = [
        (b"360\n", answers(["360: 2^3 3^2 5"])),
        (b"7\n", answers(["7: 7"])),
        (b"1\n", CORRECTION),
        (b"abc\n", CORRECTION),
        (b"2147483648\n", TOO_LARGE),
        (b"2147483647\n", answers(["2147483647: 2147483647"])),
    ]
    process = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    try:
        # Each answer must arrive while the program waits for the next number.
        for sent, expected in [(None, BANNER)] + exchanges:
            name = f"pipe answer to {sent!r}" if sent else "pipe banner"
            expected = expected.replace(b"\n", newline)
            if sent:
                process.stdin.write(sent)
                process.stdin.flush()
            got = read_expected(process, expected, time.monotonic() + TIMEOUT)
            failures.check(name, got == expected, report(expected, got))
            if got != expected:
                return  # the rest would be read out of step
        process.stdin.write(b"0\n")
        process.stdin.close()
        rest = read_to_end(process, time.monotonic() + TIMEOUT)
        failures.check("pipe end", rest == b"", f"after 0: {rest!r}, expected nothing")
        failures.check("pipe exit", process.wait(TIMEOUT) == 0,
                       f"exit status {process.returncode}, expected 0")
    finally:
        process.kill()
        process.wait()


def suite_errors(program, newline, failures):
    # A full disk, for the dialogue and with each option.
    if os.path.exists("/dev/full"):
        for arguments in [[]] + [given(o, o["names"][0]) for o in program_texts.OPTIONS]:
            name = f"full disk {' '.join(arguments) or 'dialogue'}"
            with open("/dev/full", "wb") as full:
                result = run_unpiped(program + arguments, input=b"360\n0\n", stdout=full)
            diagnostic = result.stderr.decode(errors="replace")
            failures.check(f"{name} exit", result.returncode == 1,
                           f"exit status {result.returncode}, expected 1")
            failures.check(f"{name} diagnostic",
                           diagnostic.startswith(WRITE_ERROR_START)
                           and diagnostic.count("\n") == 1 and "space" in diagnostic.lower(),
                           f"{diagnostic!r}, expected the text write_error "
                           f"{WRITE_ERROR_TEXT!r}, its reason of no space left")
    # Standard output closed before the program starts.
    result = run_unpiped(program, input=b"6\n", stdout=None, preexec_fn=lambda: os.close(1))
    diagnostic = result.stderr.decode(errors="replace")
    failures.check("closed output exit", result.returncode == 1,
                   f"exit status {result.returncode}, expected 1")
    failures.check("closed output diagnostic",
                   diagnostic.startswith(WRITE_ERROR_START) and diagnostic.count("\n") == 1,
                   f"{diagnostic!r}, expected the text write_error {WRITE_ERROR_TEXT!r}")
    # Once a write has failed nothing more is read: the run ends at once whatever the input
    # holds or withholds, here bytes that never end a token, endless white space, a pipe held
    # open and silent (also after numbers whose answers, with -q, are the first write) and an
    # idle terminal; on one thread and on several. A program that read on would end by the
    # time-out, if ever.
    with open(os.devnull, "wb") as null:
        spaces = subprocess.Popen(["yes", " "], stdout=subprocess.PIPE, stderr=null)
    silent, silent_writer = os.pipe()
    terminal, idle = os.openpty()
    # Numbers in a pipe of each run's own, its writer kept open: a few, in one short read; and
    # many, ahead of the program, which -j 4 answers on its threads.
    few = b"360\n7\n" * 100
    many = bulk_input("numbers", 60_000)
    try:
        for name, source, arguments in (
                ("/dev/zero", "/dev/zero", []), ("endless blanks", spaces.stdout, []),
                ("silent pipe", silent, []), ("a few numbers, then a silent pipe", few, ["-q"]),
                ("many numbers, then a silent pipe", many, ["-q"]),
                ("idle terminal", idle, [])):
            if source == "/dev/zero" and not os.path.exists(source):
                continue
            for target in ("full", "closed"):
                if target == "full" and not os.path.exists("/dev/full"):
                    continue
                for threads in ("1", "4"):
                    numbers = os.pipe() if isinstance(source, bytes) else None
                    if numbers:
                        feeder = threading.Thread(target=feed_and_hold, args=(numbers[1], source))
                        feeder.start()
                    try:
                        check_dead_output(failures, f"{name} to a {target} output, -j {threads}",
                                          program + arguments + ["-j", threads],
                                          numbers[0] if numbers else source, target)
                    finally:
                        if numbers:
                            os.close(numbers[0])  # a feeder the program left waits no more
                            feeder.join()
                            os.close(numbers[1])
    finally:
        spaces.kill()
        spaces.wait()
        for descriptor in (silent, silent_writer, terminal, idle):
            os.close(descriptor)
    check_input_is_output(failures, program, newline)
    # Input that cannot be read is a failure, not the end of the input.
    banner = BANNER.replace(b"\n", newline)
    unreadable = os.open(HERE, os.O_RDONLY)
    try:
        result = run_unpiped(program, stdin=unreadable)
    finally:
        os.close(unreadable)
    # Wine reports a directory as an invalid argument.
    check_read_error(failures, "directory as input", result, banner,
                     "Is a directory" if newline == b"\n" else "")
    result = run_unpiped(program, stdin=subprocess.DEVNULL, preexec_fn=lambda: os.close(0))
    check_read_error(failures, "closed input", result, banner, "")
    # A read that fails after some bytes were read, made without the fault library, so also for
    # the Windows program: a socket whose peer closed with a byte it had not read, which resets
    # the connection once the bytes sent before it are read. A token cut short by the failure
    # is not answered (the 36, which may have gone on), the tokens before it are.
    for data, notations in ((b"360\n7 36", ["360: 2^3 3^2 5", "7: 7"]), (b"-", [])):
        reader, peer = socket.socketpair()
        try:
            peer.sendall(data)
            reader.sendall(b"x")
            peer.close()
            result = run_unpiped(program, stdin=reader)
        finally:
            reader.close()
            peer.close()
        # Wine reports the reset as an invalid argument.
        check_read_error(failures, f"reset connection as input {data!r}", result,
                         (BANNER + answers(notations)).replace(b"\n", newline),
                         "Connection reset by peer" if newline == b"\n" else "")


def feed_and_hold(descriptor, data):
    """Writes data to a pipe, leaving it open: a program that reads on then waits."""
    try:
        with os.fdopen(os.dup(descriptor), "wb") as pipe:
            pipe.write(data)
    except BrokenPipeError:
        pass  # the program stopped reading, and the pipe's read end is closed


def run_unpiped(command, **options):
    """A run that captures standard error, and standard output unless options give it, with a
    time-out, as every run of the suites does (emulated_run.py: not through pipes, which wine's
    helpers may hold open)."""
    return emulated_run.run(command, timeout=TIMEOUT, **options)


def check_dead_output(failures, name, program, source, target):
    """The program with source (a path or a descriptor) as input and its output /dev/full
    ("full") or closed: its first write, the banner's or with -q the first answers', fails and
    ends the run with the write error."""
    input_file = open(source, "rb") if isinstance(source, str) else None
    try:
        with open("/dev/full" if target == "full" else os.devnull, "wb") as output:
            result = run_unpiped(
                program, stdin=input_file or source, stdout=output,
                preexec_fn=(lambda: os.close(1)) if target == "closed" else None)
    except subprocess.TimeoutExpired:
        failures.check(f"{name} ends", False, f"still running after {TIMEOUT} s: it reads on")
        return
    finally:
        if input_file:
            input_file.close()
    diagnostic = result.stderr.decode(errors="replace")
    failures.check(f"{name} exit", result.returncode == 1,
                   f"exit status {result.returncode}, expected 1")
    failures.check(f"{name} diagnostic",
                   diagnostic.startswith(WRITE_ERROR_START) and diagnostic.count("\n") == 1,
                   f"{diagnostic!r}, expected the text write_error {WRITE_ERROR_TEXT!r}")


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 26, 1 << 26))


def check_input_is_output(failures, program, newline):
    """One regular file as both input and output, as `prime-factors <f >>f` makes it: the
    program refuses it before anything is written, since it would read its own answers back
    without end, while the input has bytes left to read; also at the input's end, where the
    banner would be the first of them, but with --quiet, where the run is as on empty input.
    The file holds 360 before each run; the shell's > empties it first."""
    refusal = program_texts.text("input_is_output").encode().replace(b"\n", newline)
    cases = (  # arguments, how the output is opened, the input read to its end, refused
        ([], "ab", False, True),
        (["-q"], "ab", False, True),
        ([], "wb", False, True),
        ([], "ab", True, True),
        (["-q"], "wb", False, False),
        (["-q"], "ab", True, False),
    )
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "numbers")
        for arguments, mode, at_end, refused in cases:
            name = (f"input is output {' '.join(arguments) or 'dialogue'}, "
                    f"{'>>' if mode == 'ab' else '>'}{', read to its end' if at_end else ''}")
            with open(path, "wb") as numbers:
                numbers.write(b"360\n")
            # A program that read its own answers would fill the disk: the file size limit
            # ends it by SIGXFSZ instead.
            with open(path, "rb") as source, open(path, mode) as output:
                if at_end:
                    source.seek(0, os.SEEK_END)
                try:
                    result = run_unpiped(program + arguments, stdin=source, stdout=output,
                                         preexec_fn=limit_file_size)
                except subprocess.TimeoutExpired:
                    failures.check(name, False, f"still running after {TIMEOUT} s")
                    continue
            with open(path, "rb") as numbers:
                left = numbers.read()
            kept = b"360\n" if mode == "ab" else b""  # nothing written either way
            expected = (1, refusal, kept) if refused else (0, b"", kept)
            failures.check(name, (result.returncode, result.stderr, left) == expected,
                           f"status {result.returncode}, {result.stderr!r} on standard error, "
                           f"the file {left[:200]!r}; expected {expected!r}")


def check_read_error(failures, name, result, banner, reason):
    diagnostic = result.stderr.decode(errors="replace")
    failures.check(f"{name} exit", result.returncode == 1,
                   f"exit status {result.returncode}, expected 1")
    failures.check(f"{name} diagnostic",
                   diagnostic.startswith(READ_ERROR_START)
                   and diagnostic.endswith(reason + "\n") and diagnostic.count("\n") == 1,
                   f"{diagnostic!r}, expected the text read_error "
                   f"{program_texts.templates()['read_error']!r}"
                   + (f" with the reason {reason!r}" if reason else ""))
    failures.check(f"{name} output", result.stdout == banner, report(banner, result.stdout))


READ_ERROR = program_texts.text("read_error", "Input/output error").encode()
WRITE_ERROR = program_texts.text("write_error", "Input/output error").encode()
READ_ERROR_START = program_texts.text("read_error", "").removesuffix("\n")
WRITE_ERROR_START = program_texts.text("write_error", "").removesuffix("\n")
WRITE_ERROR_TEXT = program_texts.templates()["write_error"]
# A fault that the program retries without end, such as a failed poll taken for EINTR, must fail
# its case in seconds, not hang the suite.
FAULT_TIMEOUT = 3


def suite_faults(program, newline, failures, preload):
    """System calls on the standard streams that fail as the preloaded library makes them:
    the program rides out each fault it must (the same bytes as a clean run, exit 0) and
    reports the others after writing every answer before them."""
    cases = load_cases()
    example = cases[0]["input"].encode()
    unended = example.removesuffix(b"0\n")  # read up to its end: no 0 stops the run before
    whole = BANNER + answers(cases[0]["output"])
    before_1 = BANNER + answers(cases[0]["output"][:2])  # the answers to 360 and 7
    answered_360 = BANNER + answers(cases[0]["output"][:1])
    answered_7 = BANNER + answers(cases[0]["output"][1:2])
    many = b"1024 7 " * 2000 + b"0\n"
    many_answers = BANNER + answers(["1024: 2^10", "7: 7"] * 2000)
    version = program_texts.text("version", project_version()).encode()
    usage = program_texts.USAGE.encode()
    table = [  # fault, arguments, input, output, exit status, diagnostic
        ("none", [], example, whole, 0, b""),
        ("read-eintr", [], unended, whole, 0, b""),
        ("read-eagain", [], unended, whole, 0, b""),
        ("read-eio:6", [], example, before_1, 1, READ_ERROR),
        # A token that the failed read cut short is not answered: it may have gone on.
        ("read-eio:2", [], b"360\n0\n", BANNER, 1, READ_ERROR),
        ("read-eio:5", [], b"360 71\n0\n", answered_360, 1, READ_ERROR),
        ("read-eio:3", [], b"7 -5\n0\n", answered_7, 1, READ_ERROR),
        ("read-eio:4", [], b"7 abc\n0\n", answered_7, 1, READ_ERROR),
        ("read-eio:3", [], b"360\r\n0\r\n", BANNER, 1, READ_ERROR),
        ("read-eio:4", [], b"360\r\n0\r\n", answered_360, 1, READ_ERROR),
        ("read-eio:2", [], b"\xef\xbb\xbf7\n0\n", BANNER, 1, READ_ERROR),
        ("read-eio:4", [], b"\xef\xbb\xbf7\n0\n", BANNER, 1, READ_ERROR),
        ("read-eio:1", [], b"0\n", BANNER, 1, READ_ERROR),  # a 0 cut short ends nothing
        ("write-eintr", [], example, whole, 0, b""),
        ("write-eagain", [], example, whole, 0, b""),
        ("write-short:1", [], example, whole, 0, b""),
        ("write-short:7", [], many, many_answers, 0, b""),
        ("write-zero", [], example, b"", 1, WRITE_ERROR),
        # A write of 0 bytes after one that failed: errno still tells of that failure.
        ("write-eagain,write-zero", [], example, b"", 1, WRITE_ERROR),
        ("write-eintr,write-zero", [], example, b"", 1, WRITE_ERROR),
        # The wait for a non-blocking stream: its poll interrupted, or failing.
        ("read-eagain,poll-eintr", [], unended, whole, 0, b""),
        ("read-eagain,poll-einval", [], example, BANNER, 1,
         program_texts.text("read_error", "Invalid argument").encode()),
        ("write-eagain,poll-eintr", [], example, whole, 0, b""),
        ("write-eagain,poll-einval", [], example, b"", 1,
         program_texts.text("write_error", "Invalid argument").encode()),
        ("close-eio", [], example, whole, 1, WRITE_ERROR),
        ("close-eio", ["--version"], b"", version, 1, WRITE_ERROR),
        ("close-eio", ["--help"], b"", usage, 1, WRITE_ERROR),
    ]
    for fault, arguments, data, output, status, diagnostic in table:
        name = " ".join([fault] + arguments + ([repr(data)] if len(data) < 16 else []))
        environment = dict(os.environ, LD_PRELOAD=preload, PRIME_FACTORS_FAULT=fault)
        try:
            result = subprocess.run(program + arguments, input=data, capture_output=True,
                                    env=environment, timeout=FAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            failures.check(name, False, f"no end within {FAULT_TIMEOUT} s")
            continue
        problems = []
        if result.returncode != status:
            problems.append(f"exit status {result.returncode}, expected {status}")
        if result.stderr != diagnostic:
            problems.append("standard error " + report(diagnostic, result.stderr))
        if result.stdout != output.replace(b"\n", newline):
            problems.append("standard output " + report(output.replace(b"\n", newline),
                                                        result.stdout))
        failures.check(name, not problems, "; ".join(problems))


def project_version():
    with open(os.path.join(HERE, "..", "..", "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(prime-factors VERSION ([0-9.]+)", f.read()).group(1)


def wait_unless_reading(process, timeout):
    """The program's exit status, or None if it waits for input instead of ending (or, where
    that cannot be told, has not ended within timeout)."""
    deadline = time.monotonic() + timeout
    waiting = 0
    while (remaining := deadline - time.monotonic()) > 0:
        try:
            return process.wait(timeout=min(remaining, 0.05))
        except subprocess.TimeoutExpired:
            waiting = waiting + 1 if waits_for_input(process) else 0
            if waiting == 2:
                return None
    return None


def run_without_input(program, arguments):
    """Runs the program with an input that never ends; returns the status, the output and the
    diagnostics, or None if it reads that input."""
    process = subprocess.Popen(program + arguments, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        # The texts fit in the pipes, so the program can end before they are read.
        status = wait_unless_reading(process, TIMEOUT)
        if status is None:
            return None
        return status, process.stdout.read(), process.stderr.read()
    finally:
        process.kill()
        process.wait()
        for stream in (process.stdin, process.stdout, process.stderr):
            stream.close()


def given(option, name):
    """The arguments that give an option by name: with a value in its range where it takes one."""
    return [name, str(option["least"] + 1)] if option["kind"] == "value" else [name]


def value_forms(option, value):
    """Each way the arguments give an option its value: -j 4, -j4, --threads 4, --threads=4."""
    forms = []
    for name in option["names"]:
        joined = f"{name}={value}" if name.startswith("--") else f"{name}{value}"
        forms += [[name, value], [joined]]
    return forms


def check_usage_error(failures, program, arguments, expected, newline):
    """A usage error: the one line on standard error, nothing written, no input read, exit 2."""
    expected = expected.replace(b"\n", newline)  # the Windows program's standard error too
    result = run_without_input(program, arguments)
    name = f"usage error {' '.join(arguments)}"
    if result is None:
        failures.check(name, False, "read its input or hung")
        return
    status, stdout, stderr = result
    failures.check(name, status == 2 and stdout == b"" and stderr == expected,
                   f"exit status {status}, expected 2; standard output {stdout[:100]!r}; "
                   "standard error " + report(expected, stderr))


def option_names(option, windows):
    """Every name the program takes for an option of program_texts.OPTIONS."""
    return option["names"] + (option.get("windows_names", []) if windows else [])


def suite_options(program, newline, failures):
    """Each option of its one definition, by each of its names: one that writes a text, that
    text on its stream with its status, no input read; one that changes how the answers are
    written, every case of cases.json in its layout, and in that of all of them together. Any
    other argument leaves the dialogue as it is."""
    windows = newline == b"\r\n"
    # Each option that changes how the answers are written by each of its names, and all of
    # them together, which combine.
    together = [option["names"][0] for option in program_texts.answer_options()]
    runs = [[name] for option in program_texts.answer_options()
            for name in option_names(option, windows)] + ([together] if len(together) > 1 else [])
    for arguments in runs:
        texts = program_texts.layout(arguments, windows)
        for case in load_cases():
            check_run(failures, f"{' '.join(arguments)} {case['name']}", program + arguments,
                      case["input"].encode("latin-1"),
                      program_texts.dialogue(case["output"], texts).encode(), newline)
    for option in program_texts.OPTIONS:
        if option["kind"] == "value":
            # Any value in its range leaves the dialogue as it is; one out of it, or none, is a
            # usage error.
            for arguments in value_forms(option, "1") + value_forms(option, str(option["most"])):
                for case in load_cases():
                    check_run(failures, f"{' '.join(arguments)} {case['name']}",
                              program + arguments, case["input"].encode("latin-1"),
                              program_texts.dialogue(case["output"]).encode(), newline)
            for name in option["names"]:
                for value in ("0", str(option["most"] + 1), "x", ""):
                    text = program_texts.text("value_error", name, value, option["least"],
                                              option["most"])
                    check_usage_error(failures, program, [f"{name}={value}"
                                                          if name.startswith("--") else
                                                          f"{name}{value}"] if value else
                                      [name, value], text.encode(), newline)
                check_usage_error(failures, program, [name],
                                  program_texts.text("missing_value", name, option["least"],
                                                     option["most"]).encode(), newline)
            continue
        if option["kind"] != "text":
            continue
        for name in option_names(option, windows):
            result = run_without_input(program, [name])
            if result is None:
                failures.check(name, False, "read its input or hung")
                continue
            status, stdout, stderr = result
            expected = program_texts.text(option["text"], project_version()).encode()
            written, other = (stdout, stderr) if option["stream"] == "output" else (stderr, stdout)
            failures.check(f"{name} exit", status == option["status"] and other == b"",
                           f"exit status {status}, on the other stream {other[:200]!r}; "
                           f"expected {option['status']} and nothing")
            failures.check(f"{name} text", written == expected.replace(b"\n", newline),
                           report(expected.replace(b"\n", newline), written))
    # Any other argument leaves the dialogue as it is; /? is one outside Windows.
    example = load_cases()[0]
    ignored = [["numbers.txt"], ["-x", "--helpx", "-"], ["0"]] + ([] if windows else [["/?"]])
    for arguments in ignored:
        check_run(failures, f"ignored arguments {arguments}", program + arguments,
                  example["input"].encode("latin-1"), BANNER + answers(example["output"]),
                  newline)


def cpu_seconds(pid):
    """The CPU time a running process has used so far, or None where /proc does not tell."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


STALL = 1.0  # seconds the slow peer stops; a program that waits uses no CPU meanwhile


def wait_until_settled(pid, limit=10.0):
    """Waits until a process has used no CPU for a while, or for limit seconds: its start-up, or
    the work the peer gave it before the stall, is not the stall's. A program that spins while
    it waits never settles, and the stall's measure that follows fails it."""
    deadline = time.monotonic() + limit
    last = cpu_seconds(pid)
    while last is not None and time.monotonic() < deadline:
        time.sleep(0.05)
        now = cpu_seconds(pid)
        if now == last:
            return
        last = now


def check_idle_while_stalled(failures, name, pid):
    wait_until_settled(pid)
    before = cpu_seconds(pid)
    time.sleep(STALL)
    after = cpu_seconds(pid)
    if before is not None and after is not None:
        failures.check(f"{name}: no CPU while the peer stalls", after - before < STALL / 4,
                       f"{after - before:.2f} s of CPU in a {STALL} s stall, expected under "
                       f"{STALL / 4} s")


def nonblocking_input():
    rng = random.Random(20261219)
    numbers = ([rng.randint(2, 2**31 - 1) for _ in range(75000)]
               + [rng.randint(2, 1000) for _ in range(75000)])
    rng.shuffle(numbers)
    return "".join(f"{n}\n" for n in numbers).encode() + b"0\n"


def suite_nonblocking(program, newline, failures):
    """O_NONBLOCK belongs to the open file description, so another process sharing a pipe can
    set it under the program: the program must wait for the stream, not fail."""
    data = nonblocking_input()
    expected = run(program, data)
    failures.check("blocking run", expected.returncode == 0 and len(expected.stdout) > 2**20,
                   f"exit status {expected.returncode}, {len(expected.stdout)} bytes; expected 0, "
                   "over 1 MiB")
    with tempfile.TemporaryFile() as source:
        source.write(data)
        source.seek(0)
        # Standard output a non-blocking pipe, read in small pieces with pauses.
        reader, writer = os.pipe()
        os.set_blocking(writer, False)
        process = subprocess.Popen(program, stdin=source, stdout=writer, stderr=subprocess.PIPE)
        os.close(writer)
        got = bytearray()
        with os.fdopen(reader, "rb", buffering=0) as pipe:
            got += pipe.read(4096)
            check_idle_while_stalled(failures, "slow reader", process.pid)
            reads = 0
            while chunk := pipe.read(4096):
                got += chunk
                reads += 1
                if reads % 16 == 0:
                    time.sleep(0.002)
        stderr = process.stderr.read()
        status = process.wait(TIMEOUT)
        check_result(failures, "slow reader of a non-blocking output", status, bytes(got), stderr,
                     expected.stdout)
    # Standard input a non-blocking pipe, written in small pieces with pauses.
    with tempfile.TemporaryFile() as answers:
        reader, writer = os.pipe()
        os.set_blocking(reader, False)
        process = subprocess.Popen(program, stdin=reader, stdout=answers, stderr=subprocess.PIPE)
        os.close(reader)
        try:
            with os.fdopen(writer, "wb", buffering=0) as pipe:
                for start in range(0, len(data), 1000):
                    pipe.write(data[start:start + 1000])
                    if start == 100_000:
                        check_idle_while_stalled(failures, "slow writer", process.pid)
                    elif start % 50_000 == 0:
                        time.sleep(0.01)
        except BrokenPipeError:
            pass  # the program stopped reading: the check below says why
        stderr = process.stderr.read()
        status = process.wait(TIMEOUT)
        answers.seek(0)
        got = answers.read()
        check_result(failures, "slow writer of a non-blocking input", status, got, stderr,
                     expected.stdout)


# The threads: input ahead of the program, from a file and through a pipe, answered on several
# threads byte for byte as on one, and the same outcomes of 0, failed writes and reads.

THREADS = (2, 4, 8)
READ_BYTES = 32768 - 10  # what the program's reads ask for: BUFFER_BYTES less READ_SLACK
THREAD_MEMORY_KIB = 1024  # what each thread may add to the peak of one thread's run


def bulk_input(kind, count):
    """count tokens of input ahead: random 31-bit numbers, or tokens of every kind."""
    rng = random.Random(f"{kind} {count}")
    if kind == "numbers":
        return b"".join(b"%d%s" % (rng.randint(2, 2**31 - 1), b"\r\n" if i % 5 == 0 else b"\n")
                        for i in range(count))
    tokens = [b"360", b"7", b"2147483648", b"-12", b"abc", b"12abc", b"3.5", b"1", b"+", b"\x80",
              b"0000000000000013", b"99999999999999999999", b"\t", b"\r\n"]
    return b" ".join(rng.choice(tokens) for _ in range(count))


def run_with(program, arguments, data, stdout=None, through_pipe=False, stdin=None):
    """A run on data from a file, or written through a pipe, or on stdin where given, its
    output captured in files (as emulated_run does, for wine) unless stdout is given; (status,
    stdout, stderr)."""
    command = program + arguments
    try:
        options = {"stdin": stdin} if stdin is not None else {"input": data}
        if stdout is not None:
            options["stdout"] = stdout
        result = emulated_run.run(command, timeout=TIMEOUT, input_through_pipe=through_pipe,
                                  **options)
        return result.returncode, result.stdout, result.stderr
    except subprocess.TimeoutExpired:
        raise Hang(f"{' '.join(command)} did not end within {TIMEOUT} s") from None


def reader_gone(program, arguments, data, ignored):
    """A run whose reader reads some of its output, then closes the pipe: (status, stderr), with
    SIGPIPE ignored or as by default."""
    process = subprocess.Popen(
        program + arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, restore_signals=not ignored,
        preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None)

    def feed():
        try:
            process.stdin.write(data)
            process.stdin.close()
        except BrokenPipeError:
            pass  # the program ended

    writer = threading.Thread(target=feed)
    writer.start()
    process.stdout.read(100_000)
    process.stdout.close()
    try:
        status = process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = "no end"
    writer.join()
    stderr = process.stderr.read()
    process.stderr.close()
    return status, stderr


def peak_kib(program, arguments, source):
    """The most memory a run held so far, in KiB (VmHWM), once it has read all of source, fed
    through a pipe in pieces, and waits for more; then its input ends. Read from /proc: a
    child's own peak (ru_maxrss) would start at the memory of this process."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(program + arguments, stdin=subprocess.PIPE, stdout=null,
                                   stderr=subprocess.DEVNULL)
    try:
        source.seek(0)
        while piece := source.read(1 << 20):
            process.stdin.write(piece)
        process.stdin.flush()
        deadline = time.monotonic() + TIMEOUT
        while not waits_for_input(process) and time.monotonic() < deadline:
            time.sleep(0.01)
        with open(f"/proc/{process.pid}/status", encoding="ascii") as status:
            peak = int(re.search(r"^VmHWM:\s+(\d+) kB", status.read(), re.M).group(1))
        process.stdin.close()
        return peak, process.wait(TIMEOUT)
    finally:
        process.kill()
        process.wait()


def suite_threads(program, newline, failures, sanitized=False):
    """Input ahead of the program answered on several threads as on one, from a file and
    through a pipe; on Linux also failed writes and reads, and, unless a sanitizer's run-time
    (sanitized) or an emulator holds memory of its own, the peak memory against one thread's."""
    linux = newline == b"\n"
    inputs = [("numbers", bulk_input("numbers", 120_000)), ("tokens", bulk_input("tokens", 200_000))]
    inputs.append(("UTF-16LE", b"\xff\xfe" + inputs[1][1].decode("latin-1").encode("utf-16-le")))
    inputs.append(("0 in the middle", inputs[0][1][:700_000] + b"\n0\n" + inputs[0][1]))
    for name, data in inputs:
        for quiet in ([], ["-q"]):
            one = run_with(program, ["-j", "1"] + quiet, data)
            failures.check(f"{name} {quiet} -j 1 exit", one[0] == 0 and one[2] == b"",
                           f"exit status {one[0]}, standard error {one[2][:200]!r}")
            for threads in THREADS:
                for through_pipe in (False, True):
                    got = run_with(program, ["-j", str(threads)] + quiet, data,
                                   through_pipe=through_pipe)
                    where = "through a pipe" if through_pipe else "from a file"
                    failures.check(f"{name} {quiet} -j {threads} {where}", got == one,
                                   f"exit status {got[0]}, standard error {got[2][:200]!r}; "
                                   + report(one[1], got[1]))
    numbers = inputs[0][1]
    if not linux:
        return
    # A peer that sends the bytes of exactly one read, then waits for their answers: each read
    # fills what it asks for, and yet every answer comes before the read that would wait. The
    # threads take the input over at the word amid the numbers, the first token after a full
    # read that the reader for tokens within the buffer declines.
    block = numbers[:1000] + b" abc " + numbers[1000:READ_BYTES - 5]
    block = block[:block.rfind(b"\n") + 1].ljust(READ_BYTES)
    expected = run_with(program, ["-j", "1", "-q"], block)[1]
    for threads in THREADS:
        # The block is in the pipe before the program starts, so that its first read gets it all.
        reader, writer = os.pipe()
        os.write(writer, block)
        process = subprocess.Popen(program + ["-j", str(threads), "-q"], stdin=reader,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.close(reader)
        try:
            process.stdin = os.fdopen(writer, "wb")
            got = read_expected(process, expected, time.monotonic() + TIMEOUT)
            failures.check(f"answers of one full read before the next, -j {threads}",
                           got == expected, report(expected, got))
        finally:
            process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout):
                stream.close()
    # A failed write stops every thread, with the message and status of one thread.
    for threads in (1,) + THREADS:
        arguments = ["-j", str(threads)]
        with open("/dev/full", "wb") as full:
            status, _, stderr = run_with(program, arguments, numbers, stdout=full)
        failures.check(f"full disk -j {threads}", status == 1 and stderr ==
                       program_texts.text("write_error", "No space left on device").encode(),
                       f"exit status {status}, standard error {stderr!r}")
        # A reader that goes away: SIGPIPE ends the program; ignored, the write fails with EPIPE.
        for ignored in (False, True):
            got = reader_gone(program, arguments, numbers, ignored)
            expected = ((1, program_texts.text("write_error", "Broken pipe").encode()) if ignored
                        else (-signal.SIGPIPE, b""))
            failures.check(f"reader gone, SIGPIPE {'ignored' if ignored else 'default'}, "
                           f"-j {threads}", got == expected,
                           f"exit status, standard error {got}, expected {expected}")
    # A read that fails after much input: the tokens that ended before it, as one thread.
    # The peer closes with a byte it has not read, which resets the connection once the bytes
    # it sent are read; the 36 at their end is cut short by the failure.
    one_thread = None
    for threads in (1,) + THREADS:
        reader, peer = socket.socketpair()

        def send(peer=peer):
            try:
                peer.sendall(numbers + b"36")
            except OSError:
                pass  # the program ended before it read them all: its status tells
            finally:
                peer.close()

        try:
            reader.sendall(b"x")
            sender = threading.Thread(target=send)
            sender.start()
            got = run_with(program, ["-j", str(threads), "-q"], b"", stdin=reader)
            # Where the program ended early, the sender waits on this end: closed, it stops.
            reader.close()
            sender.join()
        finally:
            reader.close()
            peer.close()
        one_thread = one_thread or got
        failures.check(f"reset connection -j {threads}", got[0] == 1 and got == one_thread,
                       f"exit status {got[0]}, standard error {got[2]!r}; "
                       + report(one_thread[1], got[1]))
    if sanitized or len(program) > 1:
        return  # a sanitizer's run-time or an emulator holds memory of its own for each thread
    # The memory: one thread's peak and at most THREAD_MEMORY_KIB more for each thread, on
    # one-digit numbers, a long word and many numbers, each ahead of the program.
    with tempfile.TemporaryFile() as ones, tempfile.TemporaryFile() as word, \
            tempfile.TemporaryFile() as many:
        for _ in range(50):
            ones.write(b"1\n" * (1 << 20))
            word.write(b"w" * (1 << 20))
        word.write(b" 7\n")
        for _ in range(10):
            many.write(numbers)
        for name, source in (("one-digit numbers", ones), ("a 50 MB word", word),
                             ("numbers", many)):
            one, _ = peak_kib(program, ["-j", "1"], source)
            for threads in THREADS:
                peak, status = peak_kib(program, ["-j", str(threads)], source)
                failures.check(f"memory of {name} at -j {threads}",
                               status == 0 and peak <= one + threads * THREAD_MEMORY_KIB,
                               f"{peak} KiB, one thread {one} KiB, status {status}")


SUITES = {"cases": suite_cases, "bulk": suite_bulk, "pipe": suite_pipe, "errors": suite_errors,
          "options": suite_options, "nonblocking": suite_nonblocking, "faults": suite_faults,
          "threads": suite_threads}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite", choices=sorted(SUITES))
    parser.add_argument("--newline", choices=["lf", "crlf"], default="lf")
    parser.add_argument("--preload", help="the fault library, for the faults suite")
    parser.add_argument("--sanitized", action="store_true",
                        help="the program runs under a sanitizer: the threads suite measures no "
                             "memory")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    failures = Failures()
    extra = {"preload": args.preload} if args.suite == "faults" else {}
    if args.suite == "threads":
        extra = {"sanitized": args.sanitized}
    try:
        SUITES[args.suite](args.program, b"\r\n" if args.newline == "crlf" else b"\n", failures,
                           **extra)
    except Hang as hang:
        failures.check("hang", False, f"{hang}; the suite stops here")
    return failures.finish()


if __name__ == "__main__":
    sys.exit(main())
