#!/usr/bin/env bash
# Builds the four shipped artifacts (the Linux program and its .deb, the .exe and its .zip) in
# two fresh clones of HEAD, at different paths, a while apart, and under another umask, time
# zone and locale, and fails if any differs. Needs what the release and windows-i686 presets
# need.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Globs, expanded in each clone.
artifacts="build/release/console/prime-factors build/release/prime-factors_*.deb
           build/windows-i686/console/prime-factors.exe build/windows-i686/prime-factors-*.zip"

build() {  # CLONE: prints the SHA-256 of each artifact
    git clone -q --no-local . "$1"
    (
        cd "$1"
        for preset in release windows-i686; do
            cmake --preset "$preset" -DBUILD_TESTING=OFF >/dev/null
            cmake --build --preset "$preset" >/dev/null
        done
        (cd build/release && cpack -G DEB >/dev/null 2>&1)
        (cd build/windows-i686 && cpack -G ZIP >/dev/null 2>&1)
        # shellcheck disable=SC2086  # the globs name one package each
        sha256sum $artifacts
    )
}

(umask 022 && TZ=UTC LC_ALL=C build "$work/a") >"$work/a.sums"
sleep 2  # a later second for every time the build might record
# A hardened machine's umask, a time zone 14 hours ahead and a UTF-8 locale.
(umask 077 && TZ=UTC-14 LC_ALL=C.UTF-8 build "$work/elsewhere/b") >"$work/b.sums"
cat "$work/a.sums"
if ! diff "$work/a.sums" "$work/b.sums"; then
    echo "reproducibility: the two builds differ"
    exit 1
fi
echo "reproducibility: $(wc -l <"$work/a.sums") artifacts byte-identical in two builds (umask 022 and 077)"
