#!/usr/bin/env python3
"""Grouping benchmark of orvelle_prepare.

1. Simulated lists (orvelle_simulate --peak-lists sparky: HSQC, HNCACB, CBCA(CO)NH with default
   noise, 5 % of the true peaks missing and noise peaks of 5 % of a list's true peaks) of every
   protein in ../shared/data/shifts, for every seed: the share of spin systems grouped right, that
   is every shift of every row of the system taken from true peaks of one residue, of the atom and
   residue offset of its column; and the same from the HSQC and the HNCACB alone.
2. The real NEF project sec5_ccpn.nef against its own assignments (check_nef_grouping.py).
3. Wall time of orvelle_prepare on the largest simulated set (best of 3 runs).
With --explain, the wrong spin systems of every protein counted by cause (from the truth files).

usage: run_benchmark.py [--build build/prepare] [--seeds 1,2,3] [--work /tmp/orvelle-prepare-bench] [--explain]
       run_benchmark.py --score FOLDER [--min-right N]   (one simulated folder, as the end-to-end test does)"""
import argparse
import collections
import glob
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SHARED = os.path.join(ROOT, '..', 'shared', 'data')
EXPERIMENTS = ['hsqc', 'hncacb', 'cbcaconh']


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f'{" ".join(command)} ended with {result.returncode}:\n{result.stdout}\n{result.stderr}')
    return result.stdout


def shifts_by_system(records):
    """The (column, list, peak) of every shift of the spin-system file, by spin system."""
    columns = {r[1]: r[3].split(',') for r in records if r[0] == 'table'}
    system_of_row = {(r[1], r[2]): r[3] for r in records if r[0] == 'row'}
    named = collections.defaultdict(list)
    for r in records:
        if r[0] == 'shift':
            named[system_of_row[(r[1], r[2])]].append((columns[r[1]][int(r[3]) - 1], r[4], int(r[5])))
    return named


def true_peak_counts(summary_path):
    counts = {}
    for line in open(summary_path):
        fields = line.split()
        if fields and fields[0] in EXPERIMENTS and len(fields) > 2 and fields[2].isdigit():
            counts[fields[0]] = int(fields[2])
    return counts


def simulate(build, shifts, folder, seed):
    simulate_program = os.path.join(build, 'orvelle_simulate')
    probe = folder + '-probe'
    for path in (folder, probe):
        shutil.rmtree(path, ignore_errors=True)
    run([simulate_program, '--shifts', shifts, '--out', probe, '--peak-lists', 'sparky', '--seed', str(seed),
         '--noise-peaks', '0'])
    counts = true_peak_counts(os.path.join(probe, 'peak_lists.txt'))
    shutil.rmtree(probe, ignore_errors=True)
    noise = round(0.05 * sum(counts.values()) / len(counts))
    run([simulate_program, '--shifts', shifts, '--out', folder, '--peak-lists', 'sparky', '--seed', str(seed),
         '--missing', '0.05', '--noise-peaks', str(noise)])
    return noise


def prepare_command(build, folder, experiments=EXPERIMENTS):
    command = [os.path.join(build, 'orvelle_prepare'), '--sequence', os.path.join(folder, 'sequence.fasta')]
    for experiment in experiments:
        command += ['--peaks', f'{experiment}={os.path.join(folder, experiment + ".list")}']
    return command + ['--out', os.path.join(folder, 'prepared'), '--force']


def read_truth(path):
    """Per peak (1-based): None for noise, else a list of (residue, atom) per dimension."""
    truth = {}
    for line in open(path):
        if line.startswith('#') or not line.strip():
            continue
        fields = line.split()
        if fields[1] == 'noise':
            truth[int(fields[0])] = None
        else:
            truth[int(fields[0])] = [(int(fields[i]), fields[i + 1]) for i in range(1, len(fields), 2)]
    return truth


def score(folder):
    records = [line.rstrip('\n').split('\t') for line in open(os.path.join(folder, 'prepared', 'spin_systems.txt'))
               if line.strip() and not line.startswith('#')][1:]
    nuclei, truths = {}, {}
    for r in records:
        if r[0] == 'list':
            nuclei[r[1]] = r[5].split(',')
            truths[r[1]] = read_truth(os.path.join(folder, r[4] + '_truth.txt'))
    named = shifts_by_system(records)
    right, residues_right = 0, set()
    for system, entries in named.items():
        residues, good = set(), True
        for column, lst, peak in entries:
            truth = truths[lst].get(peak)
            if truth is None:
                good = False
                continue
            by_nucleus = dict(zip(nuclei[lst], truth))
            residue, atom = by_nucleus['H']
            residues.add(residue)
            if column in ('H', 'N'):
                good = good and atom == 'H'
                continue
            want_atom, offset = (column[:-2], -1) if column.endswith('-1') else (column, 0)
            c_residue, c_atom = by_nucleus['C']
            good = good and c_atom == want_atom and c_residue == residue + offset
        if good and len(residues) == 1:
            right += 1
            residues_right |= residues
    systems = len(named)
    return systems, right, len(residues_right)


# Why a backbone peak stands in no row, from its role and whether it names a spin system.
LOST_BECAUSE = {('ambiguous', False): 'lost: near two roots', ('ambiguous', True): 'lost: left over at its root',
                ('sidechain', False): 'lost: at a root taken for NH2', ('sidechain', True): 'lost: at a root taken for NH2',
                ('unattached', False): 'lost: near no root'}
LOST_CAUSES = ['lost: near two roots', 'lost: left over at its root', 'lost: at a root taken for NH2', 'lost: near no root']


def backbone_peaks_in_no_row(folder):
    """The backbone peaks of the 3D lists (an amide H and N and a carbon, from the truth files), and
    how many of them stand in no table row."""
    records = [line.rstrip('\n').split('\t') for line in open(os.path.join(folder, 'prepared', 'spin_systems.txt'))
               if line.strip() and not line.startswith('#')][1:]
    in_rows = {(r[4], int(r[5])) for r in records if r[0] == 'shift'}
    roles = {(r[1], int(r[2])): (r[5], r[6]) for r in records if r[0] == 'peak'}
    backbone = lost = 0
    why = collections.Counter()
    for r in records:
        if r[0] != 'list' or 'C' not in r[5].split(','):
            continue
        nuclei = r[5].split(',')
        for peak, truth in read_truth(os.path.join(folder, r[4] + '_truth.txt')).items():
            if truth is None or dict(zip(nuclei, truth))['H'][1] != 'H':
                continue
            backbone += 1
            if (r[1], peak) not in in_rows:
                lost += 1
                role, system = roles.get((r[1], peak), ('?', '0'))
                why[LOST_BECAUSE.get((role, system != '0'), role)] += 1
    return backbone, lost, why


def read_sequence(folder):
    lines = open(os.path.join(folder, 'sequence.fasta')).read().split('\n')
    first = int(re.search(r'first=(-?\d+)', lines[0]).group(1))
    return {first + i: code for i, code in enumerate(''.join(lines[1:]).strip())}


# The causes of a wrong spin system, in the order they are reported (a system counts once, under
# the first cause it shows).
CAUSES = ['noise root', 'noise 3D peak', 'side-chain peak', 'root of two residues', 'peak of another residue',
          'CA(i)/CA(i-1) swapped, a true peak missing', 'CA(i)/CA(i-1) swapped',
          'CB(i)/CB(i-1) swapped, a true peak missing', 'CB(i)/CB(i-1) swapped',
          'CA/CB confused, glycine', 'CA/CB confused', 'i/i-1 and CA/CB both wrong']


def expected_peaks(residue, sequence):
    """The (list, residue, atom) carbons the simulated lists show at the amide of `residue`."""
    expected = set()
    for offset, lists in ((0, ['hncacb']), (-1, ['hncacb', 'cbcaconh'])):
        code = sequence.get(residue + offset)
        if code is None:
            continue
        for atom in ('CA', 'CB'):
            if atom == 'CB' and code == 'G':
                continue
            for lst in lists:
                expected.add((lst, residue + offset, atom))
    return expected


def explain(folder):
    """Counts the wrong spin systems of FOLDER/prepared by cause (CAUSES), and the residues split
    over two or more spin systems that are each right."""
    records = [line.rstrip('\n').split('\t') for line in open(os.path.join(folder, 'prepared', 'spin_systems.txt'))
               if line.strip() and not line.startswith('#')][1:]
    sequence = read_sequence(folder)
    nuclei, truths, experiment = {}, {}, {}
    for r in records:
        if r[0] == 'list':
            nuclei[r[1]] = r[5].split(',')
            experiment[r[1]] = r[4]
            truths[r[1]] = read_truth(os.path.join(folder, r[4] + '_truth.txt'))
    present = collections.defaultdict(set)  # residue of the amide -> (list, residue, atom) of its carbons
    for lst, truth in truths.items():
        for entry in truth.values():
            if entry:
                by = dict(zip(nuclei[lst], entry))
                if 'C' in by and by['H'][1] == 'H':
                    present[by['H'][0]].add((experiment[lst], by['C'][0], by['C'][1]))
    named = shifts_by_system(records)
    causes, right_residues = collections.Counter(), collections.Counter()
    for system, entries in named.items():
        found = set()
        amide_residues = collections.Counter()
        for column, lst, peak in entries:
            truth = truths[lst].get(peak)
            if truth is not None and column in ('H', 'N'):
                amide_residues[dict(zip(nuclei[lst], truth))['H'][0]] += 1
        residue = amide_residues.most_common(1)[0][0] if amide_residues else None
        for column, lst, peak in entries:
            truth = truths[lst].get(peak)
            if truth is None:
                found.add('noise root' if column in ('H', 'N') else 'noise 3D peak')
                continue
            by = dict(zip(nuclei[lst], truth))
            h_residue, h_atom = by['H']
            if h_atom != 'H':
                found.add('side-chain peak')
                continue
            if h_residue != residue:
                found.add('root of two residues' if column in ('H', 'N') else 'peak of another residue')
                continue
            if column in ('H', 'N'):
                continue
            want_atom, want_offset = (column[:-2], -1) if column.endswith('-1') else (column, 0)
            c_residue, c_atom = by['C']
            offset = c_residue - residue
            if c_atom == want_atom and offset == want_offset:
                continue
            if c_atom == want_atom:
                wanted = expected_peaks(residue, sequence) - present[residue]
                missing = any(r == residue + want_offset and a == want_atom for _, r, a in wanted)
                found.add(f'{want_atom}(i)/{want_atom}(i-1) swapped' + (', a true peak missing' if missing else ''))
            elif offset == want_offset:
                found.add('CA/CB confused, glycine' if sequence.get(c_residue) == 'G' else 'CA/CB confused')
            else:
                found.add('i/i-1 and CA/CB both wrong')
        if found:
            causes[next(c for c in CAUSES if c in found)] += 1
        elif residue is not None:
            right_residues[residue] += 1
    split = sum(1 for n in right_residues.values() if n > 1)
    return causes, split


def print_causes(explained):
    proteins = sorted(explained)
    print(f'\n{"wrong spin systems by cause":45s}' + ''.join(f'{p:>10s}' for p in proteins) + f'{"all":>8s}')
    for cause in CAUSES + ['residues split, each part right'] + LOST_CAUSES:
        counts = [explained[p][cause] for p in proteins]
        print(f'{cause:45s}' + ''.join(f'{n:10d}' for n in counts) + f'{sum(counts):8d}')
    print()


def residues_with_peaks(folder):
    residues = set()
    for experiment in EXPERIMENTS:
        for entry in read_truth(os.path.join(folder, experiment + '_truth.txt')).values():
            if entry:
                residues.add(dict((atom[0], residue) for residue, atom in entry).get('H'))
    residues.discard(None)
    return len(residues)


def summary_counts(folder):
    text = open(os.path.join(folder, 'prepared', 'summary.txt')).read()
    match = re.search(r'(\d+) roots: (\d+) complete, (\d+) partial, (\d+) ambiguous; (\d+) glycines', text)
    return match.groups() if match else ('?',) * 5


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default=os.path.join(ROOT, 'build', 'prepare'))
    parser.add_argument('--seeds', default='1,2,3')
    parser.add_argument('--work', default='/tmp/orvelle-prepare-bench')
    parser.add_argument('--score', metavar='FOLDER', help='only score FOLDER/prepared against the truth files in FOLDER')
    parser.add_argument('--explain', action='store_true',
                        help='also count the wrong spin systems of every protein by cause')
    parser.add_argument('--min-right', type=int, default=0, help='with --score: exit 1 below this many right')
    args = parser.parse_args()
    if args.score:
        systems, right, _ = score(args.score)
        print(f'{right} of {systems} spin systems with table rows grouped right')
        sys.exit(1 if right < args.min_right else 0)
    os.makedirs(args.work, exist_ok=True)
    seeds = [int(s) for s in args.seeds.split(',')]
    print('protein     seed  peaks  noise/list  residues  roots  complete  partial  ambiguous  grouped right'
          '           backbone 3D peaks in no row  HSQC and HNCACB alone')
    total_systems = total_right = alone_systems = alone_right = total_backbone = total_lost = 0
    largest = (0, None)
    explained = collections.defaultdict(collections.Counter)
    for shifts in sorted(glob.glob(os.path.join(SHARED, 'shifts', '*.csv'))):
        protein = os.path.splitext(os.path.basename(shifts))[0]
        for seed in seeds:
            folder = os.path.join(args.work, f'{protein}-{seed}')
            noise = simulate(args.build, shifts, folder, seed)
            run(prepare_command(args.build, folder))
            peaks = sum(sum(1 for line in open(os.path.join(folder, e + '.list')) if line.strip()) - 1 for e in EXPERIMENTS)
            systems, right, _ = score(folder)
            backbone, lost, why = backbone_peaks_in_no_row(folder)
            total_backbone += backbone
            total_lost += lost
            roots, complete, partial, ambiguous, _ = summary_counts(folder)
            if args.explain:
                causes, split = explain(folder)
                explained[protein].update(causes)
                explained[protein]['residues split, each part right'] += split
                explained[protein].update(why)
            total_systems += systems
            total_right += right
            largest = max(largest, (peaks, folder))
            run(prepare_command(args.build, folder, ['hsqc', 'hncacb']))
            systems_alone, right_alone, _ = score(folder)
            alone_systems += systems_alone
            alone_right += right_alone
            print(f'{protein:10s} {seed:5d} {peaks:6d} {noise:11d} {residues_with_peaks(folder):9d} {roots:>6s} '
                  f'{complete:>9s} {partial:>8s} {ambiguous:>10s}  {right}/{systems} ({100.0 * right / systems:.1f} %)'
                  f'   {lost:>5d} of {backbone:<5d} ({100.0 * lost / backbone:4.1f} %)'
                  f'      {right_alone}/{systems_alone} ({100.0 * right_alone / systems_alone:.1f} %)')
    print(f'all: {total_right} of {total_systems} spin systems with table rows grouped right '
          f'({100.0 * total_right / total_systems:.1f} %); from the HSQC and HNCACB alone {alone_right} of '
          f'{alone_systems} ({100.0 * alone_right / alone_systems:.1f} %); {total_lost} of {total_backbone} backbone '
          f'3D peaks in no row ({100.0 * total_lost / total_backbone:.1f} %)')

    if args.explain:
        print_causes(explained)

    nef_out = os.path.join(args.work, 'sec5')
    run([os.path.join(args.build, 'orvelle_prepare'), '--nef', os.path.join(SHARED, 'formats', 'sec5_ccpn.nef'),
         '--out', nef_out, '--force'])
    check = subprocess.run([sys.executable, os.path.join(HERE, 'check_nef_grouping.py'), nef_out],
                           capture_output=True, text=True)
    print('sec5_ccpn.nef: ' + ' | '.join(check.stdout.strip().splitlines()[-2:]))

    peaks, folder = largest
    times = []
    for _ in range(3):
        start = time.perf_counter()
        run(prepare_command(args.build, folder))
        times.append(time.perf_counter() - start)
    print(f'time: {min(times):.3f} s (best of 3) for {peaks} peaks ({os.path.basename(folder)})')


if __name__ == '__main__':
    main()
