#!/usr/bin/env python3
"""Compares the Sparky lists of an export with the peak assignments a NEF project carried itself.

For every peak of every spectrum that the project assigned in all its dimensions to residues of
the sequence, the export's label of that peak (sparky/<frame>.list, peaks in the project's order)
is either the same, different, or missing (the export left the peak unassigned). Prints the
counts per spectrum and in all; exits 1 when fewer than --min-same agree or more than
--max-different differ.
"""
import argparse
import re
import sys
from pathlib import Path


def star_tokens(text):
    """Bare words, quoted values and ;-text fields of a STAR text, comments dropped."""
    tokens, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c in " \t\r\n":
            i += 1
        elif c == "#":
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif c == ";" and (i == 0 or text[i - 1] == "\n"):
            j = text.find("\n;", i)
            tokens.append(text[i + 1:j])
            i = j + 2
        elif c in "'\"":
            j = i + 1
            while not (text[j] == c and (j + 1 == n or text[j + 1] in " \t\r\n")):
                j += 1
            tokens.append(text[i + 1:j])
            i = j + 1
        else:
            j = i
            while j < n and text[j] not in " \t\r\n":
                j += 1
            tokens.append(text[i:j])
            i = j
    return tokens


def peak_loops(path):
    """frame name -> list of rows (dicts by tag) of its _nef_peak loop."""
    tokens, loops, frame, i = star_tokens(Path(path).read_text()), {}, None, 0
    while i < len(tokens):
        t = tokens[i]
        if t.startswith("save_"):
            frame = t[5:] or None
            i += 1
        elif t == "loop_":
            tags, i = [], i + 1
            while i < len(tokens) and tokens[i].startswith("_"):
                tags.append(tokens[i])
                i += 1
            values = []
            while i < len(tokens) and tokens[i] != "stop_":
                values.append(tokens[i])
                i += 1
            if tags and tags[0].startswith("_nef_peak."):
                names = [tag.split(".", 1)[1] for tag in tags]
                loops[frame] = [dict(zip(names, values[k:k + len(names)])) for k in range(0, len(values), len(names))]
        else:
            i += 1
    return loops


def sparky_labels(path):
    """Per peak row the (sequence number, atom) of every dimension, None for `?`."""
    labels = []
    for line in Path(path).read_text().splitlines()[2:]:
        if not line.strip():
            continue
        residue, label = None, []
        for part in line.split()[0].split("-"):
            if part == "?":
                residue = None
                label.append(None)
                continue
            match = re.match(r"^[A-Za-z](\d+)(.+)$", part)
            if match:
                residue = match.group(1)
                label.append((residue, match.group(2)))
            else:
                label.append((residue, part))
        labels.append(label)
    return labels


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("nef", help="the NEF project the set was prepared from")
    parser.add_argument("export", help="the export's output folder")
    parser.add_argument("--min-same", type=int, default=0)
    parser.add_argument("--max-different", type=int, default=-1)
    args = parser.parse_args()
    totals = [0, 0, 0]
    for frame, rows in peak_loops(args.nef).items():
        list_path = Path(args.export) / "sparky" / (frame + ".list")
        if not list_path.exists():
            continue
        first, seen = [], set()
        for row in rows:
            if row["peak_id"] not in seen:
                seen.add(row["peak_id"])
                first.append(row)
        counts = [0, 0, 0]
        for row, ours in zip(first, sparky_labels(list_path)):
            theirs = [(row["sequence_code_%d" % d], row["atom_name_%d" % d]) for d in range(1, len(ours) + 1)]
            if not all(code.lstrip("-").isdigit() for code, _ in theirs):
                continue
            if all(label is None for label in ours):
                counts[2] += 1
            elif ours == theirs:
                counts[0] += 1
            else:
                counts[1] += 1
        print(f"{frame}: {counts[0]} same, {counts[1]} different, {counts[2]} left unassigned")
        totals = [a + b for a, b in zip(totals, counts)]
    print(f"peaks the project assigned: {sum(totals)}; the export's labels: {totals[0]} same, "
          f"{totals[1]} different, {totals[2]} left unassigned")
    failed = totals[0] < args.min_same or (args.max_different >= 0 and totals[1] > args.max_different)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
