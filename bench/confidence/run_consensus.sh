#!/usr/bin/env bash
# The consensus of the runs of bench/confidence/run_calibration.sh, joined with the truth.
#
#   bench/confidence/run_consensus.sh BUILD_DIR WORK_DIR
#
# For every set of WORK_DIR/sets and n = 1, 2, ... up to the number of RUN_SEEDS, orvelle_export
# (from BUILD_DIR, its default thresholds) forms the consensus of the runs of the first n seeds
# into WORK_DIR/consensus/SET-n; WORK_DIR/consensus.tsv gets one line per residue with a true
# peak: its share, probability, class, stretch of good links, run at the high share, settled
# fraction around it, whether it leaves a table empty, the set's settled fraction and whether the
# consensus is right (bench/confidence/calibration_table.py consensus). PROTEINS,
# CONDITIONS, SIM_SEEDS and RUN_SEEDS as for run_calibration.sh; CORES (default 0) pins the exports.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
proteins=${PROTEINS:-gb1 ubiquitin lfabp srii mbp}
conditions=${CONDITIONS:-default hard}
sim_seeds=${SIM_SEEDS:-1 2}
run_seeds=${RUN_SEEDS:-1 2 3}
cores=${CORES:-0}

consensus_of() {
  local protein=$1 condition=$2 sim=$3 n_runs=$4 results=()
  local name=$protein-$condition-$sim out=$work/consensus/$protein-$condition-$sim-$n_runs
  local seed
  for seed in $(echo $run_seeds | tr ' ' '\n' | head -n "$n_runs"); do
    results+=("$work/runs/$name-r$seed/result_anneal.txt")
  done
  taskset -c "$cores" "$build/orvelle_export" --control "$work/runs/$name-r${run_seeds%% *}/control_anneal.txt" \
    --results "${results[@]}" --out "$out" >/dev/null
  python3 "$here/calibration_table.py" consensus "$protein" "$condition" "$sim" "$n_runs" "$out/consensus.txt" \
    "$work/sets/$name/truth.txt"
}

n_run_seeds=$(echo $run_seeds | wc -w)
mkdir -p "$work/consensus"
{
  printf 'protein\tcondition\tsim_seed\truns\tresidue\tshare\tprobability\tclass\tfragment\thigh_run\tsettled\tempty\tset_settled\tright\n'
  for sim in $sim_seeds; do
    for protein in $proteins; do
      for condition in $conditions; do
        for ((n = 1; n <= n_run_seeds; n++)); do consensus_of "$protein" "$condition" "$sim" "$n"; done
      done
    done
  done
} >"$work/consensus.tsv.part"
mv "$work/consensus.tsv.part" "$work/consensus.tsv"
