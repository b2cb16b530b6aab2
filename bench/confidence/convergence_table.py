#!/usr/bin/env python3
"""The distance of the confidence shares of shorter samplings from the longest one's.

  convergence_table.py CONVERGENCE_DIR LENGTH ...   (the last length is the reference)

Per length: the mean and largest absolute difference of the residues' shares (the lowest over
their tables) from the reference's, the residues whose class (high from 0.95, medium from 0.70,
as in anneal/confidence_file.hpp) differs from the reference's, and the sampling's seconds.
"""
import os
import re
import sys

HIGH, MEDIUM = 0.95, 0.70


def residue_shares(path):
    shares = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 4 and fields[0].isdigit():
                r = int(fields[0])
                shares[r] = min(shares.get(r, 1.0), float(fields[3]))
    return shares


def klass(share):
    return 2 if share >= HIGH else 1 if share >= MEDIUM else 0


def seconds(stdout):
    with open(stdout) as f:
        match = re.search(r'Confidence sampling:.* time: ([0-9.]+) s', f.read())
    return float(match.group(1))


def main(folder, lengths):
    reference = lengths[-1]
    print(f"| sampling sweeps | mean difference from {reference} | largest | residues of another class | "
          f"sampling seconds (largest set) |")
    print("|---:|---:|---:|---:|---:|")
    sets = sorted(os.listdir(folder))
    for n in lengths:
        diffs, changed, total, longest = [], 0, 0, 0.0
        for name in sets:
            ref = residue_shares(os.path.join(folder, name, reference, 'result_anneal_confidence.txt'))
            cur = residue_shares(os.path.join(folder, name, n, 'result_anneal_confidence.txt'))
            longest = max(longest, seconds(os.path.join(folder, name, n, 'stdout.txt')))
            for r, share in ref.items():
                diffs.append(abs(cur[r] - share))
                changed += klass(cur[r]) != klass(share)
                total += 1
        print(f"| {n} | {sum(diffs) / len(diffs):.4f} | {max(diffs):.4f} | {changed} of {total} | {longest:.2f} |")


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
