#!/bin/bash
# zipfolder_compare.sh BUILD ZIP FOLDER [INNER]: a zip archive and the folder it was made from
# compared by content in one run, by `unzip` into a scratch folder followed by `diff -rq`, and
# by BUILD/bench/folderpairs (same-content mode, the archive read where it lies); then the
# comparison once more, stopped one second in, with the time it took to end. INNER is the
# folder inside the archive that matches FOLDER (the archive's root when not given).
#
#   zip -qr /tmp/include.zip include   (in /usr)
#   bench/zipfolder_compare.sh build /tmp/include.zip /usr/include include
set -u
build=${1:?usage: zipfolder_compare.sh BUILD ZIP FOLDER [INNER]}
archive=${2:?}; folder=${3:?}; inner=${4:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

seconds() { date +%s.%N; }

start=$(seconds)
unzip -q "$archive" -d "$scratch/x"
diff -rq "$scratch/x/$inner" "$folder" >/dev/null 2>&1
peer=$(echo "$(seconds) - $start" | bc)
rm -rf "$scratch/x"

start=$(seconds)
"$build/bench/folderpairs" --content=SAME_CONTENT "$archive|$inner" "$folder" >"$scratch/pairs" \
    2>"$scratch/log"
own=$(echo "$(seconds) - $start" | bc)

"$build/bench/folderpairs" --content=SAME_CONTENT --stop-after=1000 "$archive|$inner" "$folder" \
    >/dev/null 2>"$scratch/stop"

printf 'unzip + diff -rq: %.2f s\n' "$peer"
printf 'folderpairs:      %.2f s (%.1fx); %s\n' "$own" "$(echo "$own / $peer" | bc -l)" \
    "$(tail -1 "$scratch/log")"
printf 'pairs: %s\n' "$(cut -f1 "$scratch/pairs" | sort | uniq -c | tr -s ' \n' ' ')"
grep -h 'stop' "$scratch/stop"
