#!/usr/bin/env bash
# Sweeps per second of orvelle_anneal against the number of replicas and threads.
#
#   bench/anneal/scaling.sh BUILD_DIR WORK_DIR [REPLICAS:THREADS ...]
#
# Simulates one maltose-binding protein set (simulation seed SIM_SEED, tolerances of 2 standard
# deviations, as run_benchmark.sh with TOLERANCE_FACTOR=2), then runs orvelle_anneal with the
# likelihood for SECONDS_BUDGET seconds per configuration, REPEATS times each, one run after the other,
# pinned with taskset to CORES. Each run's line (replicas, threads, repeat, mean sweeps of a replica,
# sweeps of all replicas per second, residues right) goes to WORK_DIR/scaling.tsv; the medians per
# configuration go to standard output.
#
# Settings from the environment: SECONDS_BUDGET (seconds per run, default 20), REPEATS (default 3),
# CORES (default 8-14), SIM_SEED (default 1), RUN_SEED (default 1), PROTEIN (default mbp, any
# shift list of the shifts folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/control_file.sh"
build=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
shift 2
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(1:1 2:2 4:4 8:8 8:1 8:2 8:4)
seconds=${SECONDS_BUDGET:-20}
repeats=${REPEATS:-3}
cores=${CORES:-8-14}
sim_seed=${SIM_SEED:-1}
run_seed=${RUN_SEED:-1}
protein=${PROTEIN:-mbp}
shifts=${ORVELLE_SHIFTS:-$here/../../../shared/data/shifts}

set_dir=$work/sets/$protein-$sim_seed
if [ ! -f "$set_dir/truth.txt" ]; then
  noise=$(awk -F, 'NR > 1 && $3 != "" && $4 != "" && $2 != "P" { n++ } END { printf "%d\n", (n * 5 + 50) / 100 }' \
    "$shifts/$protein.csv")
  "$build/orvelle_simulate" --shifts "$shifts/$protein.csv" --out "$set_dir" --seed "$sim_seed" --missing 0.05 \
    --tolerance-factor 2 --sigma-h 0.01 --sigma-n 0.1 --sigma-c 0.1 --noise-peaks "$noise" >/dev/null
fi

write_control() {
  anneal_control "scaling benchmark" seconds="$seconds" replicas="$1" threads="$2" confidence=0
}

tsv=$work/scaling.tsv
printf 'replicas\tthreads\trepeat\tsweeps_per_replica\tsweeps_per_second\tresidues_right_%%\n' >"$tsv"
for ((r = 1; r <= repeats; r++)); do
  for config in "${configs[@]}"; do
    replicas=${config%%:*}
    threads=${config#*:}
    dir=$work/runs/$protein-$sim_seed-$replicas-$threads-$r
    rm -rf "$dir" && mkdir -p "$dir" && cp "$set_dir"/* "$dir"
    write_control "$replicas" "$threads" >"$dir/control_anneal.txt"
    (cd "$dir" && printf 'control_anneal.txt\n%s\n' "$run_seed" | taskset -c "$cores" "$build/orvelle_anneal" >stdout.txt)
    sweeps=$(grep ' Round ' "$dir/stdout.txt" | tail -1 | awk '{ print $4 }')
    elapsed=$(grep ' Round ' "$dir/stdout.txt" | tail -1 | awk '{ print $(NF - 1) }')
    right=$("$build/orvelle_score" "$dir/result_anneal.txt" "$dir/truth.txt" | awk '$1 == "1" { print $3 }')
    rate=$(awk -v s="$sweeps" -v n="$replicas" -v t="$elapsed" 'BEGIN { printf "%.0f\n", s * n / t }')
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$replicas" "$threads" "$r" "$sweeps" "$rate" "$right" | tee -a "$tsv"
  done
done

echo
echo "| replicas | threads | sweeps per second, all replicas: median (range) | residues right: median |"
echo "|---:|---:|---|---|"
awk -F'\t' 'NR > 1 { key = $1 ":" $2; n[key]++; rate[key, n[key]] = $5; right[key, n[key]] = $6; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  function median(a, key, m,   s, i, j, t) {
    for (i = 1; i <= m; i++) s[i] = a[key, i] + 0
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    lo = s[1]; hi = s[m]
    return m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
  }
  END { for (i = 1; i <= k; i++) { key = order[i]; split(key, p, ":")
    r = median(rate, key, n[key]); rlo = lo; rhi = hi; q = median(right, key, n[key])
    printf "| %s | %s | %.0f (%.0f to %.0f) | %.1f %% |\n", p[1], p[2], r, rlo, rhi, q } }' "$tsv"
