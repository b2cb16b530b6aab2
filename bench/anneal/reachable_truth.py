#!/usr/bin/env python3
"""The true assignment as far as the candidate rules let the search reach it.

    bench/anneal/reachable_truth.py BUILD_DIR RUN_DIR ...

RUN_DIR is a run folder of run_benchmark.sh (its set's files, control_anneal.txt and the run's
result_anneal.txt). A true peak whose label does not name its residue's type is no candidate
there, and no move places it; the script empties such cells of the truth and finds the
likelihood of what is left with a one-sweep run of orvelle_anneal from it. One line per folder:
the folder, the true peaks that are no candidates, the cells where the run differs from the
truth, the likelihood of the reachable truth and the run's best likelihood.
"""
import os
import re
import subprocess
import sys
import tempfile


def read_tables(folder):
    lines = [line.strip() for line in open(os.path.join(folder, "control_anneal.txt"))]
    n_tables = int(lines[3].split()[0])
    return lines[4:4 + n_tables]


def letters_of(label):
    return set(re.sub(r"\([^)]*\)", "", label))


def main():
    build = os.path.abspath(sys.argv[1])
    for folder in sys.argv[2:]:
        sequence = "".join(line.strip() for line in open(os.path.join(folder, "sequence.txt")))
        names = read_tables(folder)
        labels = []
        for name in names:
            rows = open(os.path.join(folder, name)).read().split("\n")[1:]
            labels.append([letters_of(row.split()[-1]) for row in rows if row.strip()])
        n = len(sequence)
        truth = [[0] * n for _ in names]
        for line in open(os.path.join(folder, "truth.txt")):
            fields = line.split()
            if not fields or line.startswith("#") or fields[0] == "residues":
                continue
            table, peak, residue = (int(x) for x in fields[:3])
            if residue > 0 and table <= len(names):
                truth[table - 1][residue - 1] = peak
        result = open(os.path.join(folder, "result_anneal.txt")).read().split("\n")[1:1 + len(names)]
        differ = sum(int(p) != truth[t][r] for t, row in enumerate(result) for r, p in enumerate(row.split()))
        unreachable = 0
        for t in range(len(names)):
            for r in range(n):
                p = truth[t][r]
                if p and sequence[r] not in labels[t][p - 1]:
                    truth[t][r] = 0
                    unreachable += 1
        with tempfile.TemporaryDirectory() as work:
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                if os.path.isfile(path):
                    with open(path, "rb") as source, open(os.path.join(work, name), "wb") as copy:
                        copy.write(source.read())
            with open(os.path.join(work, "reachable.txt"), "w") as out:
                out.write(" Output_data\n")
                for row in truth:
                    out.write("".join("  %d" % p for p in row) + "\n")
            control = open(os.path.join(folder, "control_anneal.txt")).read().split("\n")
            control[4 + len(names) + 1] = "reachable.txt"
            control = [re.sub(r"^\S+(\s+run time in seconds)", r"0\1", line) for line in control]
            control = [re.sub(r"^\S+(\s+number of sweeps)", r"1\1", line) for line in control]
            open(os.path.join(work, "control_reachable.txt"), "w").write("\n".join(control))
            out = subprocess.run([os.path.join(build, "orvelle_anneal")], input="control_reachable.txt\n1\n",
                                 capture_output=True, text=True, cwd=work).stdout
            value = re.search(r"likelihood range: \[(\S+)", out).group(1)
        run = open(os.path.join(folder, "stdout.txt")).read().split("final results")[1].split("\n")[2].split()[5]
        print("%s\t%d\t%d\t%s\t%s" % (os.path.basename(folder), unreachable, differ, value, run))


if __name__ == "__main__":
    main()
