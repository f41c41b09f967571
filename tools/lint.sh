#!/usr/bin/env bash
# clang-format and clang-tidy over every C++ source; fails on any finding.
# Needs the compile databases of the ci and fuzz presets (it configures them if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/ci/compile_commands.json ] || cmake --preset ci >/dev/null
[ -f build/fuzz/compile_commands.json ] || cmake --preset fuzz >/dev/null

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files clean"

tidy() {  # compile database, files...
    local database=$1
    shift
    # clang-tidy counts the warnings it suppressed in headers on stderr; only findings matter.
    printf '%s\n' "$@" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$database" --quiet \
        2> >(grep -v -E '^[0-9]+ warnings? generated\.$' >&2)
}
mapfile -t units < <(git ls-files '*.cpp' | grep -v '^fuzz/')
mapfile -t fuzz_units < <(git ls-files 'fuzz/*.cpp')
tidy build/ci "${units[@]}"
tidy build/fuzz "${fuzz_units[@]}"
echo "clang-tidy: ${#units[@]} + ${#fuzz_units[@]} translation units clean"
