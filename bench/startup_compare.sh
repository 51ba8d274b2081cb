#!/usr/bin/env bash
# startup_compare.sh BUILD_DIR [DISPLAY_NUMBER [RUNS]]
#
# Start-up of Kelvane-desktop side by side with kdiff3 and meld (apt-get install kdiff3
# meld): each program is started on two pairs of files, a small one (two C files of 60
# lines with three changed places) and a 1,000,000-byte one of 25,000 lines
# (textview_pair.py), and timed by startup_screen from exec until the display shows its
# settled comparison. Runs in an Xvfb of its own (display :DISPLAY_NUMBER, 77 unless
# given, 1600 x 1000) without a session bus (a bus of the harness's own made meld wait for
# its registration's time-out); the programs run in turn, each with a fresh home folder.
set -euo pipefail
build=$(cd "${1:?usage: startup_compare.sh BUILD_DIR [DISPLAY_NUMBER [RUNS]]}" && pwd)
number=${2:-77}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    sleep 0.1
done
export DISPLAY=":$number"

mkdir -p "$work/small" "$work/large"
python3 - "$work/small" <<'EOF'
import sys
from pathlib import Path
folder = Path(sys.argv[1])
lines = [f"int step{i}(int value) {{ return value * {i} + {i % 7}; }}" for i in range(60)]
changed = list(lines)
changed[12] = changed[12].replace("+", "-")
changed[30:32] = ["/* merged */ int step30(int value) { return value; }"]
changed.insert(48, "int extra(void) { return 0; }")
(folder / "left.c").write_text("\n".join(lines) + "\n")
(folder / "right.c").write_text("\n".join(changed) + "\n")
EOF
python3 "$here/textview_pair.py" "$work/large"

for pair in small large; do
    echo "== $pair pair: $(wc -c <"$work/$pair/left.c") and $(wc -c <"$work/$pair/right.c") bytes"
    "$build/bench/startup_screen" --runs "$runs" "$work/$pair/left.c" "$work/$pair/right.c"
done
