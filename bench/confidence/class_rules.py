#!/usr/bin/env python3
"""Chooses the rule of the high class from the consensus of several runs and measures it elsewhere.

  class_rules.py CONSENSUS_TSV FIT_SEEDS HELD_OUT_SEEDS
      CONSENSUS_TSV is run_calibration.sh's consensus.tsv; the seed lists are simulation seeds,
      comma-separated (e.g. 1,2 3,4).

A rule marks a residue high when the consensus of the first RUNS runs gives it a share of at least
SHARE, it sits in a stretch of at least STRETCH residues joined by good sequential links, and at
least SETTLED of its set's residues reach SHARE. On the fit seeds, for every number of runs, the
rule with the most high residues on the default sets among those whose high residues are at least
99 % right in every protein and condition is chosen; its figures on the held-out seeds follow,
with the classes orvelle_export itself gave there (the class column) and the reliability of the
consensus share.
"""
import collections
import sys

SHARES = [0.90, 0.95, 0.98, 0.99, 0.995]
FRAGMENTS = [1, 2, 3, 4, 5, 6, 8, 10, 12, 15]
SETTLED = [0.0, 0.5, 0.6, 0.7, 0.75, 0.8, 0.85]
TARGET = 0.99


def read_rows(path):
    with open(path) as f:
        header = f.readline().rstrip('\n').split('\t')
        rows = []
        for line in f:
            if not line.strip():
                continue
            row = dict(zip(header, line.rstrip('\n').split('\t')))
            rows.append((row['protein'], row['condition'], int(row['sim_seed']), int(row['runs']),
                         float(row['share']), int(row['fragment']), int(row['right']), row['class']))
        return rows


def settled_fractions(rows, share):
    """Per set and number of runs, the fraction of its residues with at least `share`."""
    sets = collections.defaultdict(lambda: [0, 0])
    for r in rows:
        sets[r[:4]][0] += 1
        sets[r[:4]][1] += r[4] >= share
    return {key: settled / n for key, (n, settled) in sets.items()}


def measure(rows, is_high, per_seed=False):
    """Lowest right among high residues over protein and condition (per simulation seed too with
    per_seed; and where), share high per condition."""
    groups = collections.defaultdict(lambda: [0, 0])  # (protein, condition[, seed]) -> high, high right
    totals = collections.defaultdict(lambda: [0, 0])  # condition -> residues, high
    for row in rows:
        protein, condition, right = row[0], row[1], row[6]
        totals[condition][0] += 1
        if is_high(row):
            totals[condition][1] += 1
            key = (protein, condition, row[2]) if per_seed else (protein, condition)
            groups[key][0] += 1
            groups[key][1] += right
    lowest, where = 1.0, '-'
    for key in sorted(groups):
        high, good = groups[key]
        if high and good / high < lowest:
            lowest, where = good / high, ' '.join(str(k) for k in key)
    wrong = sum(h - g for h, g in groups.values())
    return lowest, where, wrong, {c: t[1] / t[0] for c, t in totals.items()}


def line(label, figures):
    lowest, where, wrong, high = figures
    return (f"| {label} | {100 * lowest:.1f} % ({where}) | {wrong} | {100 * high.get('default', 0):.1f} % | "
            f"{100 * high.get('hard', 0):.1f} % |")


def reliability(rows, title):
    print(f"\n**{title}**\n")
    print("| share | residues | mean share | right |")
    print("|---|---:|---:|---:|")
    bins = collections.defaultdict(list)
    for _, _, _, _, s, _, right, _ in rows:
        bins[min(int(s * 10), 9)].append((s, right))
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
    for n_runs in sorted({r[3] for r in rows}):
        fit = [r for r in rows if r[3] == n_runs and r[2] in fit_seeds]
        held = [r for r in rows if r[3] == n_runs and r[2] in held_seeds]
        print(f"\n### {n_runs} run(s): rules on the fit seeds {argv[2]}\n")
        print(header)
        chosen = None
        for share in SHARES:
            settled = settled_fractions(fit, share)
            for fragment in FRAGMENTS:
                for gate in SETTLED:
                    figures = measure(fit, lambda r: r[4] >= share and r[5] >= fragment and settled[r[:4]] >= gate,
                                      per_seed=True)
                    if fragment == 1 and gate == 0.0:
                        print(line(f"share >= {share}", figures))
                    if figures[0] >= TARGET and (chosen is None or figures[3].get('default', 0) > chosen[3][3]['default']):
                        chosen = (share, fragment, gate, figures)
        if chosen is None:
            print(f"\nNo rule reaches {100 * TARGET:.0f} % in every protein and condition on the fit seeds.")
            continue
        share, fragment, gate, figures = chosen
        label = f"share >= {share}, stretch >= {fragment}, settled >= {gate}"
        print(line(label + " (chosen)", figures))
        print(f"\nOn the held-out seeds {argv[3]}: the rule as measured here, and the export's own high class\n")
        print(header)
        settled = settled_fractions(held, share)
        print(line(label, measure(held, lambda r: r[4] >= share and r[5] >= fragment and settled[r[:4]] >= gate)))
        print(line("orvelle_export's high class", measure(held, lambda r: r[7] == 'high')))
        groups = collections.defaultdict(list)
        for r in held:
            groups[(r[0], r[1])].append(r)
        print("\nThe export's classes per protein and condition, held-out seeds:\n")
        print("| protein | condition | residues | right | high | high right |\n|---|---|---:|---:|---:|---:|")
        for (protein, condition), cases in sorted(groups.items()):
            high = [r for r in cases if r[7] == 'high']
            print(f"| {protein} | {condition} | {len(cases)} | {100 * sum(r[6] for r in cases) / len(cases):.1f} % | "
                  f"{100 * len(high) / len(cases):.1f} % | "
                  f"{(f'{100 * sum(r[6] for r in high) / len(high):.1f} %') if high else '-'} |")
        reliability(held, f"Consensus share of {n_runs} run(s), held-out seeds {argv[3]}")


if __name__ == '__main__':
    main(sys.argv)
