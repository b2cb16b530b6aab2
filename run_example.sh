#!/usr/bin/env bash
# Builds the programs if needed, runs the hybrid search and then the anneal on the bundled ubiquitin
# tables, each in its own copy of the example under build/example-run/, and scores the best final
# assignment of each against the truth (one call of run_example_job each). Then takes the ubiquitin
# peak lists the whole way: orvelle_prepare, orvelle_anneal, the score, and orvelle_export.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target orvelle_hy_plan orvelle_plan orvelle_anneal orvelle_score \
  orvelle_prepare orvelle_export >/dev/null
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

# The peak-list path: Sparky lists and a FASTA sequence to an input set, one anneal, the export.
peaks=examples/ubiquitin_peaks
run=build/example-run/ubiquitin_peaks
rm -rf "$run" && mkdir -p "$run"
echo "== orvelle_prepare on the Sparky lists of $peaks, into $run/set"
start=$(date +%s%N)
"$bin/orvelle_prepare" --sequence $peaks/sequence.fasta --peaks hsqc=$peaks/hsqc.list \
  --peaks hncacb=$peaks/hncacb.list --peaks cbcaconh=$peaks/cbcaconh.list --out "$run/set"
echo "== orvelle_anneal on the prepared set, console answers $(tr '\n' ' ' < "$run/set/answers_anneal.txt")"
(cd "$run/set" && "$bin/orvelle_anneal" < answers_anneal.txt > console.txt)
sed -n '/final results/,$p' "$run/set/console.txt" | head -n 4
echo " ... (the whole console in $run/set/console.txt)"
echo "== accuracy against the truth (all individuals: $run/set/score.txt)"
tools/prepared_truth.py "$run/set" $peaks > "$run/set/truth.txt"
"$bin/orvelle_score" "$run/set/result_anneal.txt" "$run/set/truth.txt" > "$run/set/score.txt"
tail -n 1 "$run/set/score.txt"
echo "== orvelle_export: consensus, NEF, NMR-STAR, Sparky lists and the report, into $run/export"
"$bin/orvelle_export" --control "$run/set/control_anneal.txt" --results "$run/set/result_anneal.txt" \
  --out "$run/export" --title "human ubiquitin, simulated Sparky lists"
end=$(date +%s%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "== run time of the peak-list path: %.1f s\n", (e - s) / 1e9 }'
echo "== open $run/export/report.html in a browser; load $run/export/sparky/*.list into Sparky"
