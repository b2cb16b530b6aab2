#!/usr/bin/env python3
"""Chooses the rule of the high class from the consensus of several runs and measures it elsewhere.

  class_rules.py CONSENSUS_TSV FIT_SEEDS HELD_OUT_SEEDS
      CONSENSUS_TSV is run_calibration.sh's consensus.tsv; the seed lists are simulation seeds,
      comma-separated (e.g. 1,2 3,4).

A rule marks a residue high when the consensus of the first RUNS runs gives it a share of at least
SHARE, it sits in a stretch of at least STRETCH residues joined by good sequential links and in a
run of at least RUN consecutive residues at RUN_SHARE (at most SHARE), at least SETTLED of the residues within WINDOW
positions either side reach SHARE, and (with EVERY) it holds a peak in every table. Runs and
settled fractions are worked out here from the residues of the file (those with a true peak). On
the fit seeds, for every number of runs, the rule with the most high residues on the default sets
among those whose high residues are at least 99 % right in every protein, condition and seed, and
whose one-step looser neighbours are too (see admissible), is chosen; its figures on the held-out seeds follow, with the classes orvelle_export itself gave
there (the class column) and the reliability of the consensus share.
"""
import collections
import itertools
import sys

SHARES = [0.95, 0.98, 0.99]
RUN_SHARES = [1.0, 0.95, 0.9, 0.7]  # the run's share, at most the rule's share; 1.0: the rule's share
STRETCHES = [1, 3, 5]
RUNS = [1, 3, 4, 5, 6, 8]
WINDOWS = [10, 20, 30]
SETTLED = [0.0, 0.5, 0.6, 0.65, 0.7, 0.75, 0.8]
EVERY = [False, True]
TARGET = 0.99

Row = collections.namedtuple('Row', 'protein condition seed runs residue share fragment empty right cls')


def read_rows(path):
    with open(path) as f:
        header = f.readline().rstrip('\n').split('\t')
        rows = []
        for line in f:
            if not line.strip():
                continue
            r = dict(zip(header, line.rstrip('\n').split('\t')))
            rows.append(Row(r['protein'], r['condition'], int(r['sim_seed']), int(r['runs']), int(r['residue']),
                            float(r['share']), int(r['fragment']), r['empty'] == '1', int(r['right']), r['class']))
        return rows


def local_features(rows, share, run_share):
    """Per row, its run of consecutive residues at `run_share` (0 below it) and, per window, the
    fraction of the residues within the window at `share`; residues of one set in sequence order."""
    sets = collections.defaultdict(list)
    for i, r in enumerate(rows):
        sets[(r.protein, r.condition, r.seed, r.runs)].append(i)
    run = [0] * len(rows)
    settled = {w: [0.0] * len(rows) for w in WINDOWS}
    for members in sets.values():
        members.sort(key=lambda i: rows[i].residue)
        by_residue = {rows[i].residue: i for i in members}
        for i in members:
            if rows[i].share < run_share:
                continue
            low = high = rows[i].residue
            while low - 1 in by_residue and rows[by_residue[low - 1]].share >= run_share:
                low -= 1
            while high + 1 in by_residue and rows[by_residue[high + 1]].share >= run_share:
                high += 1
            run[i] = high - low + 1
        for w in WINDOWS:
            for i in members:
                around = [rows[by_residue[k]].share >= share for k in range(rows[i].residue - w, rows[i].residue + w + 1)
                          if k in by_residue]
                settled[w][i] = sum(around) / len(around)
    return run, settled


def measure(rows, is_high, per_seed=False):
    """Lowest right among high residues over protein and condition (per simulation seed too with
    per_seed; and where), wrong high residues, share high per condition."""
    groups = collections.defaultdict(lambda: [0, 0])
    totals = collections.defaultdict(lambda: [0, 0])
    for i, row in enumerate(rows):
        totals[row.condition][0] += 1
        if is_high(i, row):
            totals[row.condition][1] += 1
            key = (row.protein, row.condition, row.seed) if per_seed else (row.protein, row.condition)
            groups[key][0] += 1
            groups[key][1] += row.right
    lowest, where = 1.0, '-'
    for key in sorted(groups):
        high, good = groups[key]
        if good / high < lowest:
            lowest, where = good / high, ' '.join(str(k) for k in key)
    wrong = sum(h - g for h, g in groups.values())
    return lowest, where, wrong, {c: t[1] / t[0] for c, t in totals.items()}


def line(label, figures):
    lowest, where, wrong, high = figures
    return (f"| {label} | {100 * lowest:.1f} % ({where}) | {wrong} | {100 * high.get('default', 0):.1f} % | "
            f"{100 * high.get('hard', 0):.1f} % |")


def rule_of(rows, share, run_share, stretch, run_least, window, gate, every):
    run, settled = local_features(rows, share, min(run_share, share))
    around = settled[window]
    return lambda i, r: (r.share >= share and r.fragment >= stretch and run[i] >= run_least and around[i] >= gate
                         and not (every and r.empty))


def label_of(share, run_share, stretch, run_least, window, gate, every):
    return (f"share >= {share}, stretch >= {stretch}, run >= {run_least} at {min(run_share, share)}, "
            f"settled >= {gate} within {window}"
            + (", every table" if every else ""))


def rule_at(index):
    return (SHARES[index[0]], RUN_SHARES[index[1]], STRETCHES[index[2]], RUNS[index[3]], WINDOWS[index[4]],
            SETTLED[index[5]], EVERY[index[6]])


def admissible(index, passes):
    """A rule counts when it and every rule one step looser in one of its graded conditions (a lower
    share, run share, stretch, run or settled fraction) reach the target on the fit seeds: a rule at
    the edge of failing there would likely fail on other seeds."""
    if passes[index][0] < TARGET:
        return False
    for k, step in ((0, -1), (1, 1), (2, -1), (3, -1), (5, -1)):
        looser = list(index)
        looser[k] += step
        if not 0 <= looser[k] < (len(RUN_SHARES) if k == 1 else len(passes_axis(k))):
            continue
        if passes[tuple(looser)][0] < TARGET:
            return False
    return True


def passes_axis(k):
    return [SHARES, RUN_SHARES, STRETCHES, RUNS, WINDOWS, SETTLED, EVERY][k]


def reliability(rows, title):
    print(f"\n**{title}**\n")
    print("| share | residues | mean share | right |")
    print("|---|---:|---:|---:|")
    bins = collections.defaultdict(list)
    for r in rows:
        bins[min(int(r.share * 10), 9)].append((r.share, r.right))
    for b in range(10):
        cases = bins.get(b, [])
        label = f"{b / 10:.1f} to {(b + 1) / 10:.1f}"
        if cases:
            mean = sum(s for s, _ in cases) / len(cases)
            print(f"| {label} | {len(cases)} | {mean:.3f} | {100 * sum(r for _, r in cases) / len(cases):.1f} % |")
        else:
            print(f"| {label} | 0 | | |")


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    rows = read_rows(argv[1])
    fit_seeds = {int(s) for s in argv[2].split(',')}
    held_seeds = {int(s) for s in argv[3].split(',')}
    header = ("| rule | right among high, lowest (protein condition) | wrong high residues | "
              "high, default | high, hard |\n|---|---|---:|---:|---:|")
    for n_runs in sorted({r.runs for r in rows}):
        fit = [r for r in rows if r.runs == n_runs and r.seed in fit_seeds]
        held = [r for r in rows if r.runs == n_runs and r.seed in held_seeds]
        print(f"\n### {n_runs} run(s): rules on the fit seeds {argv[2]}\n")
        print(header)
        passes = {}
        for (si, share), (ri, run_share) in itertools.product(enumerate(SHARES), enumerate(RUN_SHARES)):
            run, settled = local_features(fit, share, min(run_share, share))
            if ri == 0:
                print(line(f"share >= {share}", measure(fit, lambda i, r: r.share >= share, per_seed=True)))
            for index in itertools.product(range(len(STRETCHES)), range(len(RUNS)), range(len(WINDOWS)),
                                           range(len(SETTLED)), range(len(EVERY))):
                stretch, run_least, window, gate, every = (STRETCHES[index[0]], RUNS[index[1]], WINDOWS[index[2]],
                                                           SETTLED[index[3]], EVERY[index[4]])
                around = settled[window]
                passes[(si, ri) + index] = measure(
                    fit, lambda i, r: (r.share >= share and r.fragment >= stretch and run[i] >= run_least
                                       and around[i] >= gate and not (every and r.empty)), per_seed=True)
        chosen = None
        for index, figures in passes.items():
            if not admissible(index, passes):
                continue
            if chosen is None or figures[3].get('default', 0) > chosen[1][3]['default']:
                chosen = (rule_at(index), figures)
        if chosen is None:
            print(f"\nNo rule reaches {100 * TARGET:.0f} % in every protein and condition on the fit seeds.")
            continue
        rule, figures = chosen
        print(line(label_of(*rule) + " (chosen)", figures))
        print(f"\nOn the held-out seeds {argv[3]}: the rule as measured here, and the export's own high class\n")
        print(header)
        print(line(label_of(*rule), measure(held, rule_of(held, *rule))))
        print(line("orvelle_export's high class", measure(held, lambda i, r: r.cls == 'high')))
        groups = collections.defaultdict(list)
        for r in held:
            groups[(r.protein, r.condition)].append(r)
        print("\nThe export's classes per protein and condition, held-out seeds:\n")
        print("| protein | condition | residues | right | high | high right |\n|---|---|---:|---:|---:|---:|")
        for (protein, condition), cases in sorted(groups.items()):
            high = [r for r in cases if r.cls == 'high']
            print(f"| {protein} | {condition} | {len(cases)} | {100 * sum(r.right for r in cases) / len(cases):.1f} % | "
                  f"{100 * len(high) / len(cases):.1f} % | "
                  f"{(f'{100 * sum(r.right for r in high) / len(high):.1f} % ({sum(r.right for r in high)} of {len(high)})') if high else '-'} |")
        reliability(held, f"Consensus share of {n_runs} run(s), held-out seeds {argv[3]}")


if __name__ == '__main__':
    main(sys.argv)
