#!/usr/bin/env bash
# Installs every Debian package Kelvane needs to build, run and test.
# Installs only what is missing; does nothing when everything is present.
# Works as root or through sudo.
set -euo pipefail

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

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# Node.js with npm runs the S3 test server. Machines of this kind bring Node.js 20 with
# npm from outside Debian; Debian's npm package conflicts with that, so only a machine
# without node gets Debian's.
if ! command -v node >/dev/null 2>&1; then
    missing+=(nodejs npm)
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

if [ ${#missing[@]} -eq 0 ]; then
    install_s3_test_server
    exit 0
fi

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
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_s3_test_server
