#!/usr/bin/env python3
"""The true residue of every table row of a set made by orvelle_prepare from simulated peak lists.

    tools/prepared_truth.py PREPARED_FOLDER PEAK_LIST_FOLDER > truth.txt

reads spin_systems.txt of the prepared set and the simulator's <experiment>_truth.txt files beside
the peak lists, and writes the truth file orvelle_score reads (table, row, residue). A row's residue
is the one most of its source peaks' amide dimensions belong to (residue numbers of the sequence,
counted from 1); a row made only of noise or side-chain peaks is a noise row (0), and so is every
row of a residue but the one with most of its peaks where the grouping split them over several rows
of one table.
"""
import collections
import os
import sys


def read_records(path):
    with open(path) as f:
        return [line.rstrip('\n').split('\t') for line in f if line.strip() and not line.startswith('#')][1:]


def read_peak_truth(path):
    """Per peak (1-based): None for noise, else {atom: residue} of its dimensions."""
    truth = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith('#'):
                continue
            if fields[1] == 'noise':
                truth[int(fields[0])] = None
            else:
                truth[int(fields[0])] = [(int(fields[i]), fields[i + 1]) for i in range(1, len(fields), 2)]
    return truth


def amide_residue(dimensions):
    """The residue of a peak's backbone amide H, or None (noise, side-chain NH2)."""
    if dimensions is None:
        return None
    residues = [residue for residue, atom in dimensions if atom == 'H']
    return residues[0] if residues else None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    prepared, lists = sys.argv[1], sys.argv[2]
    records = read_records(os.path.join(prepared, 'spin_systems.txt'))
    first_number = next(int(r[1]) for r in records if r[0] == 'sequence')
    n_residues = len(next(r[2] for r in records if r[0] == 'sequence'))
    truths = {r[1]: read_peak_truth(os.path.join(lists, r[4] + '_truth.txt')) for r in records if r[0] == 'list'}
    tables = sorted(int(r[1]) for r in records if r[0] == 'table')
    votes = collections.defaultdict(collections.Counter)
    for r in records:
        if r[0] == 'shift':
            residue = amide_residue(truths[r[4]].get(int(r[5])))
            if residue is not None:
                votes[(int(r[1]), int(r[2]))][residue - first_number + 1] += 1
    rows = sorted((int(r[1]), int(r[2])) for r in records if r[0] == 'row')
    residue_of_row = {}
    for table, row in rows:
        counts = votes.get((table, row))
        residue_of_row[(table, row)] = counts.most_common(1)[0] if counts else (0, 0)
    # A residue has at most one true row per table: where the grouping split a residue's peaks
    # over several rows, the row with most of its peaks (the first of a tie) is its row, the
    # others are noise rows.
    true_row = {}
    for (table, row), (residue, count) in residue_of_row.items():
        if residue and count > residue_of_row[true_row.setdefault((table, residue), (table, row))][1]:
            true_row[(table, residue)] = (table, row)
    print('# true residue of every table row: table, row, residue (0: a noise row)')
    print(f'residues {n_residues} tables {len(tables)}')
    for table, row in rows:
        residue = residue_of_row[(table, row)][0]
        print(table, row, residue if residue and true_row[(table, residue)] == (table, row) else 0)


if __name__ == '__main__':
    main()
