"""The program's texts for the Python suites and the tools, read from program_texts.json beside
this file, and the bytes of an answer made of them.

An answer is given as GNU factor writes it, with powers: "360: 2^3 3^2 5" is 360's
factorization, "7: 7" says 7 is a prime; "correction" and "too_large" are the corrections.
Each comes as the program writes it, a number's answer followed by the prompt.
"""

import json
import os
import re

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "program_texts.json"),
          encoding="utf-8") as _file:
    _TEXTS = {name: "".join(value) if isinstance(value, list) else value
              for name, value in json.load(_file).items() if name != "about"}

NAMES = frozenset(_TEXTS)


def text(name, *values):
    """The text called name, with each %d or %s in it replaced by the next of values."""
    pieces = iter(values)
    return re.sub(r"%[ds]", lambda _: str(next(pieces)), _TEXTS[name])


def templates():
    """Every text by its name, with %d and %s where the program puts its values."""
    return dict(_TEXTS)


BANNER = text("banner")
PROMPT = text("prompt")
CORRECTION = text("correction")
TOO_LARGE = text("too_large")
USAGE = text("usage")


def factorization(n, factors):
    """The line of n's answer, factors as (prime, exponent) pairs in ascending order."""
    if len(factors) == 1 and factors[0] == (n, 1):
        return text("prime", n)
    terms = [text("power", p, e) if e > 1 else str(p) for p, e in factors]
    return text("product", n, text("times").join(terms))


def answer(notation):
    """The text the program writes for one answer in the notation above."""
    if notation in ("correction", "too_large"):
        return text(notation)
    n, _, terms = notation.partition(":")
    factors = []
    for term in terms.split():
        prime, _, exponent = term.partition("^")
        factors.append((int(prime), int(exponent or 1)))
    return factorization(int(n), factors) + PROMPT


def answers(notations):
    return "".join(answer(notation) for notation in notations)


def _pattern(name):
    """A regular expression for the text called name, a group for each %d or %s in it."""
    groups = {"%d": r"(\d+)", "%s": r"(.+)"}
    return re.compile(re.sub(r"%[ds]", lambda m: groups[m.group(0)], re.escape(_TEXTS[name])))


_PRIME = _pattern("prime")
_PRODUCT = _pattern("product")
_POWER = _pattern("power")


def read_answer(line):
    """(n, its prime factors with repeats, ascending) for a line of a number's answer as the
    program writes it, newline included, or None for any other line."""
    if match := _PRIME.fullmatch(line):
        return int(match.group(1)), [int(match.group(1))]
    if match := _PRODUCT.fullmatch(line):
        factors = []
        for term in match.group(2).split(text("times")):
            power = _POWER.fullmatch(term)
            prime, exponent = (power.group(1), power.group(2)) if power else (term, "1")
            factors += [int(prime)] * int(exponent)
        return int(match.group(1)), factors
    return None
