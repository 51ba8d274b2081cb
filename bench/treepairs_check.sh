#!/bin/sh
# treepairs_check.sh TREEPAIRS: runs the treepairs program on the fixtures beside this script
# and compares its output with the pair trees worked out by hand. Exit status 0 when all agree.
set -u
tool=${1:?usage: treepairs_check.sh TREEPAIRS}
dir=$(dirname "$0")/treepairs_fixtures
status=0
for expected in "$dir"/*.expected; do
    case=${expected%.expected}
    if "$tool" "$case.left" "$case.right" 2>/dev/null | diff -u "$expected" -; then
        echo "ok   $(basename "$case")"
    else
        echo "FAIL $(basename "$case")"
        status=1
    fi
done
exit $status
