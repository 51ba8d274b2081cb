#!/bin/sh
# blockdiagramshots.sh BUILD [OUT]   (OUT defaults to ./blockdiagram-shots)
#
# Screenshots of the block-diagram viewers in the real program, as a user opens them with
# "Kelvane-desktop LEFT RIGHT --Open" (or one model alone), under Xvfb when no display is set:
#   pairstates.png   two diagrams coloured by the state of their pairs
#   chart.png        a chart pair with its curved transitions
#   chartText.png    a pair of chart scripts: text pages, the details' overview and strip
#   problems.png     the problem list of a pair whose right model reported problems
#   modelviewer.png  one model in the single-model viewer
# The pairs are the views' test fixtures, each with a right side edited here, and the
# script pair in bench/blockdiagramshots. Keys are sent with xdotool; images taken with
# ImageMagick's import.
set -eu
BUILD=$(cd "${1:?usage: blockdiagramshots.sh BUILD [OUT]}" && pwd)
OUT=${2:-$PWD/blockdiagram-shots}
HERE=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$BUILD" "$OUT"
fi
FIXTURES=$HERE/../differs/blockdiagram/views/tests/fixtures
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

python3 - "$FIXTURES" "$HERE/blockdiagramshots" "$WORK" <<'PY'
import re, sys
fixtures, own, work = sys.argv[1:4]

def edit(source, target, *changes):
    text = open(source).read()
    for old, new in changes:
        assert old in text, old
        text = text.replace(old, new, 1)
    open(target, 'w').write(text)

# figures: g1 gets another gain (changed), c4 and its line go (one-sided), inside
# "enabled" the outport gets an initial output (the subsystem holds changes).
text = open(fixtures + '/figures.mdl').read()
text = re.sub(r'    Block \{\n      BlockType\t\t  Constant\n      Name\t\t  "c4"\n(.*\n)*?    \}\n', '',
              text, count=1)
text = re.sub(r'    Line \{\n      SrcBlock\t\t  "c4"\n(.*\n)*?    \}\n', '', text, count=1)
open(work + '/figures-cut.mdl', 'w').write(text)
edit(work + '/figures-cut.mdl', work + '/figures-right.mdl',
     ('Name\t\t  "g1"\n', 'Name\t\t  "g1"\n      Gain\t\t  "5"\n'),
     ('Name "Out1"\n\tSID "91"\n',
      'Name "Out1"\n\tSID "91"\n\tInitialOutput "1"\n'))
# charts: one state says more, one state moves.
edit(fixtures + '/charts.mdl', work + '/charts-right.mdl',
     ('labelString "Fast"', 'labelString "Fast\\nentry: boost();"'),
     ('position [40 40 120 60]', 'position [40 60 120 60]'))
# problems: a block of the right model names its gain twice.
edit(own + '/script-right.mdl', work + '/problems-right.mdl',
     ('Name "Block 2"\n', 'Name "Block 2"\n      Gain "2"\n      Gain "3"\n'))
PY

# shot NAME KEYS ARGUMENTS...: starts the program on the arguments, waits for its window,
# sends the keys (a space-separated xdotool key list, "-" for none; "click:X,Y" clicks),
# and takes the screen.
shot() {
    name=$1
    keys=$2
    shift 2
    home=$(mktemp -d "$WORK/home.XXXXXX")
    HOME=$home "$BUILD/bin/Kelvane-desktop" "$@" --Open >"$WORK/$name.log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --name 'Kelvane' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || { echo "no window for $name" >&2; kill "$pid"; return 1; }
    xdotool windowsize "$window" 1280 800 windowmove "$window" 0 0 windowfocus "$window"
    sleep 3
    for key in $keys; do
        case $key in
        -) ;;
        click:*)
            xy=${key#click:}
            xdotool mousemove "${xy%,*}" "${xy#*,}" click 1
            ;;
        dclick:*)
            xy=${key#dclick:}
            xdotool mousemove "${xy%,*}" "${xy#*,}" click --repeat 2 --delay 80 1
            ;;
        *) xdotool key "$key" ;;
        esac
        sleep 0.4
    done
    sleep 1
    import -window root "$OUT/$name.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

shot pairstates "click:640,690 minus minus" "$FIXTURES/figures.mdl" "$WORK/figures-right.mdl"
shot chart "Right Down Return" "$FIXTURES/charts.mdl" "$WORK/charts-right.mdl"
shot chartText "Right Return click:600,247" "$HERE/blockdiagramshots/script-left.mdl" \
    "$HERE/blockdiagramshots/script-right.mdl"
shot problems "click:584,37 click:523,162 click:640,232" "$HERE/blockdiagramshots/script-left.mdl" \
    "$WORK/problems-right.mdl"
shot modelviewer "Down Return" "$FIXTURES/charts.mdl"
echo "screenshots in $OUT"
