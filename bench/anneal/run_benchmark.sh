#!/usr/bin/env bash
# Accuracy benchmark of orvelle_anneal on spectra simulated from real shift lists.
#
#   bench/anneal/run_benchmark.sh BUILD_DIR WORK_DIR [PROTEIN:SECONDS,SECONDS ...]
#
# BUILD_DIR holds orvelle_anneal, orvelle_hy_plan, orvelle_simulate and orvelle_score. For every
# protein it makes two input sets (simulation seeds 1 and 2: two tables, 5 % of the true peaks
# left out, noise peaks 5 % of the amide residues), finds the score of the true assignment, and
# runs orvelle_anneal three times per set and time budget (run seeds 1 to 3), each with two
# replicas on two threads. Every run is a line of WORK_DIR/runs.tsv; the summary per protein and
# budget goes to standard output and to WORK_DIR/summary.md.
#
# Settings from the environment:
#   OBJECTIVE=score|likelihood   the objective of the runs (default score)
#   START=random|truth           start from NULL or from the true assignment (default random)
#   JOBS=n                       runs at once, each pinned to THREADS cores of its own with taskset
#                                (default 1: one run after the other, unpinned)
#   FIRST_CORE=c                 with JOBS above 1, the pinned runs use cores c, c+1, ... (default 0)
#   TOLERANCE_FACTOR=k           the peaks' tolerances, in standard deviations of their shift
#                                noise (default 4, the simulator's own)
#   SIM_SEEDS="s ..."            simulation seeds of the sets (default "1 2")
#   RUN_SEEDS="s ..."            run seeds per set and budget (default "1 2 3")
#   MISSING=f                    share of the true peaks left out (default 0.05)
#   NOISE_PERCENT=p              noise peaks per table, in % of the amide residues (default 5)
#   NOISE_SCALE=x                shift noise, times the simulator's default (default 1)
#   CARBONYL=1                   also the two carbonyl tables, in the runs too (default 0)
#   THREADS=n                    replicas and threads of every run, and cores per pinned run (default 2)
#
# The default list is the one of the manual's table:
#   gb1:60 ubiquitin:60 lfabp:120,600 srii:120,600 mbp:120,600
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/control_file.sh"
build=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
shift 2
plan=("$@")
[ ${#plan[@]} -gt 0 ] || plan=(gb1:60 ubiquitin:60 lfabp:120,600 srii:120,600 mbp:120,600)
shifts=${ORVELLE_SHIFTS:-$here/../../../shared/data/shifts}

objective=${OBJECTIVE:-score}
start=${START:-random}
jobs=${JOBS:-1}
first_core=${FIRST_CORE:-0}
tolerance_factor=${TOLERANCE_FACTOR:-4}
sim_seeds=${SIM_SEEDS:-1 2}
run_seeds=${RUN_SEEDS:-1 2 3}
missing=${MISSING:-0.05}
noise_percent=${NOISE_PERCENT:-5}
noise_scale=${NOISE_SCALE:-1}
carbonyl=${CARBONYL:-0}
sigma() { awk -v base="$1" -v scale="$noise_scale" 'BEGIN { printf "%g\n", base * scale }'; }
simulate_options=(--missing "$missing" --tolerance-factor "$tolerance_factor" --sigma-h "$(sigma 0.01)"
  --sigma-n "$(sigma 0.1)" --sigma-c "$(sigma 0.1)")
[ "$carbonyl" = 1 ] && simulate_options+=(--carbonyl)

# Search settings of every run. The likelihood's changes are smaller than the score's (a good
# connection is worth about 3 nats against 10 points), so its schedule is cooler.
start_temperature=6.0
end_temperature=1.5
if [ "$objective" = likelihood ]; then
  start_temperature=3.0
  end_temperature=0.75
fi
threads=${THREADS:-2}
replicas=$threads

# NOISE_PERCENT % of the residues with an amide H and N (rounded), the noise peaks added to each
# table.
noise_peaks() {
  awk -F, -v p="$noise_percent" 'NR > 1 && $3 != "" && $4 != "" && $2 != "P" { n++ } END { printf "%d\n", (n * p + 50) / 100 }' "$1"
}

# The true assignment as a result data file.
truth_result() {
  awk '/^#/ { next }
       $1 == "residues" { n = $2; t = $4; next }
       $3 != 0 { peak[$1, $3] = $2 }
       END { print " Output_data"; for (k = 1; k <= t; k++) { line = ""; for (r = 1; r <= n; r++) line = line "  " (peak[k, r] + 0); print line } }' "$1"
}

# Ng Nb Ne Nu of the true assignment: a hybrid run of no steps started from it.
truth_counts() {
  local set=$1 dir
  dir=$(mktemp -d "$work/truth.XXXX")
  cp "$set"/* "$dir"
  truth_result "$set/truth.txt" >"$dir/truth_result.txt"
  awk 'BEGIN { k = 0 }
       /^NULL/ { print "truth_result.txt"; next }
       seen && k < 3 { sub(/^[0-9]+/, k == 2 ? "0" : "1"); k++ }
       /^parameters/ { seen = 1 }
       { print }' "$set/control_hybrid.txt" >"$dir/control_truth.txt"
  (cd "$dir" && printf 'control_truth.txt\n1\n' | "$build/orvelle_hy_plan" | grep -A2 'final results' | tail -1)
  rm -rf "$dir"
}

# The likelihood of the true assignment: the start line of a one-sweep run from it.
truth_likelihood() {
  local set=$1 dir
  [ "$objective" = likelihood ] || return 0
  dir=$(mktemp -d "$work/truth.XXXX")
  cp "$set"/* "$dir"
  truth_result "$set/truth.txt" >"$dir/truth_result.txt"
  (cd "$dir" && START=truth write_control 0 | sed 's/^0 *number of sweeps/1 number of sweeps/' >control_truth.txt &&
    printf 'control_truth.txt\n1\n' | "$build/orvelle_anneal" | awk '/likelihood range/ { sub(/^.*\[/, ""); print $1; exit }')
  rm -rf "$dir"
}

score_of() { awk '{ print 10 * $1 - 20 * $2 - 3 * $3 + $4 }' <<<"$1"; }

write_control() {
  local initial=NULL
  [ "${START:-$start}" = truth ] && initial=truth_result.txt
  anneal_control "accuracy benchmark" seconds="$1" start="$start_temperature" end="$end_temperature" \
    replicas="$replicas" threads="$threads" objective="$objective" initial="$initial" carbonyl="$carbonyl" confidence=0
}

# One run: its line of runs.tsv goes to WORK_DIR/lines/ (the lines are joined at the end).
run_one() {
  local protein=$1 sim=$2 seconds=$3 seed=$4 true_score=$5 true_likelihood=$6 cores=$7
  local set=$work/sets/$protein-$sim dir=$work/runs/$protein-$sim-$seconds-$seed
  rm -rf "$dir" && mkdir -p "$dir" && cp "$set"/* "$dir"
  [ "$start" = truth ] && truth_result "$set/truth.txt" >"$dir/truth_result.txt"
  write_control "$seconds" >"$dir/control_anneal.txt"
  local pin=()
  [ -n "$cores" ] && pin=(taskset -c "$cores")
  (cd "$dir" && printf 'control_anneal.txt\n%s\n' "$seed" | "${pin[@]}" "$build/orvelle_anneal" >stdout.txt)
  local best right sweeps
  best=$(score_of "$(grep -A2 'final results' "$dir/stdout.txt" | tail -1)")
  right=$("$build/orvelle_score" "$dir/result_anneal.txt" "$dir/truth.txt" | awk '$1 == "1" { print $3 }')
  sweeps=$(grep ' Round ' "$dir/stdout.txt" | tail -1 | awk '{ print $4 }')
  best_likelihood=$(grep -A2 'final results' "$dir/stdout.txt" | tail -1 | awk '{ print $6 }')
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$protein" "$sim" "$seconds" "$seed" "$right" "$true_score" \
    "$best" "$sweeps" "$true_likelihood" "$best_likelihood" | tee "$work/lines/$protein-$sim-$seconds-$seed"
}

# Sets and true scores first, then the runs, JOBS at a time; slot k runs on the THREADS cores
# from FIRST_CORE + THREADS * k on.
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
for entry in "${plan[@]}"; do
  protein=${entry%%:*}
  IFS=, read -r -a budgets <<<"${entry#*:}"
  for sim in $sim_seeds; do
    set=$work/sets/$protein-$sim
    if [ ! -f "$set/truth.txt" ]; then
      "$build/orvelle_simulate" --shifts "$shifts/$protein.csv" --out "$set" --seed "$sim" "${simulate_options[@]}" \
        --noise-peaks "$(noise_peaks "$shifts/$protein.csv")" >/dev/null
    fi
    true_score=$(score_of "$(truth_counts "$set")")
    true_likelihood=$(truth_likelihood "$set")
    for seconds in "${budgets[@]}"; do
      for seed in $run_seeds; do
        if [ "$jobs" -le 1 ]; then
          run_one "$protein" "$sim" "$seconds" "$seed" "$true_score" "$true_likelihood" ""
        else
          k=$(next_slot)
          run_one "$protein" "$sim" "$seconds" "$seed" "$true_score" "$true_likelihood" "$((first_core + threads * k))-$((first_core + threads * k + threads - 1))" &
          slot_pid[k]=$!
        fi
      done
    done
  done
done
wait
runs=$work/runs.tsv
{
  printf 'protein\tset\tseconds\trun_seed\tresidues_right_%%\ttrue_score\tbest_score\tsweeps\ttrue_likelihood\tbest_likelihood\n'
  cat "$work/lines"/* | sort -t$'\t' -k1,1 -k3,3n -k2,2n -k4,4n
} >"$runs"

# Per protein and budget: median and range of the residues right, the true assignment's score
# on both sets, and by how much the best score reached exceeds it (median and range; below 0:
# the search ended below the truth, above 0: it found assignments the score rates higher than
# the truth).
{
  if [ "$objective" = likelihood ]; then
    printf '| protein | time | residues right: median (range) | true score (per set) | best score minus true score: median (range) | best likelihood minus true likelihood: median (range) | runs above / below / at the truth |\n'
    printf '|---|---:|---|---|---|---|---|\n'
  else
    printf '| protein | time | residues right: median (range) | true score (per set) | best score minus true score: median (range) |\n'
    printf '|---|---:|---|---|---|\n'
  fi
  awk -F'\t' 'NR > 1 { print }' "$runs" | awk -F'\t' '
    function median(list, n,   sorted, i, j, t) {
      for (i = 1; i <= n; i++) sorted[i] = list[i]
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (sorted[j] < sorted[i]) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
      low = sorted[1]; high = sorted[n]
      return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    function flush() {
      if (key == "") return
      m = median(acc, n); alow = low; ahigh = high
      g = median(gap, n); glow = low; ghigh = high
      printf "| %s | %d s | %.1f %% (%.1f to %.1f) | %s | %+g (%+d to %+d) |", protein, seconds, m, alow, ahigh, truths, g, glow, ghigh
      if (likelihood) {
        l = median(lgap, n); above = 0; below = 0
        for (i = 1; i <= n; i++) { if (lgap[i] > 0.0005) above++; else if (lgap[i] < -0.0005) below++ }
        printf " %+.1f (%+.1f to %+.1f) | %d / %d / %d |", l, low, high, above, below, n - above - below
      }
      printf "\n"
    }
    { k = $1 "\t" $3
      if (k != key) { flush(); key = k; n = 0; protein = $1; seconds = $3; truths = ""; delete seen }
      n++; acc[n] = $5 + 0; gap[n] = $7 - $6
      if (!($2 in seen)) { seen[$2] = 1; truths = truths (truths == "" ? "" : ", ") $6 }
      likelihood = $9 != ""; lgap[n] = $10 - $9 }
    END { flush() }'
} | tee "$work/summary.md"
