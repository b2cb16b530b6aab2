#!/usr/bin/env bash
# Checks that two builds of orvelle_anneal give byte-identical output in runs measured in sweeps.
#
#   bench/anneal/compare_builds.sh BUILD_A BUILD_B WORK_DIR [SWEEPS]
#
# Simulates the L-FABP and maltose-binding protein sets (simulation seed 1, tolerances of 2
# standard deviations, as scaling.sh) with BUILD_A's orvelle_simulate, then runs both builds'
# orvelle_anneal on each set with 8 replicas for SWEEPS sweeps (default 2000) and 200 confidence sweeps, with the score and
# with the likelihood, on 1 thread and on 8, run seed 7. Every output file and the console (its
# clock lines and the echo of the thread count aside) must be the same; each difference is named
# and the exit status is 1. Pinned with taskset to CORES when set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/control_file.sh"
build_a=$(cd "$1" && pwd)
build_b=$(cd "$2" && pwd)
mkdir -p "$3"
work=$(cd "$3" && pwd)
sweeps=${4:-2000}
shifts=${ORVELLE_SHIFTS:-$here/../../../shared/data/shifts}
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")

write_control() {
  anneal_control "build comparison" sweeps="$sweeps" replicas=8 threads="$2" final=5 objective="$1" confidence=200
}

status=0
for protein in lfabp mbp; do
  set_dir=$work/sets/$protein
  if [ ! -f "$set_dir/truth.txt" ]; then
    noise=$(awk -F, 'NR > 1 && $3 != "" && $4 != "" && $2 != "P" { n++ } END { printf "%d\n", (n * 5 + 50) / 100 }' \
      "$shifts/$protein.csv")
    "$build_a/orvelle_simulate" --shifts "$shifts/$protein.csv" --out "$set_dir" --seed 1 --missing 0.05 \
      --tolerance-factor 2 --sigma-h 0.01 --sigma-n 0.1 --sigma-c 0.1 --noise-peaks "$noise" >/dev/null
  fi
  for objective in score likelihood; do
    for threads in 1 8; do
      for side in a b; do
        build=$build_a
        [ "$side" = b ] && build=$build_b
        dir=$work/runs/$protein-$objective-$threads-$side
        rm -rf "$dir" && mkdir -p "$dir" && cp "$set_dir"/* "$dir"
        write_control "$objective" "$threads" >"$dir/control_anneal.txt"
        (cd "$dir" && printf 'control_anneal.txt\n7\n' | "${pin[@]}" "$build/orvelle_anneal" |
          grep -v -e 'time: ' -e 'number of threads' -e 'Start at' -e 'Stop at' -e 'Cost time' \
            -e 'Begin the annealing at' >console.txt)
      done
      a=$work/runs/$protein-$objective-$threads-a
      b=$work/runs/$protein-$objective-$threads-b
      same=yes
      for file in $(cd "$a" && ls); do
        if ! cmp -s "$a/$file" "$b/$file"; then
          echo "$protein, $objective, $threads threads: $file differs"
          same=no
          status=1
        fi
      done
      echo "$protein, $objective, $threads threads: $(ls "$a" | wc -l) files, identical: $same"
    done
  done
done
exit $status
