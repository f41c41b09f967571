#!/usr/bin/env bash
# Runs the README's two commands, as the README's quick start writes them, in a fresh clone of
# HEAD as on a new machine of the kind the project is built on: the tools that such a machine lacks are hidden, each behind an empty
# file that cannot be run, in a mount namespace of this script's own (needs root). The test
# command must pass, naming what it skipped and why.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-local . "$work/clone"

# What a new machine does not have: qemu-user, wine, MinGW-w64, the aarch64 cross compiler,
# lintian, devscripts' hardening-check, clang-format and clang-tidy, hyperfine and gnuplot.
hidden=(/usr/bin/qemu-* /usr/bin/wine* /usr/bin/i686-w64-mingw32-* /usr/bin/aarch64-linux-gnu-*
        /usr/bin/lintian /usr/bin/hardening-check /usr/bin/clang-format* /usr/bin/clang-tidy*
        /usr/bin/hyperfine /usr/bin/gnuplot*)
: >"$work/absent"
chmod 0644 "$work/absent"

unshare --mount --propagation private bash -euo pipefail -s "$work" "${hidden[@]}" <<'INNER'
work=$1
shift
for tool in "$@"; do
    [ -e "$tool" ] && mount --bind "$work/absent" "$tool"
done
for tool in qemu-x86_64 wine lintian hardening-check clang-format clang-tidy; do
    if command -v "$tool" >/dev/null && [ -x "$(command -v "$tool")" ]; then
        echo "fresh machine: $tool is still there"
        exit 1
    fi
done
cd "$work/clone"
unset PRIME_FACTORS_REQUIRE_TESTS

mapfile -t commands < <(python3 tests/docs/run_docs.py quick-start --root .)
if [ "${#commands[@]}" -ne 2 ]; then
    echo "fresh machine: the README's quick start holds ${#commands[@]} commands, not 2"
    exit 1
fi
# The build writes its progress first, on the same output: what the program wrote ends it.
echo "== the README's first command, answering 360 and 0: ${commands[0]}"
printf '360\n0\n' | bash -c "${commands[0]}" >"$work/first.log" 2>&1 || {
    tail -n 40 "$work/first.log"
    exit 1
}
python3 - "$work/first.log" <<'CHECK'
import sys
sys.path.insert(0, "testing/texts")
import program_texts
expected = (program_texts.BANNER + program_texts.answer("360: 2^3 3^2 5")).encode()
with open(sys.argv[1], "rb") as f:
    written = f.read()
print(written[-len(expected):].decode(errors="replace"), end="")
sys.exit(0 if written.endswith(expected) else "fresh machine: the program's answer differs")
CHECK

echo "== the README's test command: ${commands[1]}"
bash -c "${commands[1]}" 2>&1 | tee "$work/ci.log"
for line in 'Skipped: not tested without qemu-x86_64: ' 'Skipped: not tested without lintian: ' \
            'Skipped: not tested without hardening-check: ' 'e2e\.[a-z0-9_]*\.cases .*Skipped' \
            'package.deb.lintian .*Skipped' 'package.deb.hardening_check .*Skipped' \
            'Skipped: not tested without clang-format: ' 'lint.format .*Skipped' \
            'lint.tidy .*Skipped' 'instructions\.[a-z0-9_]*\.program .*Skipped'; do
    if ! grep -q -- "$line" "$work/ci.log"; then
        echo "fresh machine: no line '$line'"
        exit 1
    fi
done
INNER
echo "fresh machine: the README's commands pass, skipping what needs the missing tools"
