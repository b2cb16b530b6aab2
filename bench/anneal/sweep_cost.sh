#!/usr/bin/env bash
# The cost of one sweep of orvelle_anneal (the likelihood, one replica on one thread), for one or
# more builds.
#
#   bench/anneal/sweep_cost.sh WORK_DIR BUILD_DIR [BUILD_DIR ...]
#
# On the L-FABP and maltose-binding protein sets of scaling.sh (simulation seed 1, tolerances of 2
# standard deviations), run seed 7, no confidence sweeps:
#  - instructions per sweep: callgrind's total of a run of 400 sweeps less that of a run of 100,
#    over 300, so that the start-up cancels out (CALLGRIND=0 skips it);
#  - sweeps per second: REPEATS runs (default 5) measured in sweeps (2000 for maltose-binding
#    protein, 8000 for L-FABP; the search's own time, from its last progress line), pinned with taskset to CORE (default 8), the builds taking turns;
#    the median and the range per build.
# Each figure is a line on standard output; each run's line goes to WORK_DIR/sweep_cost.tsv.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/control_file.sh"
mkdir -p "$1"
work=$(cd "$1" && pwd)
shift
builds=()
for build in "$@"; do builds+=("$(cd "$build" && pwd)"); done
[ ${#builds[@]} -gt 0 ] || { echo "usage: $0 WORK_DIR BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
repeats=${REPEATS:-5}
core=${CORE:-8}
callgrind=${CALLGRIND:-1}
shifts=${ORVELLE_SHIFTS:-$here/../../../shared/data/shifts}

make_set() {
  local protein=$1 set_dir=$work/sets/$1
  if [ ! -f "$set_dir/truth.txt" ]; then
    local noise
    noise=$(awk -F, 'NR > 1 && $3 != "" && $4 != "" && $2 != "P" { n++ } END { printf "%d\n", (n * 5 + 50) / 100 }' \
      "$shifts/$protein.csv")
    "${builds[0]}/orvelle_simulate" --shifts "$shifts/$protein.csv" --out "$set_dir" --seed 1 --missing 0.05 \
      --tolerance-factor 2 --sigma-h 0.01 --sigma-n 0.1 --sigma-c 0.1 --noise-peaks "$noise" >/dev/null
  fi
}

# run PROTEIN BUILD SWEEPS [COMMAND PREFIX ...]: one run in a fresh folder, which it prints.
run() {
  local protein=$1 build=$2 sweeps=$3
  shift 3
  local dir=$work/runs/$protein-$(basename "$build")-$sweeps
  rm -rf "$dir" && mkdir -p "$dir" && cp "$work/sets/$protein"/* "$dir"
  anneal_control "sweep cost" sweeps="$sweeps" replicas=1 threads=1 confidence=0 >"$dir/control_anneal.txt"
  (cd "$dir" && printf 'control_anneal.txt\n7\n' | "$@" "$build/orvelle_anneal" >stdout.txt 2>stderr.txt)
  echo "$dir"
}

instructions() {
  local dir
  dir=$(run "$1" "$2" "$3" valgrind --tool=callgrind --callgrind-out-file=callgrind.out)
  awk '/^summary:/ { print $2 }' "$dir/callgrind.out"
}

tsv=$work/sweep_cost.tsv
printf 'protein\tbuild\trepeat\tsweeps\tseconds\tsweeps_per_second\n' >"$tsv"
for protein in mbp lfabp; do
  make_set "$protein"
  if [ "$callgrind" = 1 ]; then
    for build in "${builds[@]}"; do
      short=$(instructions "$protein" "$build" 100)
      long=$(instructions "$protein" "$build" 400)
      awk -v p="$protein" -v b="$build" -v s="$short" -v l="$long" \
        'BEGIN { printf "%s\t%s\tinstructions per sweep\t%.3f M\n", p, b, (l - s) / 300 / 1e6 }'
    done
  fi
  sweeps=2000
  [ "$protein" = lfabp ] && sweeps=8000
  for ((r = 1; r <= repeats; r++)); do
    for build in "${builds[@]}"; do
      dir=$(run "$protein" "$build" "$sweeps" taskset -c "$core")
      elapsed=$(grep ' Round ' "$dir/stdout.txt" | tail -1 | awk '{ print $(NF - 1) }')
      awk -v p="$protein" -v b="$build" -v r="$r" -v n="$sweeps" -v t="$elapsed" \
        'BEGIN { printf "%s\t%s\t%d\t%d\t%.3f\t%.0f\n", p, b, r, n, t, n / t }' >>"$tsv"
    done
  done
  for build in "${builds[@]}"; do
    awk -F'\t' -v p="$protein" -v b="$build" '$1 == p && $2 == b { v[++n] = $6 + 0 }
      END { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            printf "%s\t%s\tsweeps per second\t%.0f (%.0f to %.0f, %d runs)\n", p, b, m, v[1], v[n], n }' "$tsv"
  done
done
