#!/bin/sh
# textblocks on inputs that are not regular files: each ends at once with status 1 and a
# message naming the input, never waiting for a writer. And the tool of the text engine needs
# Qt Core alone: none of the project's libraries, no other Qt library.
#   textblocks_check.sh TEXTBLOCKS
set -u
tool="$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf 'a\nb\n' > "$folder/plain.txt"
mkfifo "$folder/fifo"
failed=0
check() { # name, expected status, expected text, arguments...
    name="$1" status="$2" text="$3"
    shift 3
    output=$(timeout 10 "$tool" "$@" 2>&1 >/dev/null)
    got=$?
    if [ "$got" != "$status" ] || ! printf '%s' "$output" | grep -q -- "$text"; then
        echo "FAIL $name: status $got, said: $output"
        failed=1
    else
        echo "ok   $name"
    fi
}
check "fifo on the left" 1 "$folder/fifo: not a regular file" "$folder/fifo" "$folder/plain.txt"
check "fifo on the right" 1 "$folder/fifo: not a regular file" "$folder/plain.txt" "$folder/fifo"
check "a folder" 1 "$folder: not a regular file" "$folder" "$folder/plain.txt"
check "a device" 1 "/dev/zero: not a regular file" /dev/zero "$folder/plain.txt"
check "two files" 0 "read" "$folder/plain.txt" "$folder/plain.txt"
libraries=$(readelf -d "$tool" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if printf '%s\n' "$libraries" | grep -Eq '^libKelvane|^libQt6[^C]|^libQt6C[^o]'; then
    echo "FAIL the libraries it needs:" $libraries
    failed=1
else
    echo "ok   Qt Core alone:" $libraries
fi
exit $failed
