#!/usr/bin/env python3
"""Fits the curves of consensus/calibration.cpp and measures the probabilities they give.

  fit_calibration.py fit CONSENSUS_TSV FIT_SEEDS SETTLED [CPP_FILE]
      from the residues of the simulation seeds FIT_SEEDS (comma-separated) of run_consensus.sh's
      consensus.tsv, per number of runs (1, 2, 3) and set state (settled: the set's settled
      fraction at least SETTLED, kSettledShare of consensus.hpp), the fraction right per band of
      the share, adjacent bands pooled until it rises with the share (isotonic regression); prints
      the knots (mean share of the pooled bands, fraction right) as C++, and with CPP_FILE writes
      them between its CURVES BEGIN and CURVES END lines
  fit_calibration.py reliability CONSENSUS_TSV SEEDS
      the probability column of those seeds: per tenth of the probability scale and condition, the
      residues, mean probability and fraction right
"""
import collections
import os
import sys

EDGES = [0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 0.98, 0.995, 1.0001]
NAMES = {(1, True): 'kOneRunSettled', (1, False): 'kOneRunUnsettled', (2, True): 'kTwoRunsSettled',
         (2, False): 'kTwoRunsUnsettled', (3, True): 'kThreeRunsSettled', (3, False): 'kThreeRunsUnsettled'}


def read_rows(path, seeds):
    with open(path) as f:
        header = f.readline().rstrip('\n').split('\t')
        rows = [dict(zip(header, line.rstrip('\n').split('\t'))) for line in f if line.strip()]
    return [r for r in rows if int(r['sim_seed']) in seeds]


def isotonic_knots(cases):
    """cases: (share, right). Bands of EDGES, pooled while a band is right less often than the one below."""
    blocks = []  # [n, sum of shares, sum right]
    for low, high in zip(EDGES, EDGES[1:]):
        band = [(s, r) for s, r in cases if low <= s < high]
        if not band:
            continue
        blocks.append([len(band), sum(s for s, _ in band), sum(r for _, r in band)])
        while len(blocks) > 1 and blocks[-2][2] / blocks[-2][0] >= blocks[-1][2] / blocks[-1][0]:
            last = blocks.pop()
            blocks[-1] = [a + b for a, b in zip(blocks[-1], last)]
    return [(s / n, right / n) for n, s, right in blocks]


def fit(path, seeds, settled_gate, cpp_file):
    rows = read_rows(path, seeds)
    lines = []
    for (n_runs, settled), name in NAMES.items():
        cases = [(float(r['share']), int(r['right'])) for r in rows
                 if min(int(r['runs']), 3) == n_runs and (float(r['settled']) >= settled_gate) == settled
                 and r['class'] != 'none']
        knots = isotonic_knots(cases) or [(0.0, 0.0), (1.0, 1.0)]
        text = ', '.join(f"{{{s:.3f}, {p:.3f}}}" for s, p in knots)
        lines.append(f"constexpr CalibrationKnot {name}[] = {{{text}}};  // {len(cases)} residues")
    print('\n'.join(lines))
    if cpp_file:
        with open(cpp_file) as f:
            source = f.read()
        begin = source.index('// CURVES BEGIN\n') + len('// CURVES BEGIN\n')
        end = source.index('// CURVES END')
        with open(cpp_file + '.part', 'w') as f:
            f.write(source[:begin] + '\n'.join(lines) + '\n' + source[end:])
        os.replace(cpp_file + '.part', cpp_file)


def reliability(path, seeds):
    rows = read_rows(path, seeds)
    for n_runs in sorted({int(r['runs']) for r in rows}):
        print(f"\n**{n_runs} run(s)**\n")
        print("| probability | all: residues | mean probability | right | default: residues | mean probability | right "
              "| hard: residues | mean probability | right |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        bins = collections.defaultdict(list)
        for r in rows:
            if int(r['runs']) == n_runs:
                p = float(r['probability'])
                bins[(min(int(p * 10), 9), r['condition'])].append((p, int(r['right'])))
                bins[(min(int(p * 10), 9), 'all')].append((p, int(r['right'])))
        for b in range(10):
            cells = []
            for condition in ('all', 'default', 'hard'):
                cases = bins.get((b, condition), [])
                if cases:
                    cells.append(f"{len(cases)} | {sum(p for p, _ in cases) / len(cases):.3f} | "
                                 f"{100 * sum(r for _, r in cases) / len(cases):.1f} %")
                else:
                    cells.append("0 | | ")
            print(f"| {b / 10:.1f} to {(b + 1) / 10:.1f} | {' | '.join(cells)} |")


def main(argv):
    if len(argv) in (5, 6) and argv[1] == 'fit':
        fit(argv[2], {int(s) for s in argv[3].split(',')}, float(argv[4]), argv[5] if len(argv) == 6 else None)
    elif len(argv) == 4 and argv[1] == 'reliability':
        reliability(argv[2], {int(s) for s in argv[3].split(',')})
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
