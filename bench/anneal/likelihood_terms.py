#!/usr/bin/env python3
"""Where the best assignment of a run and the true one differ in likelihood, term by term.

    bench/anneal/likelihood_terms.py RUN_DIR [RUN_DIR ...]

RUN_DIR is a run folder of run_benchmark.sh with the likelihood (its set's files,
control_anneal.txt, stdout.txt and result_anneal.txt). The script works the likelihood's terms out
again from the tables (the occurrence terms with the observed shares and noise counts the run's
console reports), for the truth and for the run's best assignment, and prints per folder:

- the sum of every kind of term for both and their difference: the occurrence terms of placed
  peaks per table, the residue-type terms (of the intra-residue peaks, and of the sequential
  peaks' CA and CB where the intra-residue cell of i-1 is empty), the match terms per connection
  row, and how many matched pairs scored no better than the outlier floor;
- every cell where the two differ: what the best assignment holds there (a noise peak, the true
  peak of another residue, nothing) and the change of the terms that touch it;
- per row, the standard deviation of the true partners' differences against the s the model
  takes from the tolerances, and the true observed share and noise count of every table against
  the estimates.

Its values are close to the program's, not equal (no rounding to the program's unit, and a cell
that cannot hold a peak is taken to be a proline's or one of residue 1 in a table measuring
residue i-1). OUTLIER=e sets another outlier share of the match terms; TRUE_OCCURRENCE=1 takes
the true observed shares and noise counts (from truth.txt) instead of the estimates;
IMPLIED_ROWS=0 scores the connection table's rows alone, unweighted. Two switches score a model
without one of its terms, to see what a term does: LONE_TYPE=0 leaves out the type term of a
sequential peak without its intra-residue partner, BACKGROUND=difference divides the match terms by
the density of the differences over all peak pairs g(d) instead of the density of the shifts.
"""
import math
import os
import re
import sys

OUTLIER = float(os.environ.get("OUTLIER", "0.002"))
BACKGROUND = os.environ.get("BACKGROUND", "shift")
LONE_TYPE = os.environ.get("LONE_TYPE", "1") != "0"
TYPE_OUTLIER = 0.05
ABSENT = 9000.0
STATISTICS = [  # type, CA mean, sd, CB mean, sd (as in anneal/shift_statistics.cpp)
    ("A", 53.125, 1.915, 18.959, 1.739), ("R", 56.757, 2.252, 30.624, 1.767),
    ("N", 53.506, 1.835, 38.676, 1.632), ("D", 54.656, 1.984, 40.865, 1.571),
    ("C", 58.007, 3.449, 33.439, 6.564), ("Q", 56.514, 2.060, 29.150, 1.744),
    ("E", 57.291, 2.045, 29.947, 1.661), ("G", 45.345, 1.273, None, None),
    ("H", 56.455, 2.281, 30.254, 2.067), ("I", 61.665, 2.670, 38.535, 1.974),
    ("L", 55.669, 2.087, 42.204, 1.815), ("K", 56.942, 2.142, 32.738, 1.736),
    ("M", 56.121, 2.177, 32.910, 2.129), ("F", 58.108, 2.531, 39.861, 2.022),
    ("P", 63.329, 1.477, 31.835, 1.139), ("S", 58.668, 2.014, 63.788, 1.499),
    ("T", 62.199, 2.534, 69.699, 1.666), ("W", 57.732, 2.484, 29.887, 1.978),
    ("Y", 58.157, 2.464, 39.222, 2.108), ("V", 62.519, 2.809, 32.671, 1.753),
]


def log_normal(x, mean, sd):
    z = (x - mean) / sd
    return -0.5 * z * z - math.log(sd * math.sqrt(2 * math.pi))


def nucleus_densities(ca, cb):
    out = []
    for _, ca_mean, ca_sd, cb_mean, cb_sd in STATISTICS:
        f_ca = math.exp(log_normal(ca, ca_mean, ca_sd)) if ca < ABSENT else 1.0
        if cb < ABSENT:
            f_cb = 0.9 * math.exp(log_normal(cb, cb_mean, cb_sd)) if cb_mean is not None else 0.01 / 100
        else:
            f_cb = 0.1 if cb_mean is not None else 0.99
        out.append((f_ca, f_cb))
    return out


def type_terms(ca, cb, weights):
    """log[(1 - e) f_T(CA, CB) / (m(CA) m(CB)) + e] for every type, or None."""
    if not (ca < ABSENT or cb < ABSENT):
        return None
    f = nucleus_densities(ca, cb)
    m_ca = sum(w * x[0] for w, x in zip(weights, f))
    m_cb = sum(w * x[1] for w, x in zip(weights, f))
    return {STATISTICS[k][0]: math.log((1 - TYPE_OUTLIER) * f[k][0] * f[k][1] / (m_ca * m_cb) + TYPE_OUTLIER)
            for k in range(len(f))}


class Table:
    def __init__(self, path):
        lines = open(path).read().split("\n")
        n, columns = (int(x) for x in lines[0].split()[:2])
        self.shift, self.tolerance = [], []
        for line in lines[1:1 + n]:
            fields = line.split()
            self.shift.append([float(x) for x in fields[:columns]])
            self.tolerance.append([float(x) for x in fields[columns:2 * columns]])


def density(differences):
    differences = sorted(differences)
    n = len(differences)
    low, high = differences[0], differences[-1]
    width = max(2 * (differences[(3 * n) // 4] - differences[n // 4]) / n ** (1 / 3), (high - low) / 1000) or 1.0
    bins = int(math.floor((high - low) / width)) + 1
    counts = [0] * bins
    for d in differences:
        counts[min(bins - 1, int(math.floor((d - low) / width)))] += 1
    values = [c / (n * width) for c in counts]
    return lambda d: values[int(min(max(math.floor((d - low) / width), 0), bins - 1))]


def shift_density(shifts):
    """A Gaussian kernel density of one nucleus's shifts, the bandwidth by Silverman's rule."""
    shifts = sorted(shifts)
    n = len(shifts)
    mean = sum(shifts) / n
    sd = math.sqrt(sum((x - mean) ** 2 for x in shifts) / max(n - 1, 1))
    iqr = shifts[(3 * n) // 4] - shifts[n // 4]
    h = max(0.9 * min(sd, iqr / 1.34 if iqr > 0 else sd) * n ** -0.2, 1e-3)
    c = 1 / (n * h * math.sqrt(2 * math.pi))
    return lambda x: c * sum(math.exp(-0.5 * ((x - y) / h) ** 2) for y in shifts)


def implied_rows(rows):
    """As the program: where k >= 3 ends of different tables measure one nucleus, every two are
    compared, weighted 2/k. Adds the implied rows to `rows` and returns the weight of every row."""
    ends = []
    parent = {}

    def root(e):
        while parent[e] != e:
            e = parent[e]
        return e

    for a, b, ca, cb, oa, ob, _ in rows:
        for e in ((a, ca, oa), (b, cb, ob)):
            if e not in parent:
                parent[e] = e
                ends.append(e)
        parent[root((a, ca, oa))] = root((b, cb, ob))
    size = {}
    for e in ends:
        size[root(e)] = size.get(root(e), 0) + 1
    weights = [2.0 / size[root((a, ca, oa))] if size[root((a, ca, oa))] >= 3 else 1.0
               for a, b, ca, cb, oa, ob, _ in rows]
    given = {(r[0], r[2], r[4], r[1], r[3], r[5]) for r in rows}
    for i, x in enumerate(ends):
        for y in ends[i + 1:]:
            k = size[root(x)]
            if x[0] == y[0] or root(x) != root(y) or k < 3:
                continue
            if (x + y) in given or (y + x) in given:
                continue
            rows.append((x[0], y[0], x[1], y[1], x[2], y[2], "implied: table %d column %d and table %d column %d" %
                         (x[0], x[1], y[0], y[1])))
            weights.append(2.0 / k)
    return weights


def main():
    for folder in sys.argv[1:]:
        analyse(folder)


def analyse(folder):
    control = [line.split()[0] if line.split() else "" for line in open(os.path.join(folder, "control_anneal.txt"))]
    n_tables = int(control[3])
    names = control[4:4 + n_tables]
    tables = [Table(os.path.join(folder, name)) for name in names]
    sequence = "".join(line.strip() for line in open(os.path.join(folder, "sequence.txt")))
    n = len(sequence)
    codes = [x[0] for x in STATISTICS]
    weights = [sequence.count(c) / len(sequence) for c in codes]
    rows = []
    lines = open(os.path.join(folder, "connections.txt")).read().split("\n")
    for line in lines[1:1 + int(lines[0].split()[0])]:
        rows.append(tuple(int(x) for x in line.split()[:6]) + (" ".join(line.split()[6:]),))
    row_weight = implied_rows(rows) if os.environ.get("IMPLIED_ROWS", "1") != "0" else [1.0] * len(rows)
    stdout = open(os.path.join(folder, "stdout.txt")).read()
    occurrence = [(float(o), int(e), float(nz), int(p)) for o, e, nz, p in
                  re.findall(r"table \d+ ([0-9.]+) of (\d+) and ([0-9.]+) of (\d+)", stdout)]
    truth = [[0] * (n + 1) for _ in range(n_tables)]
    true_residue = [dict() for _ in range(n_tables)]
    for line in open(os.path.join(folder, "truth.txt")):
        fields = line.split()
        if not fields or line.startswith("#") or fields[0] == "residues":
            continue
        t, p, r = (int(x) for x in fields[:3])
        if t <= n_tables:
            true_residue[t - 1][p] = r
            if r > 0:
                truth[t - 1][r] = p
    if os.environ.get("TRUE_OCCURRENCE"):
        occurrence = []
        for t in range(n_tables):
            real = sum(1 for r in range(1, n + 1) if truth[t][r])
            noise = sum(1 for v in true_residue[t].values() if v == 0)
            cells = n - sequence.count("P") - (1 if t == 1 else 0)
            occurrence.append((real / cells, cells, noise, real + noise))
    result = open(os.path.join(folder, "result_anneal.txt")).read().split("\n")[1:1 + n_tables]
    best = [[0] + [int(x) for x in row.split()] for row in result]
    # A table measures residue i-1 when some row gives it offset -1.
    shifted = {t for a, b, ca, cb, oa, ob, _ in rows for t, o in ((a, oa), (b, ob)) if o != 0}

    def can_hold(t, r):
        return not (sequence[r - 1] == "P" or (t in shifted and r == 1))

    terms = {}  # (kind) -> [truth, best]

    def add(kind, which, value):
        terms.setdefault(kind, [0.0, 0.0])[which] += value

    row_density = []
    row_shift_density = []
    for a, b, ca, cb, oa, ob, _ in rows:
        A, B = tables[a - 1], tables[b - 1]
        diffs = [x[ca - 1] - y[cb - 1] for x in A.shift if x[ca - 1] < ABSENT for y in B.shift if y[cb - 1] < ABSENT]
        row_density.append(density(diffs))
        pooled = [x[ca - 1] for x in A.shift if x[ca - 1] < ABSENT] + [y[cb - 1] for y in B.shift if y[cb - 1] < ABSENT]
        row_shift_density.append(shift_density(pooled))

    def cell_terms(assign, which, cells=None):
        per_cell = {}
        for t in range(n_tables):
            for r in range(1, n + 1):
                p = assign[t][r]
                if not p:
                    continue
                value = 0.0
                if can_hold(t + 1, r):
                    o, e, nz, _ = occurrence[t]
                    value = math.log(o / ((1 - o) * nz))
                    add("occurrence table %d" % (t + 1), which, value)
                if t == 0:
                    tt = type_terms(tables[0].shift[p - 1][2], tables[0].shift[p - 1][3], weights)
                    if tt:
                        add("residue type", which, tt[sequence[r - 1]])
                        per_cell[(t, r)] = per_cell.get((t, r), 0) + tt[sequence[r - 1]]
                if LONE_TYPE and t == 1 and r > 1 and not assign[0][r - 1]:
                    tt = type_terms(tables[1].shift[p - 1][2], tables[1].shift[p - 1][3], weights)
                    if tt:
                        add("residue type, i-1 without its own peak", which, tt[sequence[r - 2]])
                        value += tt[sequence[r - 2]]
                per_cell[(t, r)] = per_cell.get((t, r), 0) + value
        for k, (a, b, ca, cb, oa, ob, label) in enumerate(rows):
            for nucleus in range(1, n + 1):
                i, j = nucleus - oa, nucleus - ob
                if not (1 <= i <= n and 1 <= j <= n):
                    continue
                p, q = assign[a - 1][i], assign[b - 1][j]
                if not p or not q:
                    continue
                x, y = tables[a - 1].shift[p - 1][ca - 1], tables[b - 1].shift[q - 1][cb - 1]
                if x > ABSENT or y > ABSENT:
                    continue
                ta, tb = tables[a - 1].tolerance[p - 1][ca - 1], tables[b - 1].tolerance[q - 1][cb - 1]
                s = max(math.hypot(ta / 2, tb / 2), 1e-3)
                d = x - y
                if BACKGROUND == "shift":
                    background = math.sqrt(row_shift_density[k](x) * row_shift_density[k](y))
                else:
                    background = row_density[k](d)
                value = row_weight[k] * math.log((1 - OUTLIER) * math.exp(log_normal(d, 0, s)) / background + OUTLIER)
                add("match %s" % label, which, value)
                if value < math.log(OUTLIER) + 0.1:
                    add("pairs at the outlier floor", which, 1)
                for cell in ((a - 1, i), (b - 1, j)):
                    per_cell[cell] = per_cell.get(cell, 0) + value / 2
        return per_cell

    true_cells = cell_terms(truth, 0)
    best_cells = cell_terms(best, 1)
    print("== %s" % os.path.basename(folder.rstrip("/")))
    print("%-62s %10s %10s %9s" % ("term", "truth", "best", "best-true"))
    total = [0.0, 0.0]
    for kind in sorted(terms):
        v = terms[kind]
        if not kind.startswith("pairs"):
            total[0] += v[0]
            total[1] += v[1]
        print("%-62s %10.2f %10.2f %+9.2f" % (kind, v[0], v[1], v[1] - v[0]))
    print("%-62s %10.2f %10.2f %+9.2f" % ("total", total[0], total[1], total[1] - total[0]))
    kinds = {}
    print("cells that differ (table residue: truth's peak -> best's peak, what it is; change of the cell's terms,"
          " matches split half to each cell):")
    for t in range(n_tables):
        for r in range(1, n + 1):
            if truth[t][r] == best[t][r]:
                continue
            p = best[t][r]
            what = "empty" if not p else ("noise peak" if true_residue[t].get(p, 0) == 0 else
                                          "peak of residue %d" % true_residue[t][p])
            kinds[what.split(" of")[0]] = kinds.get(what.split(" of")[0], 0) + 1
            change = best_cells.get((t, r), 0) - true_cells.get((t, r), 0)
            print("  table %d residue %3d %s: %4d -> %4d, %s; %+.2f" % (t + 1, r, sequence[r - 1], truth[t][r], p, what,
                                                                        change))
    print("wrong cells by what they hold:", ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
    print("true partner differences (sd) against the model's s:")
    for k, (a, b, ca, cb, oa, ob, label) in enumerate(rows):
        ds, ss = [], []
        for nucleus in range(1, n + 1):
            i, j = nucleus - oa, nucleus - ob
            if not (1 <= i <= n and 1 <= j <= n):
                continue
            p, q = truth[a - 1][i], truth[b - 1][j]
            if not p or not q:
                continue
            x, y = tables[a - 1].shift[p - 1][ca - 1], tables[b - 1].shift[q - 1][cb - 1]
            if x > ABSENT or y > ABSENT:
                continue
            ds.append(x - y)
            ss.append(math.hypot(tables[a - 1].tolerance[p - 1][ca - 1] / 2, tables[b - 1].tolerance[q - 1][cb - 1] / 2))
        if ds:
            sd = math.sqrt(sum(d * d for d in ds) / len(ds))
            print("  %-60s %d pairs, sd %.4f, s %.4f" % (label, len(ds), sd, sum(ss) / len(ss)))
    for t in range(n_tables):
        o, e, nz, peaks = occurrence[t]
        real = sum(1 for r in range(1, n + 1) if truth[t][r])
        expected = sum(1 for r in range(1, n + 1) if can_hold(t + 1, r))
        noise = sum(1 for v in true_residue[t].values() if v == 0)
        print("  table %d: observed share %.3f (true %.3f of %d cells), noise peaks %.1f (true %d)" %
              (t + 1, o, real / max(expected, 1), expected, nz, noise))


if __name__ == "__main__":
    main()
