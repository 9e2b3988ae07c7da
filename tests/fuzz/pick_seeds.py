#!/usr/bin/env python3
# pick_seeds.py: keeps a seed directory small: from the control file of a libFuzzer merge
# (-merge=1 -merge_control_file=FILE), copies into OUT the COUNT inputs that together cover the
# most features, taken greedily by how many features each adds.
import os
import shutil
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: pick_seeds.py CONTROL_FILE OUT COUNT")
    control, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    lines = open(control).read().split("\n")
    n = int(lines[0])
    files = lines[2 : 2 + n]
    features = {}
    for line in lines[2 + n :]:
        if line.startswith("FT "):
            parts = line.split()
            features[int(parts[1])] = set(map(int, parts[2:]))
    covered, chosen = set(), []
    while len(chosen) < count and features:
        best = max(features, key=lambda i: len(features[i] - covered))
        if not features[best] - covered:
            break
        chosen.append(best)
        covered |= features.pop(best)
    os.makedirs(out, exist_ok=True)
    for i in chosen:
        shutil.copy(files[i], out)
    print(f"{len(chosen)} inputs, {len(covered)} features")


if __name__ == "__main__":
    main()
