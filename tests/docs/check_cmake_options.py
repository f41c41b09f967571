#!/usr/bin/env python3
"""Checks CONTRIBUTING.md's list of CMake options against the CMake files: every
PRIME_FACTORS_ option, cache variable and cached check result that a CMakeLists.txt or a .cmake
file defines has an item, every item names one of them, and each option's item gives its
default and the presets of CMakePresets.json that set it. An item reads
"- `NAME`, default DEFAULT; `VALUE` in `a` and `b`: what it changes": after the default,
"`VALUE` in `a` and `b`" (or "in every preset but `c`") names exactly the visible configure
presets that set it, each to VALUE where the item gives it in backticks; an item that names none
is set by none. The checks of the paths of factoring/paths.txt, PRIME_FACTORS_HAVE_AVX2 and the
like, share the one item PRIME_FACTORS_HAVE_<PATH>, so that a new path adds no item; none has an
item of its own.

Usage: check_cmake_options.py REPOSITORY_ROOT
"""

import json
import os
import re
import sys

from repository_files import repository_files

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import paths  # noqa: E402  (tools/paths.py)

NAME = re.compile(r"PRIME_FACTORS_\w+")
# The item that stands for every path's check result, PRIME_FACTORS_HAVE_ and the path's name.
PER_PATH_ROW = "PRIME_FACTORS_HAVE_<PATH>"
# The cache entry that factoring/CMakeLists.txt sets for each path, its name made of the path's.
PER_PATH = re.compile(r"PRIME_FACTORS_HAVE_\$\{\w+\}")
# The checks whose result CMake keeps in the cache under the variable named last.
CHECKS = ("check_cxx_source_compiles", "check_cxx_compiler_flag", "check_linker_flag")


def cmake_files(root):
    return repository_files(root, ["CMakeLists.txt", "*/CMakeLists.txt", "*.cmake"],
                            lambda name: name == "CMakeLists.txt" or name.endswith(".cmake"))


def commands(text):
    """Yields (name, arguments) of every command of a CMake file, the arguments unquoted."""
    token = re.compile(r"""\#\[(=*)\[.*?\]\1\]      # bracket comment
                         | \#[^\n]*                # line comment
                         | \[(=*)\[(.*?)\]\2\]     # bracket argument
                         | "((?:\\.|[^"\\])*)"     # quoted argument
                         | ([()])                  # parentheses
                         | ([^\s()#"]+)            # unquoted argument or command name
                      """, re.DOTALL | re.VERBOSE)
    name, arguments, depth, previous = None, [], 0, None
    for match in token.finditer(text):
        bracket, quoted, paren, word = match.group(3), match.group(4), match.group(5), match.group(6)
        if match.group(0).startswith("#"):
            continue
        if depth == 0:
            if paren == "(" and previous is not None:
                name, arguments, depth = previous.lower(), [], 1
            previous = word
            continue
        if paren == "(":
            depth += 1
        elif paren == ")":
            depth -= 1
            if depth == 0:
                yield name, arguments
                previous = None
        else:
            arguments.append(next(a for a in (bracket, quoted, word) if a is not None))


def defined(root):
    """Every PRIME_FACTORS_ cache entry the CMake files define: name -> option default or None."""
    found = {}
    for path in cmake_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for name, arguments in commands(text):
            if not arguments:
                continue
            if name == "option" and NAME.fullmatch(arguments[0]):
                found[arguments[0]] = arguments[2].upper() if len(arguments) > 2 else "OFF"
            elif name == "set" and NAME.fullmatch(arguments[0]) and "CACHE" in arguments:
                found.setdefault(arguments[0], None)
            elif name == "set" and PER_PATH.fullmatch(arguments[0]) and "CACHE" in arguments:
                found.setdefault(PER_PATH_ROW, None)
            elif name in CHECKS:
                results = [a for a in arguments[1:] if NAME.fullmatch(a)]
                if results:
                    found.setdefault(results[-1], None)
    return found


def per_path_results(root):
    """The check result each path of factoring/paths.txt would have: PRIME_FACTORS_HAVE_AVX2 for
    the path avx2."""
    table = os.path.join(root, "factoring", "paths.txt")
    return {f"PRIME_FACTORS_HAVE_{name.upper()}" for name, *_ in paths.path_rows(table)}


ITEM = re.compile(r"- `([^`]+)`, default (.*?): ")


def documented(root):
    """The items of the list under CONTRIBUTING.md's heading "CMake options": name -> its
    default and the presets that set it, the text between "default " and the first ": "."""
    with open(os.path.join(root, "CONTRIBUTING.md"), encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## CMake options$(.*?)(?=^## |\Z)", text, re.MULTILINE | re.DOTALL)
    # An item goes on over the indented lines below it.
    lines = re.sub(r"\n  +", " ", section.group(1) if section else "").splitlines()
    items = {}
    for line in lines:
        found = ITEM.match(line)
        if found and (NAME.fullmatch(found.group(1)) or found.group(1) == PER_PATH_ROW):
            items[found.group(1)] = found.group(2)
    return items


def preset_values(root):
    """name -> {preset: value} of the cache variables that each visible configure preset of
    CMakePresets.json sets, itself or through the presets it inherits."""
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as f:
        presets = {p["name"]: p for p in json.load(f)["configurePresets"]}

    def variables(name):
        preset = presets[name]
        parents = preset.get("inherits", [])
        result = {}
        for parent in reversed([parents] if isinstance(parents, str) else parents):
            result.update(variables(parent))
        for variable, value in preset.get("cacheVariables", {}).items():
            result[variable] = value["value"] if isinstance(value, dict) else value
        return result

    values = {}
    for name, preset in presets.items():
        if not preset.get("hidden"):
            for variable, value in variables(name).items():
                values.setdefault(variable, {})[name] = value
    return values, {name for name, preset in presets.items() if not preset.get("hidden")}


def documented_presets(cell, visible):
    """{preset: value or None} that an item names after its default."""
    named = {}
    for segment in cell.split(";")[1:]:
        found = re.fullmatch(r"\s*(.*?) in (every preset but )?((?:`[^`]+`(?:, | and |, and )?)+)"
                             r"\s*", segment)
        if not found:
            continue
        head, but, names = found.groups()
        value = re.fullmatch(r"`([^`]*)`", head)
        names = set(re.findall(r"`([^`]+)`", names))
        for preset in (visible - names if but else names):
            named[preset] = value.group(1) if value else None
    return named


def main():
    root = os.path.abspath(sys.argv[1])
    options, items = defined(root), documented(root)
    failures = []
    per_path = per_path_results(root)
    for name in sorted(per_path & set(items)):
        failures.append(f"{name}: an item of its own in CONTRIBUTING.md, where {PER_PATH_ROW} "
                        "stands for every path of factoring/paths.txt")
        del items[name]
    if per_path & set(options):
        options = {name: default for name, default in options.items() if name not in per_path}
        options[PER_PATH_ROW] = None
    for name in sorted(set(options) - set(items)):
        failures.append(f"{name}: defined in the CMake files, no item in CONTRIBUTING.md")
    for name in sorted(set(items) - set(options)):
        failures.append(f"{name}: an item in CONTRIBUTING.md, defined in no CMake file")
    values, visible = preset_values(root)
    for name in sorted(set(options) & set(items)):
        default = options[name]
        if default is not None and not items[name].startswith(f"`{default}`"):
            failures.append(f"{name}: default {default}, the item says {items[name]!r}")
        named, setting = documented_presets(items[name], visible), values.get(name, {})
        for preset in sorted(set(named) - set(setting)):
            if preset not in visible:
                failures.append(f"{name}: the item names {preset}, no visible configure preset")
            else:
                failures.append(f"{name}: the item names {preset}, which does not set it")
        for preset in sorted(set(setting) - set(named)):
            failures.append(f"{name}: {preset} sets it to {setting[preset]!r}, the item does not "
                            "say so")
        for preset in sorted(set(named) & set(setting)):
            if named[preset] is not None and named[preset] != setting[preset]:
                failures.append(f"{name}: {preset} sets it to {setting[preset]!r}, the item says "
                                f"{named[preset]!r}")
    for line in failures:
        print(f"FAIL {line}")
    print(f"{len(options)} defined, {len(items)} documented, {len(failures)} failed")
    return 1 if failures or not options else 0


if __name__ == "__main__":
    sys.exit(main())
