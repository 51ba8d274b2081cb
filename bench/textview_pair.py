#!/usr/bin/env python3
"""textview_pair.py FOLDER: writes left.c and right.c, two 1,000,000-byte C-like texts of
25,000 lines that differ in about 5,000 blocks (changed, inserted and removed lines), for
measuring the text comparison view with textview --measure."""
import random
import sys
from pathlib import Path

LINES = 25_000
SIZE = 1_000_000
WORDS = ["int", "return", "value", "count", "static", "const", "buffer", "index", "while",
         "if", "else", "struct", "node", "next", "size_t", "char", "void", "for", "result"]


def line(rng, number):
    body = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 6)))
    return f"    {body} = {number};  /* {rng.randint(0, 9999)} */"


def fit(lines, size):
    """Pads or trims the lines' ends so that the joined text has exactly `size` bytes."""
    text = "\n".join(lines) + "\n"
    missing = size - len(text)
    per_line, rest = divmod(missing, len(lines))
    out = []
    for i, text_line in enumerate(lines):
        extra = per_line + (1 if i < rest else 0)
        out.append(text_line + " " * extra if extra >= 0 else text_line[:extra])
    return out


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    rng = random.Random(13)
    left = fit([line(rng, i) for i in range(LINES)], SIZE)
    right = []
    i = 0
    while i < LINES:
        if i % 5 == 2:
            kind = rng.randrange(3)
            if kind == 0:    # changed
                right.append(left[i].replace("=", "+=", 1))
            elif kind == 1:  # inserted before, kept
                right.append(line(rng, -i))
                right.append(left[i])
            # kind 2: removed
        else:
            right.append(left[i])
        i += 1
    # Only the last line takes up the difference in size, so that equal lines stay equal.
    while len("\n".join(right) + "\n") > SIZE:
        right.pop()
    missing = SIZE - len("\n".join(right) + "\n")
    right[-1] = right[-1] + " " * missing if missing >= 0 else right[-1][:missing]
    (folder / "left.c").write_text("\n".join(left) + "\n")
    (folder / "right.c").write_text("\n".join(right) + "\n")


if __name__ == "__main__":
    main()
