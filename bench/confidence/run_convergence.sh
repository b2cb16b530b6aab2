#!/usr/bin/env bash
# How many sampling sweeps the confidence shares need: after bench/confidence/run_calibration.sh,
# every run's best assignment is the start of short runs of orvelle_anneal measured in sweeps
# (one replica, 1 sweep at temperature 0.75) whose sampling lengths differ; with the same seed
# the shorter chains are the first part of the longest. For each length it reports how far the
# residues' shares lie from those of the longest chain and the sampling's time.
#
#   bench/confidence/run_convergence.sh BUILD_DIR CALIBRATION_WORK_DIR [LENGTH ...]
#
# The lengths default to 500 2000 8000 32000 (the last is the reference). Settings from the
# environment: JOBS=2 runs at once, each on one core of its own from FIRST_CORE=0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../anneal/control_file.sh"
build=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
shift 2
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(500 2000 8000 32000)
jobs=${JOBS:-2}
first_core=${FIRST_CORE:-0}

control() {
  anneal_control "confidence convergence" sweeps=1 start=0.75 replicas=1 threads=1 initial=start.txt confidence="$1"
}

one_set() {
  local run=$1 core=$2 name
  name=$(basename "$run")
  for n in "${lengths[@]}"; do
    local dir=$work/convergence/$name/$n
    rm -rf "$dir" && mkdir -p "$dir"
    cp "$run"/{sequence,intra,sequential,connections,truth}.txt "$dir"
    cp "$run/result_anneal.txt" "$dir/start.txt"
    control "$n" >"$dir/control_anneal.txt"
    (cd "$dir" && printf 'control_anneal.txt\n1\n' | taskset -c "$core" "$build/orvelle_anneal" >stdout.txt)
  done
}

pids=()
k=0
for run in "$work"/runs/*; do
  one_set "$run" "$((first_core + k % jobs))" &
  pids+=($!)
  k=$((k + 1))
  if [ $((k % jobs)) -eq 0 ]; then wait "${pids[@]}"; pids=(); fi
done
wait
python3 "$here/convergence_table.py" "$work/convergence" "${lengths[@]}" | tee "$work/convergence.md"
