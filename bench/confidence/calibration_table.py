#!/usr/bin/env python3
"""Joins orvelle_anneal's confidence files with the simulated truth and tabulates the calibration.

  calibration_table.py join PROTEIN CONDITION SIM_SEED RUN_SEED CONFIDENCE_FILE TRUTH_FILE
      one line per residue with a true peak: protein, condition, seeds, residue, the residue's
      share (the lowest over its tables) and 1 when the best assignment's peaks at the residue
      are the true ones in every table (none where the residue has no true peak), else 0
  calibration_table.py consensus PROTEIN CONDITION SIM_SEED N_RUNS CONSENSUS_FILE TRUTH_FILE
      the same for the consensus.txt of orvelle_export over N_RUNS runs: the residue's share,
      probability, class, stretch of good links, run at the high share and settled fraction around
      it there, 1 when it leaves a table empty, the whole set's settled fraction, and 1 when the
      consensus peaks are the true ones in every table
  calibration_table.py summary RESIDUES_TSV RUNS_TSV
      the reliability table, the classes for candidate thresholds and the sampling's time
"""
import collections
import sys

THRESHOLDS = [0.5, 0.6, 0.7, 0.8, 0.85, 0.9, 0.95, 0.98, 0.99, 1.0]


def read_confidence(path):
    entries = {}
    n_tables = 0
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith('#'):
                continue
            if fields[0] == 'residues':
                n_tables = int(fields[3])
            elif fields[0].isdigit() and len(fields) >= 4:
                entries[(int(fields[0]), int(fields[1]))] = (int(fields[2]), float(fields[3]))
    return entries, n_tables


def read_truth(path):
    truth = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and fields[0].isdigit() and int(fields[2]) != 0:
                truth[(int(fields[2]), int(fields[0]))] = int(fields[1])
    return truth


def join(protein, condition, seed, run_seed, confidence_path, truth_path):
    entries, n_tables = read_confidence(confidence_path)
    truth = read_truth(truth_path)
    residues = sorted({r for (r, _) in truth})
    for r in residues:
        share = min(entries[(r, t)][1] for t in range(1, n_tables + 1))
        right = all(entries[(r, t)][0] == truth.get((r, t), 0) for t in range(1, n_tables + 1))
        print(f"{protein}\t{condition}\t{seed}\t{run_seed}\t{r}\t{share:.4f}\t{int(right)}")


def read_consensus(path):
    """Per residue (1 first, in file order): share, probability, class, stretch, run, settled
    fraction around it and the peak of every table."""
    residues = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) < 9 or line.startswith('#'):
                continue
            peaks = [int(cell.split()[0]) for cell in fields[8:]]
            residues.append((float(fields[2]), float(fields[3]), fields[4], int(fields[5]), int(fields[6]),
                             float(fields[7]), peaks))
    return residues


def join_consensus(protein, condition, seed, n_runs, consensus_path, truth_path):
    residues = read_consensus(consensus_path)
    with open(consensus_path) as f:
        settled = next(float(line.split()[1]) for line in f if line.startswith('settled '))
    truth = read_truth(truth_path)
    for r in sorted({r for (r, _) in truth}):
        share, probability, name, fragment, run, around, peaks = residues[r - 1]
        right = all(peak == truth.get((r, t), 0) for t, peak in enumerate(peaks, 1))
        empty = name != 'none' and any(peak == 0 for peak in peaks)
        print(f"{protein}\t{condition}\t{seed}\t{n_runs}\t{r}\t{share:.4f}\t{probability:.4f}\t{name}\t"
              f"{fragment}\t{run}\t{around:.4f}\t{int(empty)}\t{settled:.4f}\t{int(right)}")


def read_tsv(path):
    with open(path) as f:
        header = f.readline().rstrip('\n').split('\t')
        return [dict(zip(header, line.rstrip('\n').split('\t'))) for line in f if line.strip()]


def reliability(rows, title):
    print(f"\n**{title}**\n")
    print("| share | residues | mean share | right |")
    print("|---|---:|---:|---:|")
    bins = collections.defaultdict(list)
    for row in rows:
        share = float(row['share'])
        bins[min(int(share * 10), 9)].append((share, int(row['right'])))
    for b in range(10):
        cases = bins.get(b, [])
        label = f"{b / 10:.1f} to {(b + 1) / 10:.1f}" + (" (1.0 included)" if b == 9 else "")
        if not cases:
            print(f"| {label} | 0 | | |")
            continue
        mean = sum(s for s, _ in cases) / len(cases)
        right = sum(r for _, r in cases) / len(cases)
        print(f"| {label} | {len(cases)} | {mean:.3f} | {100 * right:.1f} % |")


def classes(rows):
    groups = collections.defaultdict(list)
    for row in rows:
        groups[(row['protein'], row['condition'])].append((float(row['share']), int(row['right'])))
    print("\n**Residues at or above a threshold: right among them (lowest over proteins and conditions) "
          "and their share of all residues**\n")
    print("| threshold | right, all | right, lowest group (group) | residues at or above |")
    print("|---:|---:|---|---:|")
    all_cases = [c for cases in groups.values() for c in cases]
    for h in THRESHOLDS:
        above = [r for s, r in all_cases if s >= h]
        lowest, where = 1.0, ''
        for key, cases in sorted(groups.items()):
            sub = [r for s, r in cases if s >= h]
            if sub and sum(sub) / len(sub) < lowest:
                lowest, where = sum(sub) / len(sub), f"{key[0]} {key[1]}"
        right = sum(above) / len(above) if above else float('nan')
        print(f"| {h:.2f} | {100 * right:.1f} % | {100 * lowest:.1f} % {('(' + where + ')') if where else ''} | "
              f"{100 * len(above) / len(all_cases):.1f} % |")
    print("\n**Per protein and condition**: residues, right, and for shares >= 0.95 / 0.70-0.95 / below 0.70: "
          "residues and right\n")
    print("| protein | condition | residues | right | >= 0.95 | 0.70 to 0.95 | below 0.70 |")
    print("|---|---|---:|---:|---|---|---|")

    def part(cases):
        return f"{len(cases)}: {100 * sum(cases) / len(cases):.1f} %" if cases else "0"
    for (protein, condition), cases in sorted(groups.items()):
        print(f"| {protein} | {condition} | {len(cases)} | {100 * sum(r for _, r in cases) / len(cases):.1f} % | "
              f"{part([r for s, r in cases if s >= 0.95])} | {part([r for s, r in cases if 0.70 <= s < 0.95])} | "
              f"{part([r for s, r in cases if s < 0.70])} |")


def times(runs):
    print("\n**Time of the sampling against the anneal's**\n")
    print("| protein | condition | seed | anneal: seconds (sweeps per replica) | sampling: seconds |")
    print("|---|---|---:|---|---:|")
    for run in runs:
        print(f"| {run['protein']} | {run['condition']} | {run['sim_seed']} | {run['anneal_s']} ({run['sweeps']}) | "
              f"{run['sampling_s']} |")


def main(argv):
    if len(argv) == 8 and argv[1] == 'join':
        join(*argv[2:])
    elif len(argv) == 8 and argv[1] == 'consensus':
        join_consensus(*argv[2:])
    elif len(argv) == 4 and argv[1] == 'summary':
        rows = read_tsv(argv[2])
        reliability(rows, 'All proteins and conditions')
        for condition in sorted({row['condition'] for row in rows}):
            reliability([row for row in rows if row['condition'] == condition], f'Condition {condition}')
        classes(rows)
        times(read_tsv(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
