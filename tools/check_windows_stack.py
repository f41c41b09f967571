#!/usr/bin/env python3
"""32-bit Windows aligns its stack to 4 bytes only: no function of a 32-bit Windows program or
object may address a vector register's worth of stack (relative to esp or ebp) with an
instruction that needs it aligned or that keeps a vector there.

Usage: tools/check_windows_stack.py [--objdump TOOL] [--built PATHS] FILE...
  Disassembles each FILE (default TOOL: i686-w64-mingw32-objdump) and fails (exit 1) where a
  function addresses the stack with an xmm, ymm or zmm register other than by an unaligned or
  scalar move, and where a vector path of factoring/paths.txt built for i686 (of those in
  PATHS, where given) has no function in FILE (then the check would not see it).

Every function is scanned, not only those named for a path: a helper of a path's file that
the compiler did not inline is compiled for the path's target too. Legacy SSE arithmetic on
memory (pmulld 0x40(%esp),%xmm0) faults unless the address is 16-byte aligned; aligned moves
(movdqa, vmovdqa, movaps) fault likewise; and VEX arithmetic on the stack reads a vector that
the vector paths are written never to keep there.
"""

import argparse
import re
import subprocess
import sys

import paths  # beside this script

# Moves that take any address, and the scalar or partial moves that read or write at most 8
# bytes.
UNALIGNED = re.compile(
    r"^v?(movups|movupd|movdqu(8|16|32|64)?|lddqu|movd|movq|movss|movsd|movlps|movhps|movlpd|"
    r"movhpd|pinsr[bwdq]|pextr[bwdq]|insertps|extractps|broadcast(ss|sd|i128|f128)|"
    r"pbroadcast[bwdq]|inserti128|extracti128|insertf128|extractf128|p?maskmov\w*)[lqwb]?$")
VECTOR = re.compile(r"%[xyz]mm\d+")
STACK = re.compile(r"\(%e[sb]p[,)]")


def functions(disassembly):
    """(name, instruction lines) of each function of objdump -d's output."""
    name, lines = None, []
    for line in disassembly.splitlines():
        head = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if head:
            if name:
                yield name, lines
            name, lines = head.group(1), []
        elif name and re.match(r"^\s+[0-9a-f]+:\t", line):
            lines.append(line)
    if name:
        yield name, lines


def findings(disassembly):
    """The offending instructions, and the names of the functions that use vector registers."""
    found, vector_functions = [], []
    for name, lines in functions(disassembly):
        uses_vectors = False
        for line in lines:
            parts = line.split("\t")
            if len(parts) < 3 or not VECTOR.search(parts[2]):
                continue
            uses_vectors = True
            mnemonic = parts[2].split()[0]
            if STACK.search(parts[2]) and not UNALIGNED.match(mnemonic):
                found.append(f"{name}: {parts[2].strip()}")
        if uses_vectors:
            vector_functions.append(name)
    return found, vector_functions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    parser.add_argument("--built", help="the paths the build has, comma-separated (default: "
                        "every path of factoring/paths.txt for i686)")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    # A path that the configuration left out has no functions to look for; CI's verifier runs
    # require every path of the table.
    built = args.built.split(",") if args.built else None
    vector_paths = [path for path in paths.vector("i686") if built is None or path in built]
    failed = False
    for file in args.files:
        disassembly = subprocess.run([args.objdump, "-d", file], capture_output=True, text=True,
                                     check=True).stdout
        found, vector_functions = findings(disassembly)
        for line in found:
            print(f"{file}: a vector on the stack: {line}")
        names = [name for name, _ in functions(disassembly)]
        named = {path: [name for name in names if f"_{path}" in name] for path in vector_paths}
        missing = [path for path, names in named.items() if not names]
        for path in missing:
            print(f"{file}: no function of the {path} path to check")
        failed = failed or bool(found) or bool(missing)
        print(f"{file}: {len(vector_functions)} functions with vector registers "
              f"({', '.join(f'{path}: {len(names)}' for path, names in named.items())} "
              f"named for the vector paths), {len(found)} instructions with a vector on the stack")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
