#!/usr/bin/env python3
"""Runs findreplace over 1 MB of UTF-8 text with characters beyond the BMP and compares its
output with references computed here: `x*` replaced by nothing leaves the text as it was
(and ends), `^` replaced by "> " prefixes every line (not after the final line end), a
literal letter is replaced everywhere."""

import os
import random
import subprocess
import sys
import tempfile


def main(tool):
    random.seed(24)
    words = ["alpha", "beta", "😀", "𝔘𝔫𝔦", "é", "x", "e", "\U0001F600\U0001F601"]
    lines = []
    size = 0
    while size < 1024 * 1024:
        line = " ".join(random.choice(words) for _ in range(12)) + "\n"
        lines.append(line)
        size += len(line.encode("utf-8"))
    text = "".join(lines)
    cases = [
        (["--regex", "x*", ""], text.replace("x", ""), None),
        (["--regex", "^", "> "], "".join("> " + line for line in lines), len(lines)),
        (["--case", "e", "E"], text.replace("e", "E"), text.count("e")),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.txt")
        with open(source, "w", encoding="utf-8", newline="") as out:
            out.write(text)
        for arguments, expected, count in cases:
            target = os.path.join(folder, "out.txt")
            run = subprocess.run([tool] + arguments + [source, target], capture_output=True,
                                 text=True, timeout=120)
            with open(target, encoding="utf-8", newline="") as result:
                got = result.read()
            name = " ".join(repr(a) for a in arguments)
            if run.returncode != 0 or got != expected:
                print(f"FAIL {name}: exit {run.returncode}, output equal: {got == expected}")
                failures += 1
                continue
            replaced = int(run.stdout.split("replacements:")[1])
            if count is not None and replaced != count:
                print(f"FAIL {name}: {replaced} replacements, expected {count}")
                failures += 1
                continue
            print(f"ok {name}: {replaced} replacements; {run.stderr.strip().splitlines()[-1]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
