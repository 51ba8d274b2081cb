#!/usr/bin/env bash
# The `program` target that `make run` builds brings everything the program runs with (both
# programs, the bin/Kelvane link, every bundle of the installation, the context-menu library)
# and nothing of the tests or the benchmarks.
#   program_target_check.sh BUILD_DIR [NINJA]
set -uo pipefail
build_dir="$1"
ninja="${2:-ninja}"

commands="$("$ninja" -C "$build_dir" -t commands program)" || {
    echo "FAILED: the build tree has no target 'program'"
    exit 1
}
failures=0
passes=0
expect() {
    if grep -qF -- "$1" <<<"$commands"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: building 'program' does not make $1"
    fi
}
expect "-o bin/Kelvane-desktop"
expect "-o bin/Kelvane-forward"
expect "create_symlink Kelvane-desktop"
expect "-o lib/libQuillShellEx.so"
bundles="$("$ninja" -C "$build_dir" -t targets all | grep -o '^lib/kelvane/bundles/[^:]*\.so')"
[ -n "$bundles" ] || { echo "FAILED: the build tree lists no bundles"; exit 1; }
for bundle in $bundles; do
    expect "-o $bundle"
done

extra="$(grep -oE -- '-o ([^ ]*/)?(tests|bench|fixtures)/[^ ]*' <<<"$commands")"
if [ -n "$extra" ]; then
    failures=$((failures + 1))
    echo "FAILED: building 'program' also makes:"
    echo "$extra" | head -20
else
    passes=$((passes + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
