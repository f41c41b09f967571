#!/usr/bin/env bash
# clang-format and clang-tidy over every C++ source; fails on any finding. The sources are the
# files git lists, tracked or not yet added but not ignored: a new kernel is linted before its
# first commit.
#
# Usage: tools/lint.sh [--build DIR] [format] [tidy] [tidy-fuzz] [tidy-aarch64]
#   With no part named, all four:
#   format        clang-format over every C++ source
#   tidy          clang-tidy over the sources of the native build, with the compile database of
#                 DIR (default build/ci, configured with the ci preset if missing)
#   tidy-fuzz     clang-tidy over fuzz/, with the fuzz preset's database (clang)
#   tidy-aarch64  clang-tidy over the files of the paths that only 64-bit ARM builds
#                 (factoring/paths.txt), with the linux-aarch64 preset's database (its cross
#                 compiler)
# The databases of the fuzz and linux-aarch64 presets are configured each time, in DIR/lint/:
# one left from before a change of the CMake files would name include folders and generated
# headers that are gone, and a folder of their own keeps them apart from those presets' own
# builds. Those configure steps require no test, as only their databases are read.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/ci
if [ "${1:-}" = --build ]; then
    build=$2
    shift 2
fi
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(format tidy tidy-fuzz tidy-aarch64)

sources() {  # git's patterns: the files of the work tree that match, tracked or untracked
    git ls-files --cached --others --exclude-standard -- "$@" |
        while read -r file; do [ ! -e "$file" ] || echo "$file"; done
}

database() {  # preset, build folder
    PRIME_FACTORS_REQUIRE_TESTS= cmake --preset "$1" -B "$2" >/dev/null
}

# The C++ sources of the paths built for 64-bit ARM and not for x86-64, where this runs: their
# files are named after them (factorize_NAME.cpp, prime_table_NAME.cpp).
arm_only_sources() {
    local name
    comm -13 <(tools/paths.py built x86_64 | sort) <(tools/paths.py built aarch64 | sort) |
        while read -r name; do sources "factoring/*_$name.cpp"; done
}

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

for part in "${parts[@]}"; do
    case $part in
        format)
            mapfile -t files < <(sources '*.cpp' '*.h')
            clang-format --dry-run -Werror "${files[@]}"
            echo "clang-format: ${#files[@]} files clean"
            ;;
        tidy)
            # The build whose tests run this is current; another is configured if missing.
            [ -f "$build/compile_commands.json" ] || database ci "$build"
            mapfile -t units < <(sources '*.cpp' | grep -v -e '^fuzz/' |
                grep -v -x -F -f <(arm_only_sources))
            tidy "$build" "${units[@]}"
            echo "clang-tidy: ${#units[@]} translation units clean"
            ;;
        tidy-fuzz)
            database fuzz "$build/lint/fuzz"
            mapfile -t units < <(sources 'fuzz/*.cpp')
            tidy "$build/lint/fuzz" "${units[@]}"
            echo "clang-tidy: ${#units[@]} translation units of fuzz/ clean"
            ;;
        tidy-aarch64)
            database linux-aarch64 "$build/lint/linux-aarch64"
            mapfile -t units < <(arm_only_sources)
            tidy "$build/lint/linux-aarch64" "${units[@]}"
            echo "clang-tidy: ${#units[@]} translation units of the 64-bit ARM paths clean"
            ;;
        *)
            echo "tools/lint.sh: no part $part" >&2
            exit 2
            ;;
    esac
done
