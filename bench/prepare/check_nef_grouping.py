#!/usr/bin/env python3
"""Checks an orvelle_prepare output folder made from a NEF project against the project's own
peak assignments: every labelled peak named for a table row must be of the row's residue (its H
dimension's residue) and measure the column's atom at the column's residue offset.

usage: check_nef_grouping.py OUTPUT_FOLDER [--min-agreeing N]
Prints every spin system that disagrees and the counts; exit status 1 when fewer than N spin
systems of assigned residues (integer sequence codes) are grouped as the file says."""
import collections
import sys


def read_records(path):
    with open(path) as f:
        lines = [line.rstrip('\n') for line in f]
    if not lines or lines[0] != 'ORVELLE_SPIN_SYSTEMS 1':
        sys.exit(f'{path}: not a spin-system file')
    return [line.split('\t') for line in lines[1:] if line and not line.startswith('#')]


def previous_code(code):
    try:
        return [code + '-1', str(int(code) - 1)]
    except ValueError:
        return [code + '-1']


def main():
    folder = sys.argv[1]
    min_agreeing = int(sys.argv[sys.argv.index('--min-agreeing') + 1]) if '--min-agreeing' in sys.argv else 0
    records = read_records(folder + '/spin_systems.txt')
    nuclei = {r[1]: r[5].split(',') for r in records if r[0] == 'list'}
    labels = {(r[1], r[2]): r[3].split(' ') for r in records if r[0] == 'label'}
    columns = {r[1]: r[3].split(',') for r in records if r[0] == 'table'}
    system_of_row = {(r[1], r[2]): r[3] for r in records if r[0] == 'row'}
    # (system) -> list of (column atom, list, peak)
    named = collections.defaultdict(list)
    for r in records:
        if r[0] == 'shift':
            named[system_of_row[(r[1], r[2])]].append((columns[r[1]][int(r[3]) - 1], r[4], r[5]))
    checked = {'assigned': [0, 0], 'spin system': [0, 0]}  # systems checked, systems wrong
    faults = []
    for system, entries in sorted(named.items(), key=lambda e: int(e[0])):
        residues, wrong = set(), []
        for column, lst, peak in entries:
            label = labels.get((lst, peak))
            if not label:
                continue
            fields = {n: l.split(':') for n, l in zip(nuclei[lst], label)}
            h = fields.get('H')
            if not h or h[1] == '.':
                continue
            residues.add((h[0], h[1]))
            if column in ('H', 'N'):
                continue
            atom, offset = (column[:-2], -1) if column.endswith('-1') else (column, 0)
            c = fields.get('C')
            if not c or c[3] == '.':
                continue
            codes = [h[1]] if offset == 0 else previous_code(h[1])
            if c[3] != atom or c[1] not in codes:
                wrong.append(f'{column} from list {lst} peak {peak} is {c[1]} {c[3]}')
        if not residues:
            continue
        kind = 'assigned' if all(code.lstrip('-').isdigit() for _, code in residues) else 'spin system'
        checked[kind][0] += 1
        if len(residues) > 1:
            wrong.append('peaks of residues ' + ', '.join(sorted(':'.join(r) for r in residues)))
        if wrong:
            checked[kind][1] += 1
            faults.append(f'system {system} ({kind}): ' + '; '.join(wrong))
    for line in faults:
        print(line)
    for kind, (n, bad) in checked.items():
        print(f'{kind} residues: {n} spin systems checked, {n - bad} grouped as the file says, {bad} not')
    agreeing = checked['assigned'][0] - checked['assigned'][1]
    sys.exit(1 if agreeing < min_agreeing else 0)


if __name__ == '__main__':
    main()
