#!/usr/bin/env bash
# The workflow on this machine's cores: two small simulated sets and one that fails, run with
# --cores 2, every expected output checked, then a second run that must find nothing to do.
#   workflow/test_local.sh [BUILD_FOLDER]    (default build/default, holding the programs)
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$project/build/default}" && pwd)"
source "$project/workflow/test/sets.sh"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvelle-workflow.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

make_test_sets "$scratch" "$bin"
cd "$scratch"
snakemake -s "$project/workflow/Snakefile" --configfile config.yaml --cores 2 --quiet > snakemake.txt 2>&1 ||
  { cat snakemake.txt >&2; echo "the workflow failed: its log is above" >&2; exit 1; }
check_workflow_outputs "$scratch/results"
snakemake -s "$project/workflow/Snakefile" --configfile config.yaml --cores 2 --dry-run > rerun.txt 2>&1
grep -q "Nothing to be done" rerun.txt || { cat rerun.txt >&2; echo "a second run found work to do" >&2; exit 1; }
echo "workflow (local, --cores 2): passed"
