#!/usr/bin/env python3
"""Accuracy of the whole peak-list path against tables made directly.

For every protein of ../shared/data/shifts and simulation seed, one orvelle_simulate run
(--tolerance-factor 2 --peak-lists sparky, default missing peaks and noise peaks) gives both the
spectrum tables and the Sparky lists of the same shifts and noise. Then:

  direct: orvelle_anneal on the simulator's tables (likelihood, the control file of
          bench/anneal/run_benchmark.sh with OBJECTIVE=likelihood);
  path:   orvelle_prepare on the HSQC, HNCACB and CBCA(CO)NH lists, orvelle_anneal on its
          control_anneal.txt with the run time, sweeps, replicas, threads, final assignments and
          confidence sweeps (none) set as for the direct run.

Both runs have the same run seed and budget (seconds, 2 replicas on 2 threads), each pinned with
taskset to two cores of its own. Both are scored with orvelle_score: the direct run against the
simulator's truth.txt, the path against the truth file tools/prepared_truth.py makes from the
per-peak truth files. The residues counted differ between the two (the lists and the tables leave
out different peaks, and a prepared set may lack spin systems the grouping missed), so both
percentages are taken over the residues with a true peak in the direct set; a residue with no
true row in the prepared set counts as wrong for the path. orvelle_score's own figure of each
run is printed beside them, and for both runs the sweeps reached and by how much the likelihood
of the assignment found exceeds that of the true assignment (a run of one sweep started from it).

usage: run_path_benchmark.py [--build build/pathbench] [--work /tmp/orvelle-path-bench]
                             [--proteins gb1,ubiquitin,lfabp,srii,mbp] [--seeds 1,2] [--seconds 60]
                             [--run-seed 1] [--jobs 3] [--first-core 0] [--rescore]
                             [--condition NAME,...] [--path-only]
--rescore scores the runs already in WORK again. Writes WORK/path_benchmark.tsv and prints the table and the medians.

--condition changes the prepared set before its run, to measure what each defect of the prepared
tables costs (controlled experiments on data with a known truth; the program itself has none of
these):
  simulator-tolerances  the simulator's tolerances (2 x its noise: 0.02 ppm H, 0.2 ppm N and C)
                        in place of the measured ones;
  all-types             every row labelled with every type of the sequence but proline;
  true-type             the true residue's type added to every row's label;
  true-share            the observed share of the control file set to the true share (the true
                        rows of each table over its residues that can have one);
  blank-wrong-carbons   every carbon of the prepared tables that is not from true peaks of its
                        row's residue, atom and offset written as absent (rows left without a
                        carbon go): what the wrong carbons of the grouping cost;
  all-types-uncertain   every type but proline as the label of partial and ambiguous spin systems
                        (as orvelle_prepare writes them);
  carbon-labels-everywhere  the label of every spin system narrowed by its CA and CB as for a
                        complete one, partial and ambiguous ones too;
  truth-grouping        the tables made from the simulator's truth instead of the grouping: one
                        spin system per residue with true peaks (H, N from its HSQC peak, else the
                        mean of its 3D peaks less the referencing offsets; every carbon the mean of
                        its true peaks), no noise rows, the measured tolerances, the types
                        orvelle_prepare names for its CA and CB as the label.
--path-only anneals the path sets only and scores them against the direct runs already in WORK
(of the same proteins, seeds and budget)."""
import argparse
import collections
import concurrent.futures
import math
import os
import queue
import re
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), 'tools'))
from prepared_truth import read_peak_truth  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SHIFTS = os.path.join(ROOT, '..', 'shared', 'data', 'shifts')
EXPERIMENTS = ['hsqc', 'hncacb', 'cbcaconh']

DIRECT_CONTROL = """ORVELLE_ANNEAL   tables simulated directly
input files
sequence.txt
2         number of tables
intra.txt
sequential.txt
connections.txt
NULL
result_anneal.txt
table_anneal_
parameters
{seconds}        run time in seconds
0         number of sweeps
3.0       start temperature
0.75      end temperature
2         number of replicas
2         number of threads
1         number of final assignments
likelihood        objective
1.0       residue-type weight
3         CA column of the intra-residue table
4         CB column of the intra-residue table
0         the sequential table measures no CA of its own residue
0         nor a CB
0         confidence sweeps
"""


def run(command, cwd=None, stdin=None):
    result = subprocess.run(command, cwd=cwd, input=stdin, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f'{" ".join(command)} ended with {result.returncode}:\n{result.stdout}\n{result.stderr}')
    return result.stdout


def set_parameter(text, name, value):
    """The control file with the value of the parameter line that names NAME replaced."""
    pattern = re.compile(r'^\s*\S+(\s+' + re.escape(name) + r'.*)$', re.MULTILINE)
    text, count = pattern.subn(lambda m: f'{value}{m.group(1)}', text, count=1)
    if count != 1:
        sys.exit(f'the control file has no line "{name}"')
    return text


def path_control(text, seconds):
    for name, value in (('run time in seconds', seconds), ('number of sweeps', 0), ('number of replicas', 2),
                        ('number of threads', 2), ('number of final assignments', 1)):
        text = set_parameter(text, name, value)
    # Without the confidence sampling, as the direct run.
    if 'confidence sweeps' in text:
        return set_parameter(text, 'confidence sweeps', 0)
    return text.rstrip('\n') + '\n0         confidence sweeps\n'


def read_truth(path):
    """Per table, the true residue of every peak (0: noise)."""
    tables = {}
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith('#') or words[0] == 'residues':
            if words and words[0] == 'residues':
                n_residues, n_tables = int(words[1]), int(words[3])
            continue
        tables.setdefault(int(words[0]), []).append(int(words[2]))
    return n_residues, [tables.get(t, []) for t in range(1, n_tables + 1)]


def read_first_individual(path, n_residues, n_tables):
    words = open(path).read().split()
    values = [int(w) for w in words if not w.startswith('Output_data')]
    return [values[t * n_residues:(t + 1) * n_residues] for t in range(n_tables)]


def residue_outcome(truth_path, result_path):
    """Residues with a true peak, and those right (orvelle_score's rule: every table holds the
    true peak, or nothing where the residue has none), both as sets of residue numbers."""
    n_residues, tables = read_truth(truth_path)
    placed = read_first_individual(result_path, n_residues, len(tables))
    with_peaks, right = set(), set()
    for r in range(1, n_residues + 1):
        true_peaks = [peaks.index(r) + 1 if r in peaks else 0 for peaks in tables]
        if not any(true_peaks):
            continue
        with_peaks.add(r)
        if all(placed[t][r - 1] == true_peaks[t] for t in range(len(tables))):
            right.add(r)
    return with_peaks, right


def score_line(build, result_path, truth_path):
    """(right, counted) of orvelle_score's best individual."""
    output = run([os.path.join(build, 'orvelle_score'), result_path, truth_path])
    match = re.search(r'best individual \d+: (\d+) of (\d+) residues right', output)
    if not match:
        sys.exit(f'orvelle_score printed no best individual:\n{output}')
    return int(match.group(1)), int(match.group(2))


def prepare_sets(build, work, protein, seed, conditions=(), path_only=False):
    folder = os.path.join(work, f'{protein}-{seed}')
    simulated = os.path.join(folder, 'simulated')
    direct = os.path.join(folder, 'direct')
    path = os.path.join(folder, 'path')
    if path_only:
        if not os.path.exists(os.path.join(direct, 'result_anneal.txt')):
            sys.exit(f'--path-only: {direct} holds no run; run the benchmark once without it')
        shutil.rmtree(path, ignore_errors=True)
    else:
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        run([os.path.join(build, 'orvelle_simulate'), '--shifts', os.path.join(SHIFTS, protein + '.csv'), '--out',
             simulated, '--seed', str(seed), '--tolerance-factor', '2', '--peak-lists', 'sparky'])
        shutil.copytree(simulated, direct)
    command = [os.path.join(build, 'orvelle_prepare'), '--sequence', os.path.join(simulated, 'sequence.fasta')]
    for experiment in EXPERIMENTS:
        command += ['--peaks', f'{experiment}={os.path.join(simulated, experiment + ".list")}']
    run(command + ['--out', path])
    with open(os.path.join(path, 'truth.txt'), 'w') as f:
        f.write(run([sys.executable, os.path.join(ROOT, 'tools', 'prepared_truth.py'), path, simulated]))
    apply_conditions(path, simulated, conditions)
    return direct, path


CONDITIONS = ('simulator-tolerances', 'all-types', 'true-type', 'true-share', 'truth-grouping', 'blank-wrong-carbons',
              'all-types-uncertain', 'carbon-labels-everywhere')
SIMULATOR_TOLERANCE = {'H': 0.02, 'N': 0.2}  # 2 x the simulator's noise; 0.2 ppm for the carbons


def read_table(path):
    """(header line, rows of [shifts..., tolerances..., capacity, label]) of a table file."""
    lines = open(path).read().splitlines()
    columns = int(lines[0].split()[1])
    rows = []
    for line in lines[1:]:
        words = line.split()
        rows.append(([float(w) for w in words[:columns]], [float(w) for w in words[columns:2 * columns]],
                     words[2 * columns], words[2 * columns + 1]))
    return lines[0], rows


def write_table(path, header, rows):
    words = header.split()
    text = f'{len(rows):8d} {words[1]}      ' + header.split(None, 2)[2] + '\n'
    for shifts, tolerances, capacity, label in rows:
        text += ''.join(f'{x:10.3f}' for x in shifts) + '  ' + ''.join(f' {t:.4f}' for t in tolerances)
        text += f'   {capacity}  {label}\n'
    with open(path, 'w') as f:
        f.write(text)


def label_tag(label):
    return re.search(r'\(([0-9a-z]+)\)', label).group(1)


def tagged(letters, tag):
    return ''.join(f'{c}({tag})' for c in sorted(set(letters)))


def sequence_codes(folder):
    return ''.join(open(os.path.join(folder, 'sequence.txt')).read().split())


def read_row_truth(path):
    """{(table, row): residue} of a truth file."""
    truth = {}
    for line in open(path):
        words = line.split()
        if words and not words[0].startswith('#') and words[0] != 'residues':
            truth[(int(words[0]), int(words[1]))] = int(words[2])
    return truth


TABLE_FILES = ('intra.txt', 'sequential.txt')


def change_tables(path, change):
    """Applies change(table number, row number, row) -> row to every row of both tables."""
    for t, name in enumerate(TABLE_FILES, start=1):
        header, rows = read_table(os.path.join(path, name))
        write_table(os.path.join(path, name), header, [change(t, r, row) for r, row in enumerate(rows, start=1)])


def read_sparky(path):
    """Per peak, its w1, w2, ... positions."""
    peaks = []
    for line in open(path).read().splitlines()[1:]:
        words = line.split()
        if words:
            peaks.append([float(w) for w in words[1:-1]])
    return peaks


def read_offsets(simulated):
    """Per experiment, the (H, N) referencing offsets the simulator applied."""
    offsets = {}
    for line in open(os.path.join(simulated, 'peak_lists.txt')):
        words = line.split()
        if words and words[0] in EXPERIMENTS:
            offsets[words[0]] = (float(words[5]), float(words[6]))
    return offsets


def truth_grouped_tables(path, simulated):
    """Rewrites the tables and truth of a prepared set as a perfect grouping of the same peaks."""
    codes = sequence_codes(path)
    tolerances = [read_table(os.path.join(path, name))[1][0][1] for name in TABLE_FILES]
    offsets = read_offsets(simulated)
    hsqc, amide_3d = collections.defaultdict(list), collections.defaultdict(list)
    carbons = collections.defaultdict(list)  # (residue, slot) -> shifts; slots CA, CB, CA-1, CB-1
    for experiment in EXPERIMENTS:
        peaks = read_sparky(os.path.join(simulated, experiment + '.list'))
        for number, dimensions in read_peak_truth(os.path.join(simulated, experiment + '_truth.txt')).items():
            if dimensions is None:
                continue
            atoms = {atom: (residue, peaks[number - 1][d]) for d, (residue, atom) in enumerate(dimensions)}
            if 'H' not in atoms or 'N' not in atoms:
                continue  # a side-chain NH2 peak
            residue, h, n = atoms['H'][0], atoms['H'][1], atoms['N'][1]
            if experiment == 'hsqc':
                hsqc[residue].append((h, n))
                continue
            amide_3d[residue].append((h - offsets[experiment][0], n - offsets[experiment][1]))
            for atom in ('CA', 'CB'):
                if atom in atoms:
                    slot = atom if atoms[atom][0] == residue else atom + '-1'
                    carbons[(residue, slot)].append(atoms[atom][1])
    mean = lambda values: sum(values) / len(values)
    rows, truth = ([], []), ([], [])
    for residue in sorted(set(hsqc) | set(amide_3d)):
        amide = hsqc[residue] or amide_3d[residue]
        h, n = mean([a[0] for a in amide]), mean([a[1] for a in amide])
        ca, cb = (mean(carbons[(residue, slot)]) if carbons[(residue, slot)] else None for slot in ('CA', 'CB'))
        label = tagged(type_letters(ca, cb, codes) or type_letters(None, None, codes), spin_system_tag(residue))
        for t, slots in enumerate((('CA', 'CB'), ('CA-1', 'CB-1'))):
            shifts = [mean(carbons[(residue, slot)]) if carbons[(residue, slot)] else 9999.0 for slot in slots]
            if any(x != 9999.0 for x in shifts):
                rows[t].append(([h, n] + shifts, tolerances[t], '1', label))
                truth[t].append(residue - first_residue_number(simulated) + 1)
    for t, name in enumerate(TABLE_FILES):
        write_table(os.path.join(path, name), read_table(os.path.join(path, name))[0], rows[t])
    with open(os.path.join(path, 'truth.txt'), 'w') as f:
        f.write('# true residue of every table row: table, row, residue (0: a noise row)\n')
        f.write(f'residues {len(codes)} tables 2\n')
        for t in range(2):
            f.writelines(f'{t + 1} {r + 1} {residue}\n' for r, residue in enumerate(truth[t]))


def shift_statistics():
    """{code: (CA mean, CA sd, CB mean, CB sd, has CB)} as the programs carry them."""
    text = open(os.path.join(ROOT, 'anneal', 'shift_statistics.cpp')).read()
    pattern = r"\{'([A-Z])', ([\d.]+)f, ([\d.]+)f, ([\d.]+)f, ([\d.]+)f, (true|false)\}"
    return {m[0]: (float(m[1]), float(m[2]), float(m[3]), float(m[4]), m[5] == 'true') for m in re.findall(pattern, text)}


def type_letters(ca, cb, codes, threshold=0.005):
    """The types orvelle_prepare names for a spin system's CA and CB (prepare/residue_types.cpp)."""
    scored = {}
    for code, (ca_mean, ca_sd, cb_mean, cb_sd, has_cb) in shift_statistics().items():
        if code == 'P' or code not in codes or (cb is not None and not has_cb):
            continue
        value = 0.0
        if ca is not None:
            value += -0.5 * ((ca - ca_mean) / ca_sd) ** 2 - math.log(ca_sd)
        if cb is not None:
            value += -0.5 * ((cb - cb_mean) / cb_sd) ** 2 - math.log(cb_sd)
        scored[code] = value
    best = max(scored.values())
    total = sum(math.exp(v - best) for v in scored.values())
    return ''.join(c for c, v in scored.items() if math.exp(v - best) / total >= threshold)


def first_residue_number(simulated):
    return int(re.search(r'first=(-?\d+)', open(os.path.join(simulated, 'sequence.fasta')).readline()).group(1))


def spin_system_tag(number):
    digits, tag = '0123456789abcdefghijklmnopqrstuvwxyz', ''
    while True:
        tag = digits[number % 36] + tag
        number //= 36
        if number == 0:
            return tag


def true_shares(path):
    """Per table, its true rows over the residues that can have one (no proline; the sequential
    table none at residue 1)."""
    codes, truth = sequence_codes(path), read_row_truth(os.path.join(path, 'truth.txt'))
    cells = (sum(c != 'P' for c in codes), sum(c != 'P' for c in codes[1:]))
    return [sum(1 for (table, _), residue in truth.items() if table == t + 1 and residue) / cells[t] for t in range(2)]


def spin_system_records(path):
    return [line.rstrip('\n').split('\t') for line in open(os.path.join(path, 'spin_systems.txt'))
            if line.strip() and not line.startswith('#')][1:]


def wrong_carbons(path, simulated):
    """The (table, row, column) of every carbon shift of a true row that is not made only of true
    peaks of the row's residue, of the column's atom and residue offset."""
    records = spin_system_records(path)
    peak_truth = {r[1]: read_peak_truth(os.path.join(simulated, r[4] + '_truth.txt')) for r in records if r[0] == 'list'}
    truth = read_row_truth(os.path.join(path, 'truth.txt'))
    atoms, offsets = {3: 'CA', 4: 'CB'}, {1: 0, 2: -1}
    wrong = set()
    for r in records:
        if r[0] != 'shift' or int(r[3]) not in atoms:
            continue
        table, row, column = int(r[1]), int(r[2]), int(r[3])
        residue = truth[(table, row)]
        dimensions = peak_truth[r[4]].get(int(r[5]))
        if not residue or dimensions is None:
            wrong.add((table, row, column))
            continue
        amide = [res for res, atom in dimensions if atom == 'H']
        carbon = [(res, atom) for res, atom in dimensions if atom in ('CA', 'CB')]
        if amide != [residue] or carbon != [(residue + offsets[table], atoms[column])]:
            wrong.add((table, row, column))
    return wrong


def blank_wrong_carbons(path, simulated):
    """Writes every wrong carbon of the prepared tables as absent; a row left without a carbon goes."""
    wrong, truth = wrong_carbons(path, simulated), read_row_truth(os.path.join(path, 'truth.txt'))
    kept_truth = []
    for t, name in enumerate(TABLE_FILES, start=1):
        header, rows = read_table(os.path.join(path, name))
        kept = []
        for r, (shifts, tolerances, capacity, label) in enumerate(rows, start=1):
            shifts = [9999.0 if (t, r, c) in wrong else x for c, x in enumerate(shifts, start=1)]
            if any(x != 9999.0 for x in shifts[2:]):
                kept.append((shifts, tolerances, capacity, label))
                kept_truth.append((t, len(kept), truth[(t, r)]))
        write_table(os.path.join(path, name), header, kept)
    header = open(os.path.join(path, 'truth.txt')).read().splitlines()[:2]
    with open(os.path.join(path, 'truth.txt'), 'w') as f:
        f.write('\n'.join(header) + '\n' + ''.join(f'{t} {r} {residue}\n' for t, r, residue in kept_truth))


def carbons_of_rows(path):
    """{(table, row): (CA, CB)} of the spin system of every row, from its intra row (None where absent)."""
    records = spin_system_records(path)
    system_of_row = {(int(r[1]), int(r[2])): int(r[3]) for r in records if r[0] == 'row'}
    intra_rows = read_table(os.path.join(path, 'intra.txt'))[1]
    carbons = {system: tuple(None if x == 9999.0 else x for x in intra_rows[row - 1][0][2:4])
               for (table, row), system in system_of_row.items() if table == 1}
    return {key: carbons.get(system, (None, None)) for key, system in system_of_row.items()}


def widen_uncertain_labels(path):
    """Every type but proline as the label of the rows of partial and ambiguous spin systems."""
    records = spin_system_records(path)
    status = {int(r[1]): r[4] for r in records if r[0] == 'system'}
    system_of_row = {(int(r[1]), int(r[2])): int(r[3]) for r in records if r[0] == 'row'}
    letters = ''.join(sorted(set(sequence_codes(path)) - {'P'}))
    change_tables(path, lambda t, r, row: row if status[system_of_row[(t, r)]] == 'complete'
                  else (row[0], row[1], row[2], tagged(letters, label_tag(row[3]))))


def apply_conditions(path, simulated, conditions):
    codes = sequence_codes(path)
    if 'truth-grouping' in conditions:
        truth_grouped_tables(path, simulated)
    # Before any change of the rows: spin_systems.txt numbers the rows as prepared.
    if 'carbon-labels-everywhere' in conditions and 'all-types-uncertain' in conditions:
        sys.exit('all-types-uncertain and carbon-labels-everywhere are two rules for the same labels; give one')
    if 'all-types-uncertain' in conditions:
        widen_uncertain_labels(path)
    if 'carbon-labels-everywhere' in conditions:
        carbons = carbons_of_rows(path)
        change_tables(path, lambda t, r, row: (row[0], row[1], row[2], tagged(
            type_letters(*carbons[(t, r)], codes) or type_letters(None, None, codes), label_tag(row[3]))))
    if 'blank-wrong-carbons' in conditions:
        blank_wrong_carbons(path, simulated)
    if 'simulator-tolerances' in conditions:
        change_tables(path, lambda t, r, row: (row[0], [SIMULATOR_TOLERANCE.get(c, 0.2) for c in 'HNCC'], row[2], row[3]))
    if 'all-types' in conditions:
        letters = ''.join(sorted(set(codes) - {'P'}))
        change_tables(path, lambda t, r, row: (row[0], row[1], row[2], tagged(letters, label_tag(row[3]))))
    if 'true-type' in conditions:
        truth = read_row_truth(os.path.join(path, 'truth.txt'))

        def add_true(t, r, row):
            residue = truth[(t, r)]
            letters = re.findall(r'([A-Z])\(', row[3]) + ([codes[residue - 1]] if residue else [])
            return row[0], row[1], row[2], tagged(letters, label_tag(row[3]))
        change_tables(path, add_true)
    if 'true-share' in conditions:
        # The share is one figure for all tables: the mean of the two.
        share = min(0.99, sum(true_shares(path)) / 2)
        control = open(os.path.join(path, 'control_anneal.txt')).read().rstrip('\n')
        with open(os.path.join(path, 'control_anneal.txt'), 'w') as f:
            f.write(control + f'\n0         confidence sweeps\n{share:.4f}    observed share of the expected peaks\n')


def sweeps_done(folder):
    """The sweeps of the last round the run printed."""
    rounds = [line.split() for line in open(os.path.join(folder, 'stdout.txt')) if line.startswith(' Round ')]
    return int(rounds[-1][3]) if rounds else 0


def best_likelihood(folder):
    lines = open(os.path.join(folder, 'stdout.txt')).read().split('final results')[-1].splitlines()
    return float(lines[2].split()[5])


def truth_likelihood(build, folder):
    """The likelihood of the true assignment: the start of a run of one sweep from it."""
    n_residues, tables = read_truth(os.path.join(folder, 'truth.txt'))
    with open(os.path.join(folder, 'truth_result.txt'), 'w') as f:
        f.write(' Output_data\n')
        for peaks in tables:
            f.write(' '.join(str(peaks.index(r) + 1 if r in peaks else 0) for r in range(1, n_residues + 1)) + '\n')
    control = open(os.path.join(folder, 'control_run.txt')).read().replace('\nNULL\n', '\ntruth_result.txt\n', 1)
    # Its result goes to files of its own: result_anneal.txt stays the run's.
    control = control.replace('\nresult_anneal.txt\n', '\nresult_truth.txt\n', 1).replace('\ntable_anneal_\n', '\ntable_truth_\n', 1)
    if 'result_truth.txt' not in control:
        sys.exit(f'{folder}/control_run.txt names no result_anneal.txt')
    control = set_parameter(set_parameter(control, 'run time in seconds', 0), 'number of sweeps', 1)
    with open(os.path.join(folder, 'control_truth.txt'), 'w') as f:
        f.write(control)
    output = run([os.path.join(build, 'orvelle_anneal')], cwd=folder, stdin='control_truth.txt\n1\n')
    match = re.search(r'likelihood range[^\[]*\[\s*(\S+)', output)
    return float(match.group(1))


def anneal(build, folder, control, run_seed, cores):
    with open(os.path.join(folder, 'control_run.txt'), 'w') as f:
        f.write(control)
    output = run(['taskset', '-c', cores, os.path.join(build, 'orvelle_anneal')], cwd=folder,
                 stdin=f'control_run.txt\n{run_seed}\n')
    with open(os.path.join(folder, 'stdout.txt'), 'w') as f:
        f.write(output)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default=os.path.join(ROOT, 'build', 'pathbench'))
    parser.add_argument('--work', default='/tmp/orvelle-path-bench')
    parser.add_argument('--proteins', default='gb1,ubiquitin,lfabp,srii,mbp')
    parser.add_argument('--seeds', default='1,2')
    parser.add_argument('--seconds', type=int, default=60)
    parser.add_argument('--run-seed', type=int, default=1)
    parser.add_argument('--jobs', type=int, default=3)
    parser.add_argument('--first-core', type=int, default=0)
    parser.add_argument('--rescore', action='store_true', help='only score the runs already in WORK')
    parser.add_argument('--condition', default='', help='changes of the prepared sets: ' + ', '.join(CONDITIONS))
    parser.add_argument('--path-only', action='store_true', help='run the path only, beside the direct runs in WORK')
    args = parser.parse_args()
    conditions = [c for c in args.condition.split(',') if c]
    for c in conditions:
        if c not in CONDITIONS:
            sys.exit(f'--condition {c}: unknown; accepted are {", ".join(CONDITIONS)}')
    if 'truth-grouping' in conditions and {'blank-wrong-carbons', 'all-types-uncertain', 'carbon-labels-everywhere'} & set(conditions):
        sys.exit('--condition truth-grouping replaces the prepared rows; it does not combine with the conditions that change them')
    build, work = os.path.abspath(args.build), os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    cases = [(p, int(s)) for p in args.proteins.split(',') for s in args.seeds.split(',')]
    if args.rescore:
        sets = {(p, s): (os.path.join(work, f'{p}-{s}', 'direct'), os.path.join(work, f'{p}-{s}', 'path'))
                for p, s in cases}
    else:
        sets = {case: prepare_sets(build, work, *case, conditions, args.path_only) for case in cases}
        run_all(build, sets, args)
    report(build, work, sets, args)


def run_all(build, sets, args):
    slots = queue.Queue()
    for k in range(args.jobs):
        slots.put(f'{args.first_core + 2 * k},{args.first_core + 2 * k + 1}')

    def one_run(folder, control):
        cores = slots.get()
        try:
            anneal(build, folder, control, args.run_seed, cores)
        finally:
            slots.put(cores)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = []
        for direct, path in sets.values():
            if not args.path_only:
                futures.append(pool.submit(one_run, direct, DIRECT_CONTROL.format(seconds=args.seconds)))
            control = path_control(open(os.path.join(path, 'control_anneal.txt')).read(), args.seconds)
            futures.append(pool.submit(one_run, path, control))
        for future in futures:
            future.result()


def report(build, work, sets, args):
    rows = []
    for (protein, seed), (direct, path) in sets.items():
        counted, direct_right = residue_outcome(os.path.join(direct, 'truth.txt'), os.path.join(direct, 'result_anneal.txt'))
        path_counted, path_right = residue_outcome(os.path.join(path, 'truth.txt'), os.path.join(path, 'result_anneal.txt'))
        direct_score = score_line(build, os.path.join(direct, 'result_anneal.txt'), os.path.join(direct, 'truth.txt'))
        path_score = score_line(build, os.path.join(path, 'result_anneal.txt'), os.path.join(path, 'truth.txt'))
        # The count of this script must be orvelle_score's before it is restricted.
        if direct_score != (len(direct_right), len(counted)) or path_score != (len(path_right), len(path_counted)):
            sys.exit(f'{protein} seed {seed}: the residue count differs from orvelle_score '
                     f'({direct_score}, {path_score})')
        path_right_counted = len(path_right & counted)
        rows.append((protein, seed, len(counted), len(direct_right), path_right_counted, len(path_counted & counted),
                     path_score[0], path_score[1], sweeps_done(direct), sweeps_done(path),
                     best_likelihood(direct) - truth_likelihood(build, direct),
                     best_likelihood(path) - truth_likelihood(build, path)))

    header = ('protein\tseed\tresidues_counted\tdirect_right\tpath_right\tcounted_with_path_rows\tdirect_%\tpath_%\tdifference\t'
              'path_orvelle_score_right\tpath_orvelle_score_counted\tdirect_sweeps\tpath_sweeps\t'
              'direct_best_minus_true_likelihood\tpath_best_minus_true_likelihood')
    lines = [header]
    print('| protein | seed | residues counted | direct right | path right | counted with a true prepared row | direct % | path % | difference |'
          ' path by orvelle_score alone | sweeps direct / path | best minus true likelihood direct / path |')
    print('|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|---|')
    differences, directs, paths = [], [], []
    for protein, seed, counted, direct_right, path_right, reachable, score_right, score_counted, sweeps_d, sweeps_p, gap_d, gap_p in rows:
        d, p = 100.0 * direct_right / counted, 100.0 * path_right / counted
        directs.append(d)
        paths.append(p)
        differences.append(p - d)
        print(f'| {protein} | {seed} | {counted} | {direct_right} | {path_right} | {reachable} | {d:.1f} | {p:.1f} | {p - d:+.1f} |'
              f' {score_right} of {score_counted} | {sweeps_d} / {sweeps_p} | {gap_d:+.1f} / {gap_p:+.1f} |')
        lines.append(f'{protein}\t{seed}\t{counted}\t{direct_right}\t{path_right}\t{reachable}\t{d:.1f}\t{p:.1f}\t{p - d:+.1f}\t'
                     f'{score_right}\t{score_counted}\t{sweeps_d}\t{sweeps_p}\t{gap_d:.3f}\t{gap_p:.3f}')
    if args.condition:
        print(f'prepared sets changed: {args.condition}')
    print(f'medians: direct {statistics.median(directs):.1f} %, path {statistics.median(paths):.1f} %, '
          f'difference {statistics.median(differences):+.1f} points ({args.seconds} s, run seed {args.run_seed})')
    out = os.path.join(work, 'path_benchmark.tsv')
    with open(out + '.part', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(out + '.part', out)


if __name__ == '__main__':
    main()
