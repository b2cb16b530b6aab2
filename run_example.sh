#!/usr/bin/env bash
# Builds the programs if needed, runs the hybrid search and then the anneal on the bundled ubiquitin
# example, each in its own copy of the example under build/example-run/, and scores the best final
# assignment of each against the truth. Every run is one call of run_example_job below.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target orvelle_hy_plan orvelle_plan orvelle_anneal orvelle_score >/dev/null
bin=$PWD/build/default

# run_example_job PROGRAM EXAMPLE_FOLDER ANSWERS RESULT_FILE
run_example_job() {
  local program=$1 example=$2 answers=$3 result=$4
  local run=build/example-run/$(basename "$example")-$program
  rm -rf "$run" && mkdir -p "$run" && cp "$example"/* "$run"
  echo "== $program on $example, console answers $(tr '\n' ' ' < "$example/$answers"), in $run"
  local start end
  start=$(date +%s%N)
  (cd "$run" && "$bin/$program" < "$answers" > console.txt)
  end=$(date +%s%N)
  # The input reports and the start; the echo and the step or round reports stay in console.txt.
  sed -n '/Input sequence has/,/number of used peaks range/p' "$run/console.txt"
  echo " ... ($(grep -c '^ Finish.* on step:\|^ Round ' "$run/console.txt") progress reports: see $run/console.txt)"
  sed -n '/final results/,$p' "$run/console.txt" | head -n 8
  echo " ..."
  tail -n 2 "$run/console.txt"
  echo "== accuracy against the truth (all individuals: $run/score.txt)"
  "$bin/orvelle_score" "$run/$result" "$run/truth.txt" > "$run/score.txt"
  tail -n 1 "$run/score.txt"
  awk -v s="$start" -v e="$end" 'BEGIN { printf "== run time: %.1f s\n", (e - s) / 1e9 }'
}

run_example_job orvelle_hy_plan examples/ubiquitin answers_hybrid.txt result_hybrid.txt
run_example_job orvelle_anneal examples/ubiquitin answers_anneal.txt result_anneal.txt
