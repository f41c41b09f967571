#!/usr/bin/env python3
"""Makes a package with CPack in a build tree and checks what it holds, or lints the man page.

Usage: check_package.py deb BUILD_DIR VERSION ARCHITECTURE HARDENING [EMULATOR...]
       check_package.py lintian DEB
       check_package.py hardening-check DEB HARDENING
       check_package.py zip BUILD_DIR VERSION [EMULATOR...]
       check_package.py man MAN_PAGE

HARDENING is how the program is expected to be hardened: gcc (everything), clang (all but
fortified printf-style calls, which clang cannot make of glibc's), or none (a debug or
sanitizer build).
"""

import gzip
import os
import re
import shutil
import sys
import tempfile
import zipfile

TESTING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing")
sys.path.insert(0, os.path.join(TESTING, "texts"))
sys.path.insert(0, TESTING)
import emulated_run  # noqa: E402  (a run that rides out wine's lost server)
import program_texts  # noqa: E402  (the program's texts, written once for the tests)
from first_difference import report  # noqa: E402  (expected beside got, where they differ)

TIMEOUT = 120
EXAMPLE_INPUT = b"360 7 0\n"
PACKAGING_README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "packaging", "README.md")
# The line above the table of what each package holds, which the package tests hold to it.
PACKAGES_TABLE = ("<!-- each package's files and dependencies, as package.deb and package.zip "
                  "find them -->\n")
EXAMPLE_OUTPUT = (program_texts.BANNER + program_texts.answers(["360: 2^3 3^2 5", "7: 7"])).encode()


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, name, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": {detail}"))
        self.failed += 0 if ok else 1


def run(command, **options):
    return emulated_run.run(command, capture_output=True, timeout=TIMEOUT, **options)


def cpack(build_dir, generator, checks):
    # The strictest umask a builder has: nothing in a package may depend on it.
    made = run(["cpack", "-G", generator], cwd=build_dir, preexec_fn=lambda: os.umask(0o077))
    checks.check(f"cpack -G {generator}", made.returncode == 0, made.stderr.decode()[-2000:])
    return made.returncode == 0


def check_program(checks, name, program, version, newline):
    shown = run(program + ["--version"])
    expected = program_texts.text("version", version).encode().replace(b"\n", newline)
    checks.check(f"{name} --version", shown.stdout == expected, report(expected, shown.stdout))
    answered = run(program, input=EXAMPLE_INPUT)
    expected = EXAMPLE_OUTPUT.replace(b"\n", newline)
    checks.check(f"{name} answers", answered.stdout == expected, report(expected, answered.stdout))


def check_deb(build_dir, version, architecture, hardening, emulator, checks):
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
        checks.check(f"field {key}", fields.get(key) == expected,
                     f"{fields.get(key)!r}, expected {expected!r}")
    for key in ("Maintainer", "Description"):
        checks.check(f"field {key}", bool(fields.get(key)),
                     f"{fields.get(key)!r}, expected a value")
    check_deb_modes(checks, deb)
    if hardening != "none":  # a debug or sanitizer build's .deb, never shipped, needs more
        listing = run_text(["dpkg-deb", "-c", deb]).splitlines()
        check_documented(checks, ".deb", [line.split()[-1].lstrip(".") for line in listing
                                          if not line.endswith("/")],
                         [re.sub(r" \(.*\)", "", d).strip()
                          for d in fields.get("Depends", "").split(",") if d.strip()])
    with tempfile.TemporaryDirectory() as root:
        run(["dpkg-deb", "-x", deb, root], check=True)
        program = os.path.join(root, "usr", "bin", "prime-factors")
        man_page = os.path.join(root, "usr", "share", "man", "man1", "prime-factors.1.gz")
        docs = os.path.join(root, "usr", "share", "doc", "prime-factors")
        checks.check("holds /usr/bin/prime-factors", os.access(program, os.X_OK))
        checks.check("holds the man page, compressed", is_gzip(man_page))
        check_debian_docs(checks, docs, version)
        # A static program needs no package; a dynamic one needs at least the C library.
        static = b"statically linked" in run(["file", "-L", program]).stdout
        depends = fields.get("Depends", "")
        checks.check("dependencies match the linking", (depends == "") if static else "libc6" in depends,
                     f"static {static}, Depends {depends!r}, expected "
                     + ("none" if static else "libc6 among them"))
        check_program(checks, "the packaged program", emulator + [program], version, b"\n")
        if hardening != "none":
            check_elf_hardening(checks, program, os.path.join(build_dir, "factoring"),
                                fortified=hardening == "gcc")


def check_documented(checks, kind, files, depends):
    """packaging/README.md's rows of the package, as its files and dependencies make them: a row
    for each file, then one for each dependency."""
    expected = ([f"| {kind} | `{name}` |" for name in sorted(files)]
                + [f"| {kind} | depends on `{name}` |" for name in sorted(depends)])
    with open(PACKAGING_README, encoding="utf-8") as f:
        table = f.read().partition(PACKAGES_TABLE)[2].partition("\n\n")[0]
    rows = [line for line in table.splitlines() if line.startswith(f"| {kind} |")]
    checks.check(f"packaging/README.md lists the {kind}'s files and dependencies",
                 rows == expected,
                 "the package makes the rows\n" + "\n".join(expected) + "\nthe page has\n"
                 + ("\n".join(rows) or "no row"))


def check_deb_modes(checks, deb):
    """Modes as Debian wants them, though cpack ran under umask 077: directories 0755, the
    program 0755, every other file 0644, and every ar member of the .deb 100644."""
    with open(deb, "rb") as f:
        image = f.read()
    modes, at = [], 8
    while at + 60 <= len(image):
        size = int(image[at + 48:at + 58])
        modes.append(image[at + 40:at + 48].strip().decode())
        at += 60 + size + size % 2
    checks.check("ar members 100644", image[:8] == b"!<arch>\n" and modes == ["100644"] * 3,
                 f"{image[:8]!r} and the modes {modes}, expected b'!<arch>\\n' and "
                 f"{['100644'] * 3}")
    listing = run_text(["dpkg-deb", "-c", deb]).splitlines()
    wrong = [line for line in listing
             if not line.startswith("drwxr-xr-x root/root " if line.endswith("/") else
                                    "-rwxr-xr-x root/root " if line.endswith("/usr/bin/prime-factors")
                                    else "-rw-r--r-- root/root ")]
    checks.check("modes and owners of every entry", listing and not wrong,
                 f"{wrong or 'no entries'}; expected root/root, drwxr-xr-x for a directory, "
                 "-rwxr-xr-x for the program, -rw-r--r-- for any other file")


def is_gzip(path):
    with open(path, "rb") as f:
        return f.read(2) == b"\x1f\x8b"


def check_debian_docs(checks, docs, version):
    copyright_file = os.path.join(docs, "copyright")
    text = open(copyright_file, encoding="utf-8").read() if os.path.exists(copyright_file) else ""
    checks.check("copyright in Debian's machine-readable format",
                 text.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                 "copyright-format/1.0/") and "License: Expat" in text
                 and "Permission is hereby granted" in text,
                 f"{text[:200]!r}, expected Debian's copyright format 1.0 with the Expat license")
    changelog = os.path.join(docs, "changelog.gz")
    entries = []
    if os.path.exists(changelog) and is_gzip(changelog):
        with gzip.open(changelog, "rt", encoding="utf-8") as f:
            entries = re.findall(r"^prime-factors \(([^)]+)\) unstable; urgency=medium$", f.read(),
                                 re.MULTILINE)
    checks.check("changelog.gz starts with this version and holds the earlier ones",
                 entries[:1] == [version] and {"1.0.0", "1.1.0"} <= set(entries),
                 f"{entries}, expected {version} first, 1.0.0 and 1.1.0 among them")


def run_text(command):
    return run(command).stdout.decode(errors="replace")


def check_elf_hardening(checks, program, library_dir, fortified):
    """The hardening of the program, read off the ELF file."""
    headers = run_text(["readelf", "-hlW", program])
    dynamic = run_text(["readelf", "-dW", program])
    symbols = run_text(["readelf", "--dyn-syms", "-W", program])
    checks.check("position-independent executable",
                 "DYN (Position-Independent Executable" in headers and "PIE" in dynamic)
    checks.check("read-only relocations", re.search(r"^\s+GNU_RELRO\s", headers, re.M) is not None)
    checks.check("immediate binding", "BIND_NOW" in dynamic and "NOW" in dynamic)
    stack = re.search(r"^\s+GNU_STACK\s.*\s(R?W?E?)\s+0x10$", headers, re.M)
    checks.check("stack not executable", stack is not None and "E" not in stack.group(1),
                 stack.group(0) if stack else "no GNU_STACK")
    checks.check("stack protector", "__stack_chk_fail" in symbols)
    if fortified:
        checks.check("fortified libc calls", re.search(r"\b__\w+_chk\b", symbols) is not None)
    if "X86-64" not in headers:
        return
    code = run_text(["objdump", "-d", "--no-show-raw-insn", program])
    checks.check("stack clash probes",
                 re.search(r"sub\s+\$0x1000,%rsp\n.*(or|mov)q?\s+\$0x0,\(%rsp\)", code) is not None)
    # The program's own objects are built for control-flow protection; the C library's start
    # files on this system may not be, which leaves the linked program unmarked.
    library = os.path.join(library_dir, "libfactoring.a")
    if os.path.exists(library):
        notes = run_text(["readelf", "-nW", library])
        objects = notes.count("File: ")
        marked = len(re.findall(r"x86 feature: IBT, SHSTK", notes))
        checks.check("control-flow protection in every object of the factoring library",
                     objects > 0 and marked == objects, f"{marked} of {objects}")


def check_hardening_check(checks, deb, hardening):
    """Debian's hardening-check on the packaged program. Debian 12's C library start files
    carry no IBT/SHSTK marks, so no program linked here has them: control-flow protection is
    not asked (check_elf_hardening checks the program's own objects for it)."""
    with tempfile.TemporaryDirectory() as root:
        run(["dpkg-deb", "-x", deb, root], check=True)
        program = os.path.join(root, "usr", "bin", "prime-factors")
        report = run(["hardening-check", "--nocfprotection"]
                     + ([] if hardening == "gcc" else ["--nofortify"]) + [program])
        checks.check("hardening-check", report.returncode == 0, report.stdout.decode())


def check_lintian(checks, deb):
    report = run(["lintian", "--fail-on", "error,warning", deb])
    tags = [line for line in report.stdout.decode().splitlines() if re.match(r"^[EW]: ", line)]
    checks.check("lintian: no error and no warning", report.returncode == 0 and not tags,
                 "\n".join(tags) or report.stderr.decode()[-500:])


def check_pe_hardening(checks, exe):
    objdump = shutil.which("i686-w64-mingw32-objdump") or shutil.which("objdump")
    headers = run_text([objdump, "-p", exe]) if objdump else ""
    for flag in ("DYNAMIC_BASE", "NX_COMPAT"):
        checks.check(f"the .exe has {flag}", re.search(rf"^\s+{flag}$", headers, re.M) is not None)


def check_zip(build_dir, version, emulator, checks):
    archive = os.path.join(build_dir, f"prime-factors-{version}-win32.zip")
    if not cpack(build_dir, "ZIP", checks) or not os.path.exists(archive):
        checks.check("the .zip exists", False, archive)
        return
    with zipfile.ZipFile(archive) as z:
        names = {os.path.basename(n): n for n in z.namelist() if not n.endswith("/")}
        print("\n".join(sorted(z.namelist())))
        expected = ["LICENSE", "README.md", "prime-factors.exe"]
        checks.check("holds prime-factors.exe, README.md and LICENSE", sorted(names) == expected,
                     f"{sorted(names)}, expected {expected}")
        # The files sit in one folder, named as the .zip; the page names it by VERSION.
        check_documented(checks, ".zip",
                         [n.replace(version, "VERSION") for n in names.values()], [])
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
            check_pe_hardening(checks, exe)
            if emulator:
                check_program(checks, "the zipped program", emulator + [exe], version, b"\r\n")


def check_man(page, checks):
    lint = run(["groff", "-man", "-ww", "-z", page])
    checks.check("man page lints clean", lint.returncode == 0 and not lint.stderr,
                 lint.stderr.decode())
    with open(page, encoding="utf-8") as f:
        text = f.read()
    sections = re.findall(r"^\.SH (.*)$", text, re.MULTILINE)
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
        checks.check(f"man page has {section}", section in sections,
                     f"its sections are {', '.join(sections)}")
    see_also = text.partition(".SH SEE ALSO\n")[2].partition("\n.SH ")[0]
    checks.check("man page refers to factor(1)", ".BR factor (1)" in see_also,
                 f"its SEE ALSO is {see_also.strip()!r}, without \".BR factor (1)\"")


def main():
    checks = Checks()
    kind = sys.argv[1]
    if kind == "deb":
        check_deb(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:], checks)
    elif kind == "lintian":
        check_lintian(checks, sys.argv[2])
    elif kind == "hardening-check":
        check_hardening_check(checks, sys.argv[2], sys.argv[3])
    elif kind == "zip":
        check_zip(sys.argv[2], sys.argv[3], sys.argv[4:], checks)
    else:
        check_man(sys.argv[2], checks)
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
