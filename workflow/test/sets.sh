# Sourced by the workflow's tests: two small simulated sets (one of them twice, as tables and as
# a NEF project) and one that must fail, a config for
# them, and the check of every output the workflow should write.
#   make_test_sets SCRATCH BIN       writes SCRATCH/sets/... and SCRATCH/config.yaml
#   check_workflow_outputs RESULTS   exits non-zero, naming what is missing, when an output is wrong

shifts_folder="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../shared/data/shifts" 2>/dev/null && pwd || true)"

make_test_sets() {
  local scratch=$1 bin=$2
  [ -d "$shifts_folder" ] || { echo "no shift lists at ../shared/data/shifts beside the project" >&2; return 1; }
  mkdir -p "$scratch/sets"
  # gb1: peak lists and a sequence, prepared by the workflow, refined by the hybrid program.
  "$bin/orvelle_simulate" --shifts "$shifts_folder/gb1.csv" --first 1 --last 30 --seed 3 \
    --peak-lists sparky --out "$scratch/sets/gb1" > "$scratch/sets/gb1.simulate.txt"
  # ubiquitin: a set prepared before, given as its folder of tables; and the same peaks as a NEF
  # project, prepared by the workflow.
  "$bin/orvelle_simulate" --shifts "$shifts_folder/ubiquitin.csv" --first 1 --last 30 --seed 4 \
    --peak-lists sparky,nef --out "$scratch/sets/ubq_lists" > "$scratch/sets/ubq.simulate.txt"
  "$bin/orvelle_prepare" --sequence "$scratch/sets/ubq_lists/sequence.fasta" \
    --peaks hsqc="$scratch/sets/ubq_lists/hsqc.list" --peaks hncacb="$scratch/sets/ubq_lists/hncacb.list" \
    --peaks cbcaconh="$scratch/sets/ubq_lists/cbcaconh.list" --out "$scratch/sets/ubq" > "$scratch/sets/ubq.prepare.txt"
  # broken: the ubiquitin tables with an anneal that cannot start (no replicas).
  cp -r "$scratch/sets/ubq" "$scratch/sets/broken"
  sed -i 's/^[0-9][0-9]*\( *number of replicas\)/0\1/' "$scratch/sets/broken/control_anneal.txt"
  grep -q '^0 *number of replicas' "$scratch/sets/broken/control_anneal.txt" ||
    { echo "the prepared anneal control file has no 'number of replicas' line to break" >&2; return 1; }

  cat > "$scratch/config.yaml" <<CONFIG
results: $scratch/results
bin: $bin
threads: {prepare: 1, anneal: 2, refine: 1, export: 1}
defaults:
  seeds: [1, 2]
  anneal: {sweeps: 400, final_assignments: 5}
sets:
  gb1:
    sequence: $scratch/sets/gb1/sequence.fasta
    peaks:
      hsqc: $scratch/sets/gb1/hsqc.list
      hncacb: $scratch/sets/gb1/hncacb.list
      cbcaconh: $scratch/sets/gb1/cbcaconh.list
    refine: hybrid
    refine_options: {group_size: 5, pool_size: 3, steps: 3, mc_attempts: 20}
  ubq:
    prepared: $scratch/sets/ubq
    seeds: [5]
  ubq_nef:
    nef: $scratch/sets/ubq_lists/peaks.nef
    seeds: [6]
  broken:
    prepared: $scratch/sets/broken
    seeds: [1]
CONFIG
}

check_workflow_outputs() {
  local results=$1 problems=()
  expect_file() { [ -s "$1" ] || problems+=("missing or empty: $1"); }
  expect_status() { [ "$(cat "$1/status.txt" 2>/dev/null)" = "$2" ] || problems+=("$1/status.txt is not '$2'"); }
  expect_run() {  # folder, result file, table prefix
    expect_status "$1" ok
    expect_file "$1/console.txt"
    expect_file "$1/$2"
    compgen -G "$1/$3[0-9][0-9][0-9].txt" > /dev/null || problems+=("no table files $1/$3NNN.txt")
  }
  expect_export() {
    expect_status "$1/export" ok
    local file
    for file in consensus.txt assignment.nef shifts.str report.html; do expect_file "$1/export/out/$file"; done
    compgen -G "$1/export/out/sparky/*.list" > /dev/null || problems+=("no Sparky lists in $1/export/out/sparky")
  }
  local set file
  for set in gb1 ubq ubq_nef; do
    expect_status "$results/$set/prepare" ok
    for file in sequence.txt intra.txt sequential.txt connections.txt control_anneal.txt control_hybrid.txt; do
      expect_file "$results/$set/prepare/out/$file"
    done
  done
  expect_file "$results/gb1/prepare/console.txt"
  for seed in 1 2; do
    expect_run "$results/gb1/anneal_seed$seed" result_anneal.txt table_anneal_
    expect_run "$results/gb1/hybrid_seed$seed" result_hybrid.txt table_hybrid_
    grep -q "using the input file: ../anneal_seed$seed/result_anneal.txt" "$results/gb1/hybrid_seed$seed/console.txt" ||
      problems+=("$results/gb1/hybrid_seed$seed did not start from its anneal's result")
  done
  expect_run "$results/ubq/anneal_seed5" result_anneal.txt table_anneal_
  expect_run "$results/ubq_nef/anneal_seed6" result_anneal.txt table_anneal_
  for run in gb1/anneal_seed1 gb1/anneal_seed2 ubq/anneal_seed5 ubq_nef/anneal_seed6; do
    expect_file "$results/$run/result_anneal_confidence.txt"
  done
  for set in gb1 ubq ubq_nef; do expect_export "$results/$set"; done
  # The broken set fails alone and the summary says so.
  case "$(cat "$results/broken/anneal_seed1/status.txt" 2>/dev/null)" in
    failed*) ;;
    *) problems+=("the broken set's anneal did not fail") ;;
  esac
  grep -q "number of replicas is 0" "$results/broken/anneal_seed1/console.txt" ||
    problems+=("the broken set's console does not give the anneal's message")
  grep -Eq '^broken +anneal_seed1 +failed' "$results/summary.txt" || problems+=("summary.txt does not list the failed run")
  grep -Eq '^broken +export +not run' "$results/summary.txt" || problems+=("summary.txt does not list the export not run")
  grep -Eq '^13 of 15 steps ok' "$results/summary.txt" || problems+=("summary.txt does not count 13 of 15 steps ok")
  for set in gb1 ubq ubq_nef; do
    grep -q "href=\"$set/export/out/report.html\"" "$results/index.html" || problems+=("index.html does not link $set's report")
  done
  if [ ${#problems[@]} -gt 0 ]; then
    printf 'workflow output check: %s\n' "${problems[@]}" >&2
    return 1
  fi
  echo "workflow output check: every expected output is there"
}
