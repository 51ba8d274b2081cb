#!/usr/bin/env python3
"""Writes two tree files for treepairs and treeview: FOLDERS folders of FILES files each under
the root (100,000 nodes by default), with 1% of the files changed, 0.5% on one side only,
some renamed on the right, and a few whole folders on one side only.

usage: treepairs_generate.py LEFT RIGHT [FOLDERS FILES [SEED]]
"""
import random
import sys


def main():
    if len(sys.argv) not in (3, 5, 6):
        sys.exit(__doc__)
    left_path, right_path = sys.argv[1], sys.argv[2]
    folders = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    files = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 18)
    left, right = [], []
    for f in range(folders):
        name = "folder_%04d" % f
        only_left = f % 250 == 7
        only_right = f % 250 == 13
        if not only_right:
            left.append("1 D %s -" % name)
        if not only_left:
            right.append("1 D %s -" % name)
        for i in range(files):
            if only_left or only_right:
                line = "2 F file_%04d_%03d.dat %08x" % (f, i, rng.getrandbits(32))
                (left if only_left else right).append(line)
                continue
            file_name = "file_%04d_%03d.dat" % (f, i)
            token = "%08x" % rng.getrandbits(32)
            roll = rng.random()
            if roll < 0.0025:
                left.append("2 F %s %s" % (file_name, token))
            elif roll < 0.005:
                right.append("2 F %s %s" % (file_name, token))
            elif roll < 0.015:
                left.append("2 F %s %s" % (file_name, token))
                right.append("2 F %s %08x" % (file_name, rng.getrandbits(32)))
            elif roll < 0.017:
                left.append("2 F %s %s" % (file_name, token))
                right.append("2 F %s %s" % (file_name.replace(".dat", ".bak"), token))
            else:
                left.append("2 F %s %s" % (file_name, token))
                right.append("2 F %s %s" % (file_name, token))
    for path, lines in ((left_path, left), (right_path, right)):
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
