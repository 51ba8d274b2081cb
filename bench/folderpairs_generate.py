#!/usr/bin/env python3
"""Writes two folder trees LEFT and RIGHT under OUT for folderpairs and folderpairing_bench.

  folderpairs_generate.py OUT --files N [--folders F] [--depth D] [--changed P] [--size B]

N files spread over F folders (one folder by default), the folders nested D deep along one
chain (1 by default: side by side). RIGHT is a copy of LEFT with the same times, except that
P percent of the files (1 by default) have one byte changed and a new time.
"""
import argparse
import os
import random


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--folders", type=int, default=1)
    parser.add_argument("--depth", type=int, default=1)
    parser.add_argument("--changed", type=float, default=1.0)
    parser.add_argument("--size", type=int, default=64)
    parser.add_argument("--seed", type=int, default=20)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    folders = []
    for f in range(args.folders):
        if args.depth > 1:
            # A chain: every folder of a run of `depth` lies inside the one before.
            chain = f % args.depth
            parts = ["d%05d" % (f - chain + k) for k in range(chain + 1)]
            folders.append(os.path.join(*parts))
        else:
            folders.append("d%05d" % f if args.folders > 1 else "")
    changed = set(rng.sample(range(args.files), int(args.files * args.changed / 100)))
    stamp = 1_600_000_000
    for side in ("L", "R"):
        for index in range(args.files):
            folder = os.path.join(args.out, side, folders[index % len(folders)])
            os.makedirs(folder, exist_ok=True)
            body = bytearray(b"%08d" % index * (args.size // 8 + 1))[: args.size]
            late = side == "R" and index in changed
            if late:
                body[0] ^= 1
            path = os.path.join(folder, "file%07d.txt" % index)
            with open(path, "wb") as out:
                out.write(body)
            os.utime(path, (stamp + (100 if late else 0),) * 2)


if __name__ == "__main__":
    main()
