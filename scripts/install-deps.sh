#!/usr/bin/env bash
# Installs the Debian packages Kelvane needs to build and run; only those that are missing, and
# nothing when everything is present. Works as root or through sudo.
#
#   install-deps.sh           what building and running the program needs
#   install-deps.sh --tests   also Node.js with npm and the S3 test server that the S3 tests and
#                             benchmarks start, put into the build tree named by
#                             KELVANE_BUILD_DIR (default build/)
#
# Running the program needs neither npm nor its registry.
set -euo pipefail

with_tests=false
for argument in "$@"; do
    case "$argument" in
        --tests) with_tests=true ;;
        *)
            echo "install-deps: unknown argument '$argument' (usage: install-deps.sh [--tests])" >&2
            exit 2
            ;;
    esac
done

packages=(
    g++ cmake ninja-build ccache pkg-config make
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libgl-dev
    libzip-dev libeigen3-dev libicu-dev libssl-dev libcrypt-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    # The clang_tidy test checks the product code with them.
    clang-tidy-14 python3
    # The HTTPS tests make their certificates with the openssl program; the remote items
    # benchmark measures itself against the curl program.
    openssl curl
)

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for package in "${packages[@]}"; do
    is_installed "$package" || missing+=("$package")
done

# Node.js with npm runs the S3 test server. Machines of this kind bring Node.js 20 from outside
# Debian, in a package that carries npm and conflicts with Debian's npm package. A machine
# without node gets Debian's Node.js and npm; one with Debian's own Node.js but no npm gets
# Debian's npm; any other node without npm is left to its owner, since Debian's npm would
# either conflict with it or bring a second Node.js.
if $with_tests && ! command -v npm >/dev/null 2>&1; then
    if ! command -v node >/dev/null 2>&1; then
        missing+=(nodejs npm)
    elif is_installed nodejs && ! dpkg-query -W -f='${Provides}' nodejs 2>/dev/null | grep -qw npm; then
        missing+=(npm)
    else
        echo "install-deps: node is on the PATH but npm is not; the S3 tests need npm to" >&2
        echo "  install their test server. Install the npm that belongs to this Node.js (or" >&2
        echo "  remove this Node.js, so that Debian's comes with its npm) and run this again." >&2
        exit 1
    fi
fi

# The S3 test server and AWS's own request signer, pinned by the committed lock file, go into
# the build tree (npm/s3server), where the S3 tests and benchmarks look for them. Quiet when
# they are there already with the same lock file.
install_s3_test_server() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    local source_dir="$root/filesystems/s3/tests/server"
    local build_dir="${KELVANE_BUILD_DIR:-${BUILD_DIR:-build}}"
    case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
    local target_dir="$build_dir/npm/s3server"
    if cmp -s "$source_dir/package-lock.json" "$target_dir/package-lock.json" \
        && [ -f "$target_dir/node_modules/s3rver/package.json" ] \
        && [ -f "$target_dir/node_modules/@smithy/signature-v4/package.json" ]; then
        return 0
    fi
    echo "install-deps: installing the S3 test server into $target_dir"
    mkdir -p "$target_dir"
    cp "$source_dir/package.json" "$target_dir/package.json"
    cp "$source_dir/package-lock.json" "$target_dir/package-lock.json"
    (cd "$target_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        run_as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        run_as_root=(sudo)
    else
        echo "install-deps: these packages are missing and neither root nor sudo is available:" >&2
        echo "  ${missing[*]}" >&2
        exit 1
    fi
    echo "install-deps: installing ${missing[*]}"
    # sudo drops the caller's environment, so the setting goes on the command itself.
    "${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $with_tests; then
    install_s3_test_server
fi
