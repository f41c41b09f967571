#!/usr/bin/env bash
# clang-format and clang-tidy over every C++ source; fails on any finding.
# Needs the compile databases of the ci, fuzz and linux-aarch64 presets (it configures them if
# missing): the NEON path is compiled, and so checked, only for 64-bit ARM.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/ci/compile_commands.json ] || cmake --preset ci >/dev/null
[ -f build/fuzz/compile_commands.json ] || cmake --preset fuzz >/dev/null
[ -f build/linux-aarch64/compile_commands.json ] || cmake --preset linux-aarch64 >/dev/null

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files clean"

tidy() {  # compile database, files...
    local database=$1
    shift
    # clang-tidy counts the warnings it suppressed in headers on stderr; only findings matter.
    # GCC's flags that clang does not take for a target (stack clash protection on AArch64) are
    # no finding either.
    printf '%s\n' "$@" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$database" --quiet \
        --extra-arg=-Wno-unused-command-line-argument \
        2> >(grep -v -E '^[0-9]+ warnings? generated\.$' >&2)
}
mapfile -t units < <(git ls-files '*.cpp' | grep -v -e '^fuzz/' -e '_neon\.cpp$')
mapfile -t fuzz_units < <(git ls-files 'fuzz/*.cpp')
mapfile -t arm_units < <(git ls-files '*_neon.cpp')
tidy build/ci "${units[@]}"
tidy build/fuzz "${fuzz_units[@]}"
tidy build/linux-aarch64 "${arm_units[@]}"
echo "clang-tidy: ${#units[@]} + ${#fuzz_units[@]} + ${#arm_units[@]} translation units clean"
