#!/usr/bin/env bash
# Calibration of orvelle_anneal's confidence file on spectra simulated from real shift lists.
#
#   bench/confidence/run_calibration.sh BUILD_DIR WORK_DIR
#
# BUILD_DIR holds orvelle_anneal and orvelle_simulate. For every protein, condition and
# simulation seed it makes an input set (two tables, tolerances of 2 standard deviations of the
# shift noise), runs orvelle_anneal once with the likelihood (two replicas on two threads,
# measured in seconds) and joins the confidence file of the best assignment with the truth. The
# per-residue lines go to WORK_DIR/residues.tsv, one line per run to WORK_DIR/runs.tsv, and the
# reliability tables to standard output and WORK_DIR/summary.md (bench/confidence/calibration_table.py).
#
# Conditions:
#   default  5 % of the true peaks left out, noise peaks 5 % of the amide residues, the
#            simulator's noise (0.01 ppm on H, 0.1 ppm on N and the carbons)
#   hard     15 % left out, noise peaks 15 % of the amide residues, noise 1.5 times as large
#
# Settings from the environment:
#   PROTEINS="gb1 ubiquitin lfabp srii mbp"   the shift lists of ../shared/data/shifts
#   CONDITIONS="default hard"
#   SIM_SEEDS="1 2"        simulation seeds
#   RUN_SEEDS="1"          the anneal's seeds, one run per set and seed; with two or more,
#                          bench/confidence/run_consensus.sh forms the consensus of the first
#                          1, 2, ... runs of every set into WORK_DIR/consensus.tsv
#   BUDGET=30              seconds per run (mbp gets twice as long)
#   CONFIDENCE_SWEEPS=n    write this sampling length into the control files (default: the
#                          program's own default, the line left out)
#   JOBS=2                 runs at once, each pinned to two cores of its own with taskset
#   FIRST_CORE=0           the pinned runs use cores FIRST_CORE, FIRST_CORE+1, ...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../anneal/control_file.sh"
build=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
shifts=${ORVELLE_SHIFTS:-$here/../../../shared/data/shifts}

proteins=${PROTEINS:-gb1 ubiquitin lfabp srii mbp}
conditions=${CONDITIONS:-default hard}
sim_seeds=${SIM_SEEDS:-1 2}
run_seeds=${RUN_SEEDS:-1}
budget=${BUDGET:-30}
jobs=${JOBS:-2}
first_core=${FIRST_CORE:-0}
confidence_sweeps=${CONFIDENCE_SWEEPS:-}

# PERCENT % of the residues with an amide H and N (rounded): the noise peaks of each table.
noise_peaks() {
  awk -F, -v percent="$2" 'NR > 1 && $3 != "" && $4 != "" && $2 != "P" { n++ }
       END { printf "%d\n", (n * percent + 50) / 100 }' "$1"
}

make_set() {
  local protein=$1 condition=$2 sim=$3 set=$4
  local missing=0.05 percent=5 sigmas=(--sigma-h 0.01 --sigma-n 0.1 --sigma-c 0.1)
  if [ "$condition" = hard ]; then
    missing=0.15 percent=15 sigmas=(--sigma-h 0.015 --sigma-n 0.15 --sigma-c 0.15)
  fi
  "$build/orvelle_simulate" --shifts "$shifts/$protein.csv" --out "$set" --seed "$sim" --missing "$missing" \
    --noise-peaks "$(noise_peaks "$shifts/$protein.csv" "$percent")" "${sigmas[@]}" --tolerance-factor 2 >/dev/null
}

write_control() {
  anneal_control "confidence calibration" seconds="$1" confidence="$confidence_sweeps"
}

# One run; its lines go to WORK_DIR/lines/.
run_one() {
  local protein=$1 condition=$2 sim=$3 seed=$4 cores=$5
  local name=$protein-$condition-$sim-r$seed set=$work/sets/$protein-$condition-$sim dir=$work/runs/$protein-$condition-$sim-r$seed
  local seconds=$budget
  [ "$protein" = mbp ] && seconds=$((2 * budget))
  rm -rf "$dir" && mkdir -p "$dir" && cp "$set"/* "$dir"
  write_control "$seconds" >"$dir/control_anneal.txt"
  (cd "$dir" && printf 'control_anneal.txt\n%s\n' "$seed" | taskset -c "$cores" "$build/orvelle_anneal" >stdout.txt)
  python3 "$here/calibration_table.py" join "$protein" "$condition" "$sim" "$seed" "$dir/result_anneal_confidence.txt" \
    "$dir/truth.txt" >"$work/lines/residues-$name"
  local anneal_time sampling_time sweeps
  anneal_time=$(grep ' Round ' "$dir/stdout.txt" | tail -1 | sed 's/.*time: \([0-9.]*\) s.*/\1/')
  sweeps=$(grep ' Round ' "$dir/stdout.txt" | tail -1 | awk '{ print $4 }')
  sampling_time=$(grep 'Confidence sampling:' "$dir/stdout.txt" | sed 's/.*time: \([0-9.]*\) s.*/\1/')
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$protein" "$condition" "$sim" "$seed" "$seconds" "$sweeps" "$anneal_time" \
    "$sampling_time" | tee "$work/lines/run-$name"
}

rm -rf "$work/lines" && mkdir -p "$work/lines"
declare -a slot_pid
next_slot() {
  while true; do
    for ((k = 0; k < jobs; k++)); do
      if [ -z "${slot_pid[k]:-}" ] || ! kill -0 "${slot_pid[k]}" 2>/dev/null; then
        echo "$k"
        return
      fi
    done
    sleep 1
  done
}
for sim in $sim_seeds; do
  for protein in $proteins; do
    for condition in $conditions; do
      set=$work/sets/$protein-$condition-$sim
      [ -f "$set/truth.txt" ] || make_set "$protein" "$condition" "$sim" "$set"
      for seed in $run_seeds; do
        k=$(next_slot)
        run_one "$protein" "$condition" "$sim" "$seed" "$((first_core + 2 * k)),$((first_core + 2 * k + 1))" &
        slot_pid[k]=$!
      done
    done
  done
done
wait

# With several anneal seeds, the consensus of the first 1, 2, ... runs of every set.
if [ "$(echo $run_seeds | wc -w)" -gt 1 ]; then
  PROTEINS="$proteins" CONDITIONS="$conditions" SIM_SEEDS="$sim_seeds" RUN_SEEDS="$run_seeds" CORES="$first_core" \
    "$here/run_consensus.sh" "$build" "$work"
fi
{
  printf 'protein\tcondition\tsim_seed\trun_seed\tseconds\tsweeps\tanneal_s\tsampling_s\n'
  cat "$work/lines"/run-* | sort
} >"$work/runs.tsv"
{
  printf 'protein\tcondition\tsim_seed\trun_seed\tresidue\tshare\tright\n'
  cat "$work/lines"/residues-*
} >"$work/residues.tsv"
python3 "$here/calibration_table.py" summary "$work/residues.tsv" "$work/runs.tsv" | tee "$work/summary.md"
