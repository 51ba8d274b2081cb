#!/bin/bash
# folderpaint_compare.sh BUILD LEFT RIGHT DISPLAY: two folder trees compared in one run by
# `diff -rq`, by the folder panel alone (BUILD/bench/folderview --time: from the start of the
# process until the trees are painted), by the whole program (BUILD/bin/Kelvane-desktop) and by
# Meld when it is installed. The last two are timed from their start until the screen of the
# X display DISPLAY (an Xvfb of its own, read about five times a second) last changed before
# it stayed still for 3 s; each program is ended after it. (xwd's dumps differ between two
# reads of the same screen: the pixels are read with ImageMagick.)
set -u
build=${1:?usage: folderpaint_compare.sh BUILD LEFT RIGHT DISPLAY}
left=${2:?}; right=${3:?}; display=${4:?}

seconds() { date +%s.%N; }

# settle COMMAND...: the seconds until the last change of the screen.
settle() {
    local start now sum last="" lastchange pid
    start=$(seconds); lastchange=$start
    DISPLAY=$display "$@" >/dev/null 2>&1 &
    pid=$!
    while true; do
        now=$(seconds)
        sum=$(DISPLAY=$display import -window root rgb:- 2>/dev/null | md5sum | cut -c1-32)
        if [ "$sum" != "$last" ]; then
            last=$sum; lastchange=$now
        fi
        if [ "$(echo "$now - $lastchange > 3" | bc)" = 1 ]; then break; fi
        if [ "$(echo "$now - $start > 150" | bc)" = 1 ]; then echo -n "(not settled) "; break; fi
    done
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    echo "$(echo "$lastchange - $start" | bc) s"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(seconds); diff -rq "$left" "$right" >/dev/null 2>&1
echo "diff -rq: $(echo "$(seconds) - $start" | bc) s"
for run in 1 2 3; do
    echo "folderview, run $run: $(DISPLAY=$display HOME=$(mktemp -d) "$build/bench/folderview" \
        "$left" "$right" --time 2>/dev/null)"
done
echo "Kelvane-desktop: $(settle env HOME="$(mktemp -d)" "$build/bin/Kelvane-desktop" \
    "$(realpath "$left")" "$(realpath "$right")" --Open)"
if command -v meld >/dev/null; then
    echo "meld: $(settle env HOME="$(mktemp -d)" meld "$left" "$right")"
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
