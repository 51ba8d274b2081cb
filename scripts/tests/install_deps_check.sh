#!/usr/bin/env bash
# Runs scripts/install-deps.sh on a played machine: stand-ins for dpkg-query, apt-get, id, sudo,
# node and npm on a PATH of their own record what the script asks of them. The stand-in sudo
# clears the environment as sudo's defaults do.
set -uo pipefail

script="$(cd "$(dirname "$0")/.." && pwd)/install-deps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
base="$work/base"
extra="$work/extra"
log="$work/log"
mkdir -p "$base"

for tool in grep cmp mkdir cp dirname env cat ln rm; do
    ln -s "$(command -v "$tool")" "$base/$tool"
done

# Every package counts as installed except those listed in $work/missing; the nodejs package
# provides what $work/provides says.
cat >"$base/dpkg-query" <<STUB
#!/bin/sh
for last; do :; done
case "\$*" in
    *Provides*) cat "$work/provides" 2>/dev/null; exit 0 ;;
esac
if grep -qx "\$last" "$work/missing" 2>/dev/null; then exit 1; fi
printf 'install ok installed'
STUB
cat >"$base/id" <<STUB
#!/bin/sh
cat "$work/uid"
STUB
cat >"$base/sudo" <<STUB
#!/bin/sh
exec "$base/env" -i PATH="$extra:$base" "\$@"
STUB
# Installing npm puts it on the PATH.
cat >"$base/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$* DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-}" >>"$log"
case " \$* " in *" npm "*) ln -sf "$work/npm" "$extra/npm" ;; esac
exit 0
STUB
cat >"$work/node" <<STUB
#!/bin/sh
exit 0
STUB
cat >"$work/npm" <<STUB
#!/bin/sh
echo "npm \$* in \$PWD" >>"$log"
mkdir -p node_modules/s3rver node_modules/@smithy/signature-v4
echo '{}' >node_modules/s3rver/package.json
echo '{}' >node_modules/@smithy/signature-v4/package.json
STUB
chmod +x "$base"/dpkg-query "$base"/id "$base"/sudo "$base"/apt-get "$work/node" "$work/npm"

failures=0
passes=0
output=""
status=0

# run_case NAME UID TOOLS MISSING PROVIDES ARGS...: TOOLS is "node", "node npm" or "".
run_case() {
    local name="$1" uid="$2" tools="$3" missing="$4" provides="$5"
    shift 5
    current="$name"
    rm -rf "$extra" "$work/build" && mkdir -p "$extra"
    : >"$log"
    echo "$uid" >"$work/uid"
    printf '%s\n' $missing >"$work/missing"
    printf '%s' "$provides" >"$work/provides"
    for tool in $tools; do ln -s "$work/$tool" "$extra/$tool"; done
    output="$(PATH="$extra:$base" KELVANE_BUILD_DIR="$work/build" \
        "$BASH" "$script" "$@" 2>&1)"
    status=$?
}

check() {
    if "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAILED [$current]: $*"
        echo "  exit status: $status"
        echo "  output: $output"
        echo "  log: $(cat "$log")"
    fi
}
exits() { [ "$status" -eq "$1" ]; }
logs() { grep -q -- "$1" "$log"; }
logs_not() { ! grep -q -- "$1" "$log"; }
says() { case "$output" in *"$1"*) return 0 ;; esac; return 1; }
says_not() { ! says "$1"; }

run_case "running needs no npm" 0 "node" "" "npm"
check exits 0
check logs_not "npm"
check says_not "command not found"

run_case "running installs no Node.js" 0 "" "" ""
check exits 0
check logs_not "apt-get"

run_case "the tests' node brings no npm though its package says it does" 0 "node" "" "npm" --tests
check exits 1
check says "node is on the PATH but npm is not"
check says_not "command not found"
check logs_not "apt-get"

run_case "the tests' node comes from no package and brings no npm" 0 "node" "nodejs" "" --tests
check exits 1
check says "node is on the PATH but npm is not"
check logs_not "apt-get"

run_case "the tests' node is Debian's, without npm" 0 "node" "" "" --tests
check exits 0
check logs "apt-get install .* npm DEBIAN_FRONTEND=noninteractive"
check logs "npm ci .* in $work/build/npm/s3server"

run_case "the tests install the server once" 0 "node npm" "" "" --tests
check exits 0
check logs "npm ci"
: >"$log"
output="$(PATH="$extra:$base" KELVANE_BUILD_DIR="$work/build" "$BASH" "$script" --tests 2>&1)"
status=$?
check exits 0
check logs_not "npm"

run_case "through sudo the installation stays unattended" 1000 "" "xauth" ""
check exits 0
check logs "apt-get update -qq DEBIAN_FRONTEND=noninteractive"
check logs "apt-get install .* xauth DEBIAN_FRONTEND=noninteractive"

run_case "an unknown argument is refused" 0 "" "" "" --frobnicate
check exits 2
check says "unknown argument"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
