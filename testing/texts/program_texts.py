"""The program's texts for the Python suites and the tools, read from program_texts.json beside
this file, the usage text made of the options' one definition in docs/behaviour.json (as
console/options_table.h is, for the program), and the bytes of an answer made of them.

An answer is given as GNU factor writes it, with powers: "360: 2^3 3^2 5" is 360's
factorization, "7: 7" says 7 is a prime; "correction" and "too_large" are the corrections.
Each comes as the program writes it, a number's answer followed by the prompt, in a layout:
the texts as the program writes them with the arguments given (layout), which the options that
change how the answers are written make of their entries in docs/behaviour.json. answer.h
renders the same notation in the same layouts for the C++ tests and the fuzz target, from
the same two files.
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


def _filled(template, *values):
    pieces = iter(values)
    return re.sub(r"%[ds]", lambda _: str(next(pieces)), template)


def text(name, *values):
    """The text called name, with each %d or %s in it replaced by the next of values."""
    return _filled(_TEXTS[name], *values)


def templates():
    """Every text by its name, with %d and %s where the program puts its values."""
    return dict(_TEXTS)


BANNER = text("banner")
PROMPT = text("prompt")
CORRECTION = text("correction")
TOO_LARGE = text("too_large")
USAGE = text("usage")


# An answer's layout: every text by its name, as the program writes it with the arguments
# given. An option that changes how the answers are written gives in its layout
# (docs/behaviour.json) the texts it writes otherwise: "" leaves one out, and a power of None
# writes a prime power as its prime repeated, joined by times, as often as it divides.
LAYOUT_TEXTS = ("banner", "prompt", "correction", "too_large", "prime", "product", "power",
                "times")


def option_named(name, windows=False):
    """The option of OPTIONS that name is one of the names of, or None (an argument the program
    ignores); the Windows program alone also takes the windows_names."""
    for option in OPTIONS:
        if name in option["names"] or (windows and name in option.get("windows_names", [])):
            return option
    return None


def layout(arguments=(), windows=False):
    """The texts of the answers as the program writes them given arguments: the layout of each
    option among them that changes how the answers are written, in place of the texts it
    names."""
    texts = dict(_TEXTS)
    given = [option_named(name, windows) for name in arguments]
    for option in answer_options():
        if option in given:
            texts.update(option_layout(option))
    return texts


def option_layout(option):
    """The texts an option that changes how the answers are written writes otherwise; an error
    names a text that is none of an answer's, or a None that is not the power's."""
    changes = option["layout"]
    wrong = sorted(name for name, value in changes.items() if name not in LAYOUT_TEXTS
                   or (value is None and name != "power"))
    if wrong:
        raise ValueError(f"{option['names'][0]}: its layout may give the texts "
                         f"{', '.join(LAYOUT_TEXTS)}, and None for power only: {wrong}")
    return changes


def answer_options():
    """The options that change how the answers are written."""
    return [option for option in OPTIONS if option["kind"] == "answers"]


def factorization(n, factors, texts=None):
    """The line of n's answer, factors as (prime, exponent) pairs in ascending order, in the
    layout texts (the one without options by default)."""
    texts = texts or _TEXTS
    if len(factors) == 1 and factors[0] == (n, 1):
        return _filled(texts["prime"], n)
    terms = []
    for prime, exponent in factors:
        if exponent == 1:
            terms.append(str(prime))
        elif texts["power"] is None:
            terms += [str(prime)] * exponent
        else:
            terms.append(_filled(texts["power"], prime, exponent))
    return _filled(texts["product"], n, texts["times"].join(terms))


def notation_factors(notation):
    """(n, its (prime, exponent) pairs) of a number's answer in the notation above."""
    n, _, terms = notation.partition(":")
    factors = []
    for term in terms.split():
        prime, _, exponent = term.partition("^")
        factors.append((int(prime), int(exponent or 1)))
    return int(n), factors


def answer(notation, texts=None):
    """The text the program writes for one answer in the notation above, in the layout texts
    (the one without options by default)."""
    texts = texts or _TEXTS
    if notation in ("correction", "too_large"):
        return texts[notation]
    return factorization(*notation_factors(notation), texts) + texts["prompt"]


def answers(notations, texts=None):
    """The answers one after the other, in the layout texts."""
    return "".join(answer(notation, texts) for notation in notations)


def dialogue(notations, texts=None):
    """What the dialogue writes for the answers, in the layout texts: the banner, then the
    answers."""
    texts = texts or _TEXTS
    return texts["banner"] + answers(notations, texts)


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
