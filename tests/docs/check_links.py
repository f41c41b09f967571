#!/usr/bin/env python3
"""Checks that every relative link of the repository's Markdown files resolves: to a file or
folder of the repository and, where it names one, to a heading of the Markdown file linked.

Usage: check_links.py REPOSITORY_ROOT
"""

import os
import re
import sys

from repository_files import markdown_files

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```", re.MULTILINE | re.DOTALL)


def anchors(path):
    """The anchors GitHub makes of a Markdown file's headings."""
    with open(path, encoding="utf-8") as f:
        text = FENCE.sub("", f.read())
    result = set()
    for heading in re.findall(r"^#+\s+(.*?)\s*$", text, re.MULTILINE):
        slug = re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
        result.add(slug)
    return result


def main():
    root = os.path.abspath(sys.argv[1])
    checked, broken = 0, []
    for name in markdown_files(root):
        with open(os.path.join(root, name), encoding="utf-8") as f:
            text = FENCE.sub("", f.read())
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target):
                continue  # a web address or mailto:
            path, _, anchor = target.partition("#")
            resolved = (os.path.normpath(os.path.join(root, os.path.dirname(name), path))
                        if path else os.path.join(root, name))
            checked += 1
            if not os.path.exists(resolved) or not resolved.startswith(root):
                broken.append(f"{name}: {target}: no such file")
            elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                there = ", ".join(f"#{a}" for a in sorted(anchors(resolved))) or "none"
                broken.append(f"{name}: {target}: no such heading; the headings there: {there}")
    for line in broken:
        print(f"FAIL {line}")
    print(f"{checked - len(broken)} passed, {len(broken)} failed")
    return 1 if broken or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
