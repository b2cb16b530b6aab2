#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each on its seed corpus for an equal share of
# SECONDS (default 60). Fails on any crash, leak, timeout or excess memory; the input that
# failed is left in build/fuzz/artifacts/. Without clang++ it says so and does nothing.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

total=${1:-60}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; the fuzz targets are not built"
  exit 0
fi

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVELLE_BUILD_FUZZERS=ON -DORVELLE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j4 >/dev/null

targets=()
for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
share=$(( total / ${#targets[@]} ))
(( share >= 1 )) || share=1

mkdir -p "$build/artifacts"
failed=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  work=$(mktemp -d)
  scratch=$(mktemp -d)  # the targets' input files
  echo "== fuzz_$target for ${share} s"
  if ! TMPDIR="$scratch" "$build/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" -max_total_time="$share" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      >"$build/artifacts/$target.log" 2>&1; then
    echo "fuzz_$target FAILED: see $build/artifacts/$target.log"
    tail -n 30 "$build/artifacts/$target.log"
    failed=1
  else
    grep -E "stat::number_of_executed_units" "$build/artifacts/$target.log" || true
  fi
  rm -rf "$work" "$scratch"
done
exit "$failed"
