"""Where the output a test got first differs from the one it expected, both shown, for every
suite's failure messages.

The report gives the byte and line of the first difference, the same stretch of both outputs
around it, and for each the program text (testing/texts/program_texts.json) that the stretch
lies in, if one does there: a text changed in the program shows as the expected text by name
beside output that is no text of the program.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "texts"))
import program_texts  # noqa: E402  (the program's texts, written once for the tests)

BEFORE = 40  # bytes shown before the first difference, from the start of its line at most
AFTER = 80  # and after it
LONGEST_TEXT = 4096  # more than any program text, to find one that starts before the difference


def _pattern(template):
    """A regular expression of bytes for a text, each %d or %s in it any number or any text of a
    line, each newline LF or CR LF (as the Windows program writes it). A text of whole lines
    starts a line: so the version's "prime-factors %s" is not found inside the usage line."""
    pieces = re.split(r"(%[ds])", template)
    parts = [rb"(?<![^\n])"] if template.endswith("\n") else []
    for piece in pieces:
        if piece == "%d":
            parts.append(rb"-?\d+")
        elif piece == "%s":
            parts.append(rb"[^\r\n]+")
        else:
            parts.append(re.escape(piece.encode()).replace(b"\\\n", b"\r?\n"))
    return re.compile(b"".join(parts))


_PATTERNS = {name: _pattern(template) for name, template in program_texts.templates().items()}


def text_at(data, at):
    """(the name of the longest program text found in data that holds the byte at, the number of
    that byte's line in the text, from 1), or None."""
    start = max(at - LONGEST_TEXT, 0)
    window = data[start:at + LONGEST_TEXT]
    found = None
    for name, pattern in _PATTERNS.items():
        for match in pattern.finditer(window):
            if match.start() + start <= at < match.end() + start and (
                    found is None or match.end() - match.start() > found[1]):
                found = (name, match.end() - match.start(),
                         window.count(b"\n", match.start(), at - start) + 1)
    return found and (found[0], found[2])


def first_difference(expected, got):
    """The offset of the first byte where got differs from expected, or None if they are equal."""
    if expected == got:
        return None
    return next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b),
                min(len(expected), len(got)))


def _side(data, at, start):
    if at >= len(data):
        shown = f"{data[start:]!r} and then the end"
    else:
        shown = repr(data[start:at + AFTER]) + ("..." if at + AFTER < len(data) else "")
    found = text_at(data, at) if at < len(data) else None
    if found is None:
        return shown + " (no program text there)"
    name, line = found
    template = program_texts.templates()[name]
    if len(template) <= AFTER:
        return shown + f" (in the program text {name}, {template!r})"
    return shown + (f" (in the program text {name}, its line {line}: "
                    f"{template.split(chr(10))[line - 1]!r})")


def report(expected, got):
    """A report of where got first differs from expected (bytes, or str taken as UTF-8), or ""
    if they are equal: the byte and line, then each side from a little before that byte."""
    if isinstance(expected, str):
        expected = expected.encode()
    if isinstance(got, str):
        got = got.encode()
    at = first_difference(expected, got)
    if at is None:
        return ""
    line_start = expected.rfind(b"\n", 0, at) + 1
    start = max(line_start, at - BEFORE)
    line = expected.count(b"\n", 0, at) + 1
    return (f"first difference at byte {at} of {len(expected)} expected ({len(got)} got), "
            f"line {line}:\n"
            f"  expected {'...' if start else ''}{_side(expected, at, start)}\n"
            f"  got      {'...' if start else ''}{_side(got, at, start)}")
