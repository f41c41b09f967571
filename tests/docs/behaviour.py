#!/usr/bin/env python3
"""The parts of README.md and of the man page made of docs/behaviour.json, the one source of
what both state of the program's input, options and exit statuses, and the program's table of
options made of the options' one definition there (console/options_table.h).

Usage: behaviour.py --root ROOT --check   fails, naming the part, while a document's text
                                          between its markers differs from the one made
       behaviour.py --root ROOT --write   writes the parts into the documents

Each part stands between two markers, in the README `<!-- generated from docs/behaviour.json:
PART -->` and `<!-- end of PART -->`, in the man page's source the same words in roff comments
(`.\\" generated from docs/behaviour.json: PART`); everything outside them is written by hand.
The parts: reading (how a number is read, and how the examples are given), inputs (each kind of
input with its examples and their answers), statuses (the exit statuses), options and arguments;
the README's usage (the --help block, which docs.readme runs) and the man page's synopsis.
console/options_table.h is made whole: the names the program takes, the struct of the options
that change how answers are written with the list of its fields, and the usage text, as
program_texts.py makes it, each line as clang-format writes it (lint.format). Both modes also
fail on an option that changes how the answers are written without its layout or its examples,
on a layout that names a text that is none of an answer's, and on two options that write the
same text otherwise.
"""

import argparse
import difflib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "texts"))
import program_texts  # noqa: E402  (the program's texts, written once for the tests)

SOURCE = os.path.join("docs", "behaviour.json")
README = "README.md"
MAN = os.path.join("man", "prime-factors.1.in")
OPTIONS_TABLE = os.path.join("console", "options_table.h")
PLACEHOLDER = re.compile(r"\{(\w+)(?::([^}]*))?\}")
SPAN = re.compile(r"`([^`]+)`")


def load(root):
    with open(os.path.join(root, SOURCE), encoding="utf-8") as f:
        return json.load(f)


def text_line(name, *values):
    """The program's text called name as the docs quote it: its one line without the newline,
    values in place of its %d and %s."""
    return program_texts.text(name, *[v for v in values if v is not None]).strip("\n")


def answer_line(notation, arguments=()):
    """The line a notation of program_texts.py stands for, without the prompt after it, as the
    program writes it given arguments."""
    return program_texts.answer(notation, program_texts.layout(arguments)).partition("\n")[0]


def example_input(example):
    """The bytes of an example's input."""
    data = example.get("input", "").encode("latin-1")
    return data * example.get("times", 1) * example.get("token_times", 1)


def shown_bytes(data):
    """An input as the docs show it, in printf's notation where a byte is not printable."""
    escapes = {"\n": "\\n", "\r": "\\r", "\t": "\\t", "\\": "\\\\"}
    return "".join(escapes.get(c, c if " " <= c <= "~" else f"\\x{ord(c):02x}") for c in data)


def count(n):
    return f"{n:,}"


# Each part is made once as Markdown; the man page's form is that Markdown turned into roff.

def markdown_prose(text):
    """Prose of the source with each {name} placeholder made a code span of that text."""
    return PLACEHOLDER.sub(lambda m: f"`{text_line(m.group(1), m.group(2))}`", text)


def markdown_example(example):
    """(the input shown, the answer shown) of an example."""
    if "arguments" in example:
        shown = f"`prime-factors {' '.join(example['arguments'])}`"
        if "input" in example:
            shown += f" answers the input `{shown_bytes(example['input'])}`"
    elif example.get("stdin") == "directory":
        shown = "a directory as standard input"
    elif example.get("stdin") == "output":
        shown = (f"a file that holds `{shown_bytes(example['input'])}` as standard input, "
                 "and as standard output appended to")
    elif "input" in example and example["input"] == "":
        shown = "(none)"
    else:
        shown = f"`{shown_bytes(example['input'])}`"
        for key in ("times", "token_times"):
            if key in example:
                shown += f" {count(example[key])} times"
        if example.get("stdout") == "full":
            shown += ", standard output a full disk"
    if "message" in example:
        answer = f"`{text_line(*example['message'])}` on standard error"
    elif "text" in example:
        answer = f"`{text_line(example['text'], 'VERSION')}`"
    else:
        lines = [f"`{answer_line(n, example.get('arguments', ()))}`"
                 for n in example.get("answer", [])]
        answer = ", ".join(lines) if lines else "nothing"
        if "times" in example:
            answer += f", {count(example['times'])} times"
    if "note" in example:
        answer += f"; {example['note']}"
    if "platform" in example:
        answer += f" (the {example['platform'].capitalize()} program)"
    return shown, answer


def status_words(entry):
    """When a status is given, with the messages of its examples."""
    words = markdown_prose(entry["when"])
    messages = [f"`{text_line(*e['message'])}`" for e in entry["examples"] if "message" in e]
    return words + (", such as " + " or ".join(messages) if messages else "")


def option_names(option):
    value = f" {option['value']}" if option["kind"] == "value" else ""
    names = ", ".join(f"`{name}{value}`" for name in option["names"])
    if option.get("windows_names"):
        names += " (and " + ", ".join(f"`{n}`" for n in option["windows_names"])
        names += " in the Windows program)"
    return names


def wrapped(markdown, width=96):
    """Markdown prose in lines of at most width columns, no code span broken."""
    words = re.findall(r"(?:`[^`]*`|[^ `])+", markdown)
    lines = [""]
    for word in words:
        if lines[-1] and len(lines[-1]) + 1 + len(word) > width:
            lines.append(word)
        else:
            lines[-1] = f"{lines[-1]} {word}" if lines[-1] else word
    return "\n".join(lines)


def list_item(markdown, depth=0):
    """A Markdown list item at depth (0 or 1), wrapped as wrapped() wraps prose, its lines after
    the first indented to the item's text."""
    indent = "  " * depth
    lines = wrapped(markdown, 96 - len(indent) - 2).split("\n")
    return "\n".join([f"{indent}- {lines[0]}"] + [f"{indent}  {line}" for line in lines[1:]])


def markdown_parts(source):
    parts = {"reading": "\n\n".join(wrapped(markdown_prose(p)) for p in source["reading"])}
    items = []
    for entry in source["inputs"]:
        items.append(list_item(f"{entry['kind']}:"))
        for example in entry["examples"]:
            shown, answer = markdown_example(example)
            items.append(list_item(f"{shown}: {answer}", 1))
    parts["inputs"] = "\n".join(items)
    parts["statuses"] = wrapped("Exit status: " + " ".join(
        f"{entry['status']} {status_words(entry)}." for entry in source["statuses"]))
    parts["options"] = "\n".join(
        list_item(f"{option_names(option)}: {markdown_prose(option['does'])}")
        for option in source["options"])
    arguments = source["arguments"]
    examples = [(" with " if "input" in e else " writes ").join(markdown_example(e))
                for e in arguments["examples"]]
    parts["arguments"] = wrapped(markdown_prose(arguments["rule"]) + " So "
                                 + ", and ".join(examples) + ".")
    parts["usage"] = f"```console\n$ prime-factors --help\n{program_texts.USAGE}```"
    return parts


def roff_text(markdown):
    """A line of Markdown prose as roff: code spans bold, and each program text quoted."""
    def escape(text):
        return text.replace("\\", "\\e").replace("-", "\\-")

    pieces = []
    for index, piece in enumerate(SPAN.split(markdown)):
        if index % 2:
            pieces.append(f"\\fB{escape(piece)}\\fR")
        else:
            pieces.append(escape(piece))
    return "".join(pieces)


def roff_lines(markdown):
    """Markdown prose as roff source: a sentence a line (a sentence ends at a full stop
    outside code spans), none starting with a control character."""
    pieces = SPAN.split(markdown)
    for index in range(0, len(pieces), 2):
        pieces[index] = re.sub(r"(?<=\.) +(?=[A-Z0-9])", "\n", pieces[index])
    lines = roff_text("".join(p if i % 2 == 0 else f"`{p}`" for i, p in enumerate(pieces)))
    return "\n".join("\\&" + line if line[:1] in ".'" else line for line in lines.split("\n"))


QUOTE_OPEN = "\x01"
QUOTE_CLOSE = "\x02"


def written_lines(source):
    """The lines the parts show as the program's: each answer, text and message of the
    source's examples (those of the options that change how the answers are written in their
    layout) and each text its prose names."""
    lines = {text_line(name, value or None)
             for name, value in PLACEHOLDER.findall(json.dumps(source))
             if name in program_texts.NAMES}
    answer_options = [option for option in source["options"] if option["kind"] == "answers"]
    for entry in (source["inputs"] + source["statuses"] + [source["arguments"]]
                  + answer_options):
        for example in entry["examples"]:
            lines.update(answer_line(n, example.get("arguments", ()))
                         for n in example.get("answer", []))
            if "message" in example:
                lines.add(text_line(*example["message"]))
            if "text" in example:
                lines.add(text_line(example["text"], "VERSION"))
    return lines


def marked_quotes(markdown, written):
    """Markdown with each code span that shows a line the program writes marked, for roff to
    quote it as the man page quotes a text: \\(dq\\fBtext\\fR\\(dq."""
    return SPAN.sub(lambda m: (f"{QUOTE_OPEN}`{m.group(1)}`{QUOTE_CLOSE}"
                               if m.group(1) in written else m.group(0)), markdown)


def man_parts(source):
    written = written_lines(source)

    def roff(markdown, capital=False, end=""):
        if capital:
            markdown = markdown[0].upper() + markdown[1:]
        return roff_lines(marked_quotes(markdown + end, written))

    parts = {"reading": "\n.PP\n".join(roff(markdown_prose(p)) for p in source["reading"])}
    lines = []
    for entry in source["inputs"]:
        lines += [".TP", f".B {roff_text(entry['kind'])}"]
        for index, example in enumerate(entry["examples"]):
            if index:
                lines.append(".br")
            shown, answer = markdown_example(example)
            lines.append(roff_text(marked_quotes(f"{shown}: {answer}.", written)))
    parts["inputs"] = "\n".join(lines)
    lines = []
    for entry in source["statuses"]:
        lines += [".TP", f".B {entry['status']}", roff(status_words(entry), True, ".")]
    parts["statuses"] = "\n".join(lines)
    lines = []
    for option in source["options"]:
        lines += [".TP", roff_text(option_names(option)),
                  roff(markdown_prose(option["does"]), True, ".")]
    parts["options"] = "\n".join(lines)
    parts["arguments"] = roff(" ".join(markdown_parts(source)["arguments"].split("\n")))
    parts["synopsis"] = "\n".join([".B prime-factors"] + [
        ".RB [ " + ' " | " '.join(roff_text(name) for name in group) + " ]"
        for group in program_texts.synopsis_groups()])
    return {name: text.replace(QUOTE_OPEN, "\\(dq").replace(QUOTE_CLOSE, "\\(dq")
            for name, text in parts.items()}


# The program's table of options.

def cxx_string(text):
    """Text as the lines of a C++ string literal, one a line of the text."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    return "\n".join(f'    "{line}\\n"' for line in escaped.split("\n")[:-1])


def identifier(option):
    return option["names"][0].lstrip("-").replace("-", "_")


def options_table(source):
    """console/options_table.h, whole."""
    options = source["options"]
    requests = ["dialogue"] + [identifier(o) for o in options if o["kind"] == "text"]
    answers = [o for o in options if o["kind"] == "answers"]
    valued = [o for o in options if o["kind"] == "value"]
    # What a name of each kind of option does, in its row of OPTION_NAMES.
    actions = {"text": lambda o: f"Request::{identifier(o)}, nullptr, nullptr, 0, 0",
               "answers": lambda o: (f"Request::dialogue, &AnswerOptions::{identifier(o)}, "
                                     "nullptr, 0, 0"),
               "value": lambda o: (f"Request::dialogue, nullptr, &ValueOptions::{identifier(o)}, "
                                   f"{o['least']}, {o['most']}")}
    names = []
    for option in options:
        if option["kind"] not in actions:
            raise SystemExit(f"FAIL {SOURCE}: {option['names'][0]} is of the kind "
                             f"{option['kind']!r}, which options_table() does not know")
        action = actions[option["kind"]](option)
        names += [f'    {{"{name}", {str(windows).lower()}, {action}}},'
                  for windows, group in ((False, option["names"]),
                                         (True, option.get("windows_names", [])))
                  for name in group]
    # Each field after a comment line of its own: trailing comments of fields whose names
    # differ in length would be aligned by clang-format, which lint.format holds the file to.
    fields = "".join(f"\n    // {o['names'][0]}\n    bool {identifier(o)} = false;"
                     for o in answers)
    fields += "\n" if fields else ""
    members = "".join(f"    &AnswerOptions::{identifier(o)},\n" for o in answers)
    values = "".join(f"\n    // {o['names'][0]}\n    unsigned {identifier(o)} = 0;" for o in valued)
    values += "\n" if values else ""
    mosts = "".join(f"\n// The most that {o['names'][0]} takes.\n"
                    f"inline constexpr unsigned MOST_{identifier(o).upper()} = {o['most']};\n"
                    for o in valued)
    return f"""// Generated by tests/docs/behaviour.py from the options' one definition, docs/behaviour.json:
// python3 tests/docs/behaviour.py --root . --write writes it anew, and docs.generated fails
// while it differs. Not edited by hand.
#pragma once

#include <array>
#include <string_view>

#include "format.h"

namespace console {{

// What the options that write a text and exit ask for; dialogue where none is given.
enum class Request {{ {", ".join(requests)} }};

// The options that change how the answers are written, each false unless given.
struct AnswerOptions {{{fields}}};

// Every field of AnswerOptions, for code that goes through them all.
inline constexpr std::array<bool AnswerOptions::*, {len(answers)}> ANSWER_FIELDS{{{{
{members}}}}};

// The options that take a number, each 0 unless given.
struct ValueOptions {{{values}}};
{mosts}
// Each name the program takes: the text it asks for, or else the answer option it sets, or
// else the option whose number it takes, from least to most.
struct OptionName {{
    std::string_view name;
    bool windows_only;  // taken by the Windows program alone
    Request request;
    bool AnswerOptions::*answer;
    unsigned ValueOptions::*value;
    unsigned least;
    unsigned most;
}};

inline constexpr std::array<OptionName, {len(names)}> OPTION_NAMES{{{{
{chr(10).join(names)}
}}}};

}}  // namespace console

namespace console::texts {{

// The text of --help.
inline constexpr auto USAGE = format<0>(
{cxx_string(program_texts.USAGE)});

}}  // namespace console::texts
"""


# The markers, and the documents with the parts in place.

def markers(document, part):
    """The lines that open and close a part, and the blank line around a part in the
    document (Markdown needs one between a table and the comment after it)."""
    words = f"generated from {SOURCE.replace(os.sep, '/')}: {part}"
    if document == README:
        return f"<!-- {words} -->", f"<!-- end of {part} -->", "\n"
    return f'.\\" {words}', f'.\\" end of {part}', ""


def with_parts(document, text, parts):
    """The document's text with each part put between its markers; a list of the markers it
    lacks."""
    missing = []
    for part in parts:
        begin, end, blank = markers(document, part)
        pattern = re.compile(f"^{re.escape(begin)}\n.*?^{re.escape(end)}\n",
                             re.DOTALL | re.MULTILINE)
        if not pattern.search(text):
            missing.append(begin)
            continue
        made = f"{begin}\n{blank}{parts[part]}\n{blank}{end}\n"
        text = pattern.sub(lambda _: made, text, count=1)
    return text, missing


def layout_problems(source):
    """What is wrong with the options that change how the answers are written: one without its
    layout or its examples, a text of a layout that is none of an answer's, or a text that two
    of them both write otherwise, which together would need a rule of which one wins."""
    problems = []
    writer = {}
    for option in source["options"]:
        if option["kind"] != "answers":
            continue
        missing = [key for key in ("layout", "examples") if not option.get(key)]
        if missing:
            problems.append(f"{option['names'][0]} changes how the answers are written, and "
                            f"has no {' and no '.join(missing)}")
            continue
        try:
            program_texts.option_layout(option)
        except ValueError as error:
            problems.append(str(error))
        for name in option["layout"]:
            if name in writer:
                problems.append(f"{writer[name]} and {option['names'][0]} both write the text "
                                f"{name} otherwise")
            writer[name] = option["names"][0]
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--write", action="store_true")
    args = parser.parse_args()
    source = load(args.root)
    failed = 0
    for problem in layout_problems(source):
        print(f"FAIL {SOURCE}: {problem}")
        failed += 1
    for document, parts in ((README, markdown_parts(source)), (MAN, man_parts(source)),
                            (OPTIONS_TABLE, None)):
        path = os.path.join(args.root, document)
        text = ""
        if os.path.exists(path) or parts is not None:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        if parts is None:
            made, missing = options_table(source), []
        else:
            made, missing = with_parts(document, text, parts)
        for marker in missing:
            print(f"FAIL {document}: no part between the markers {marker!r} and its end")
            failed += 1
        if made == text:
            continue
        if args.write:
            with open(path, "w", encoding="utf-8") as f:
                f.write(made)
            print(f"wrote {document}")
            continue
        failed += 1
        diff = difflib.unified_diff(text.splitlines(), made.splitlines(), f"{document} as it is",
                                    f"{document} made from {SOURCE}", lineterm="", n=1)
        print(f"FAIL {document} differs from what {SOURCE} makes; "
              "python3 tests/docs/behaviour.py --root . --write writes it:")
        print("\n".join(diff))
    print("generated parts: " + ("none differs" if not failed else f"{failed} failed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
