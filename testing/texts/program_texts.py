"""The program's texts for the Python suites and the tools, read from program_texts.json beside
this file, the usage text made of the options' one definition in docs/behaviour.json (as
console/options_table.h is, for the program), and the bytes of an answer made of them.

An answer is given as GNU factor writes it, with powers: "360: 2^3 3^2 5" is 360's
factorization, "7: 7" says 7 is a prime; "correction" and "too_large" are the corrections.
Each comes as the program writes it, a number's answer followed by the prompt.
"""

import json
import os
import re

_HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(_HERE, "program_texts.json"), encoding="utf-8") as _file:
    _TEXTS = {name: "".join(value) if isinstance(value, list) else value
              for name, value in json.load(_file).items() if name != "about"}
with open(os.path.join(_HERE, "..", "..", "docs", "behaviour.json"), encoding="utf-8") as _file:
    _BEHAVIOUR = json.load(_file)

# The options, each defined once in docs/behaviour.json, and the usage text made of them.
OPTIONS = _BEHAVIOUR["options"]
HELP_GAP = 3  # blanks at least between an option's names and its help in the usage text


def synopsis_groups():
    """The bracketed groups of the usage line, each a list of names, the short forms first:
    one for each option that changes the answers or takes a value, which go together with any
    other, and one of the options that write a text, of which the first among the arguments
    decides."""
    def shown(option):
        if option["kind"] == "value":  # the short form alone, which keeps the line short
            return [f"{option['names'][-1]} {option['value']}"]
        return option["names"][1:] + option["names"][:1]

    groups = [shown(o) for o in OPTIONS if o["kind"] in ("answers", "value")]
    return groups + [[name for o in OPTIONS if o["kind"] == "text" for name in shown(o)]]


def synopsis():
    """The usage line after "Usage: ", which is the man page's SYNOPSIS too."""
    return " ".join(["prime-factors"] + [f"[{' | '.join(g)}]" for g in synopsis_groups()])


def _usage():
    usage = _BEHAVIOUR["usage"]
    names = [", ".join(o["names"][1:] + o["names"][:1]) + (f" {o['value']}" if "value" in o else "")
             for o in OPTIONS]
    column = 2 + max(len(n) for n in names) + HELP_GAP
    lines = [f"Usage: {synopsis()}", ""] + usage["summary"] + ["", "Options:"]
    for option, name in zip(OPTIONS, names):
        also = "".join(f" (also {n} on Windows)" for n in option.get("windows_names", []))
        lines.append(f"  {name}".ljust(column) + option["help"] + also)
    return "".join(line + "\n" for line in lines + usage["after_options"])


_TEXTS["usage"] = _usage()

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


def answers(notations, leaving_out=()):
    """The answers one after the other; leaving_out may name the prompt, which an option that
    changes how the answers are written leaves out (its leaves_out)."""
    written = "".join(answer(notation) for notation in notations)
    return written.replace(PROMPT, "") if "prompt" in leaving_out else written


def dialogue(notations, leaving_out=()):
    """What the dialogue writes for the answers: the banner, then the answers, leaving out
    those of the banner and the prompt that leaving_out names."""
    unknown = set(leaving_out) - {"banner", "prompt"}
    if unknown:
        raise ValueError(f"an option can leave out the banner and the prompt only: {unknown}")
    banner = "" if "banner" in leaving_out else BANNER
    return banner + answers(notations, leaving_out)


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
