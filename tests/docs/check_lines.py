#!/usr/bin/env python3
"""Checks that the pages stay readable in a terminal and a side-by-side diff: no line of a
Markdown file of the repository is wider than WIDEST_COLUMNS columns, and each entry of `about`
in docs/behaviour.json, the file's description of its own fields, is a string of at most
WIDEST_COLUMNS characters (about is a list or an object of such strings).

The parts that a generator writes are held to the same width: the generators wrap their
prose, and write lists rather than tables whose rows would run on.

Usage: check_lines.py REPOSITORY_ROOT
"""

import json
import os
import sys

from repository_files import markdown_files

WIDEST_COLUMNS = 100


def wide_lines(text):
    """(line number, width) of each line of a page wider than WIDEST_COLUMNS."""
    return [(number, len(line)) for number, line in enumerate(text.split("\n"), 1)
            if len(line) > WIDEST_COLUMNS]


def about_entries(root):
    """The entries of docs/behaviour.json's about, and a failure for each that is not a short
    string."""
    with open(os.path.join(root, "docs", "behaviour.json"), encoding="utf-8") as f:
        about = json.load(f).get("about")
    if isinstance(about, dict):
        entries = [(f"about.{key}", value) for key, value in about.items()]
    elif isinstance(about, list):
        entries = [(f"about[{index}]", value) for index, value in enumerate(about)]
    else:
        return 0, ["docs/behaviour.json: about is neither a list nor an object of strings"]
    failures = []
    for name, value in entries:
        if not isinstance(value, str):
            failures.append(f"docs/behaviour.json: {name} is not a string")
        elif len(value) > WIDEST_COLUMNS:
            failures.append(f"docs/behaviour.json: {name} is {len(value)} characters, more than "
                            f"{WIDEST_COLUMNS}; split it into entries")
    return len(entries), failures


def main():
    root = os.path.abspath(sys.argv[1])
    pages, failures = 0, []
    for name in sorted(markdown_files(root)):
        pages += 1
        with open(os.path.join(root, name), encoding="utf-8") as f:
            for number, width in wide_lines(f.read()):
                failures.append(f"{name}:{number}: {width} columns, more than {WIDEST_COLUMNS}")
    entries, about_failures = about_entries(root)
    failures += about_failures
    for line in failures:
        print(f"FAIL {line}")
    print(f"{pages} pages and {entries} entries of about checked, {len(failures)} failed")
    return 1 if failures or not pages or not entries else 0


if __name__ == "__main__":
    sys.exit(main())
