#!/usr/bin/env python3
"""Makes a package with CPack in a build tree and checks what it holds, or lints the man page.

Usage: check_package.py deb BUILD_DIR VERSION ARCHITECTURE [EMULATOR...]
       check_package.py zip BUILD_DIR VERSION [EMULATOR...]
       check_package.py man MAN_PAGE
"""

import os
import subprocess
import sys
import tempfile
import zipfile

TIMEOUT = 120
EXAMPLE_INPUT = b"360 7 0\n"
EXAMPLE_ANSWER = b"360  =  2^3 x 3^2 x 5\n\nInput zero or natural number\n7 is a prime\n"


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, name, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": {detail}"))
        self.failed += 0 if ok else 1


def run(command, **options):
    return subprocess.run(command, capture_output=True, timeout=TIMEOUT, **options)


def cpack(build_dir, generator, checks):
    made = run(["cpack", "-G", generator], cwd=build_dir)
    checks.check(f"cpack -G {generator}", made.returncode == 0, made.stderr.decode()[-2000:])
    return made.returncode == 0


def check_program(checks, name, program, version, newline):
    shown = run(program + ["--version"])
    checks.check(f"{name} --version", shown.stdout == f"prime-factors {version}".encode() + newline,
                 repr(shown.stdout))
    answered = run(program, input=EXAMPLE_INPUT)
    checks.check(f"{name} answers", EXAMPLE_ANSWER.replace(b"\n", newline) in answered.stdout,
                 repr(answered.stdout[-200:]))


def check_deb(build_dir, version, architecture, emulator, checks):
    deb = os.path.join(build_dir, f"prime-factors_{version}_{architecture}.deb")
    if not cpack(build_dir, "DEB", checks) or not os.path.exists(deb):
        checks.check("the .deb exists", False, deb)
        return
    fields = {}
    for line in run(["dpkg-deb", "-f", deb]).stdout.decode().splitlines():
        key, _, value = line.partition(":")
        if not line.startswith(" "):
            fields[key] = value.strip()
    for key, expected in (("Package", "prime-factors"), ("Version", version), ("Section", "math"),
                          ("Architecture", architecture)):
        checks.check(f"field {key}", fields.get(key) == expected, repr(fields.get(key)))
    for key in ("Maintainer", "Description"):
        checks.check(f"field {key}", bool(fields.get(key)), repr(fields.get(key)))
    with tempfile.TemporaryDirectory() as root:
        run(["dpkg-deb", "-x", deb, root], check=True)
        program = os.path.join(root, "usr", "bin", "prime-factors")
        man_page = os.path.join(root, "usr", "share", "man", "man1", "prime-factors.1")
        checks.check("holds /usr/bin/prime-factors", os.access(program, os.X_OK))
        checks.check("holds the man page", os.path.exists(man_page))
        # A static program needs no package; a dynamic one needs at least the C library.
        static = b"statically linked" in run(["file", "-L", program]).stdout
        depends = fields.get("Depends", "")
        checks.check("dependencies match the linking", (depends == "") if static else "libc6" in depends,
                     f"static {static}, Depends {depends!r}")
        check_program(checks, "the packaged program", emulator + [program], version, b"\n")


def check_zip(build_dir, version, emulator, checks):
    archive = os.path.join(build_dir, f"prime-factors-{version}-win32.zip")
    if not cpack(build_dir, "ZIP", checks) or not os.path.exists(archive):
        checks.check("the .zip exists", False, archive)
        return
    with zipfile.ZipFile(archive) as z:
        names = {os.path.basename(n): n for n in z.namelist() if not n.endswith("/")}
        print("\n".join(sorted(z.namelist())))
        checks.check("holds prime-factors.exe and README.md",
                     sorted(names) == ["README.md", "prime-factors.exe"], sorted(names))
        with tempfile.TemporaryDirectory() as root:
            z.extractall(root)
            exe = os.path.join(root, names.get("prime-factors.exe", "missing"))
            if not os.path.exists(exe):
                return
            with open(exe, "rb") as f:
                image = f.read()
            # VERSIONINFO keeps its keys and values as UTF-16 strings.
            for text in ("FileDescription", "ProductName", "FileVersion", "ProductVersion",
                         "OriginalFilename", "prime-factors.exe", version):
                checks.check(f"version resource holds {text}", text.encode("utf-16-le") in image)
            if emulator:
                check_program(checks, "the zipped program", emulator + [exe], version, b"\r\n")


def check_man(page, checks):
    lint = run(["groff", "-man", "-ww", "-z", page])
    checks.check("man page lints clean", lint.returncode == 0 and not lint.stderr,
                 lint.stderr.decode())
    with open(page, encoding="utf-8") as f:
        text = f.read()
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
        checks.check(f"man page has {section}", f".SH {section}" in text)
    checks.check("man page refers to factor(1)", ".BR factor (1)" in text)


def main():
    checks = Checks()
    kind = sys.argv[1]
    if kind == "deb":
        check_deb(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:], checks)
    elif kind == "zip":
        check_zip(sys.argv[2], sys.argv[3], sys.argv[4:], checks)
    else:
        check_man(sys.argv[2], checks)
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
