#!/usr/bin/env bash
# Times whole runs of the programs on the benchmark input sets and prints wall time, user time
# and peak memory for each. Given a second build folder (for example a build of an earlier
# commit), it runs that build too and checks that both give byte-identical standard output
# (clock lines aside), result data file and table files.
#
#   bench/run_whole.sh BUILD_DIR [BASELINE_BUILD_DIR]
#
# REPEATS (default 5) runs of every case and build, the builds taking turns; the figures are the
# medians (a shared machine's timings vary by a third from run to run).
set -euo pipefail
repeats=${REPEATS:-5}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
baseline=${2:+$(cd "$2" && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | data folder | program | answers file | group_size override (empty: as in the control
# file) | runs (empty: REPEATS; the large group runs once, its baseline takes minutes)
cases=(
  "mbp-hybrid|mbp|orvelle_hy_plan|answers_hybrid.txt||"
  "mbp-pure|mbp|orvelle_plan|answers_pure.txt||"
  "ubiquitin-hybrid-mc|ubiquitin|orvelle_hy_plan|answers_hybrid.txt||"
  "mbp-hybrid-group2000|mbp|orvelle_hy_plan|answers_hybrid.txt|2000|1"
)

# Runs one case with one build into folder $3; prints "wall user peak_kib".
run_case() {
  local bin=$1 case_line=$2 dir=$3
  IFS='|' read -r name data program answers group _ <<<"$case_line"
  mkdir -p "$dir" && cp "$here/data/$data"/* "$dir"
  if [ -n "$group" ]; then
    # group_size and pool_size are the first two parameter lines after the heading "parameters".
    awk -v g="$group" -v p="$((group / 2))" '
      done < 2 && seen { sub(/^[0-9]+/, done == 0 ? g : p); done++ }
      /^parameters/ { seen = 1 }
      { print }' "$dir/control_${answers#answers_}" >"$dir/control.tmp"
    mv "$dir/control.tmp" "$dir/control_${answers#answers_}"
  fi
  (cd "$dir" && /usr/bin/time -f "%e %U %M" -o time.txt "$bin/$program" <"$answers" >stdout.txt)
  cat "$dir/time.txt"
}

# Everything a run wrote, clock lines masked.
fingerprint() {
  local dir=$1
  grep -v -E '^ (Begin the evolution at:|Stop at:|Cost time:)' "$dir/stdout.txt"
  cat "$dir"/result_*.txt "$dir"/table_*_*.txt
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The medians of the columns of "wall user peak_kib" lines in file $1.
medians_of() { for k in 1 2 3; do cut -d' ' -f$k "$1" | median; done | xargs; }

printf 'medians of %d runs (the large group: of 1)\n' "$repeats"
printf '%-24s %10s %10s %12s' case wall_s user_s peak_MiB
if [ -n "$baseline" ]; then
  printf ' %12s %12s %12s %9s %10s' base_wall_s base_user_s base_peak_MiB speedup outputs
fi
printf '\n'
for case_line in "${cases[@]}"; do
  name=${case_line%%|*}
  runs=${case_line##*|}
  runs=${runs:-$repeats}
  : >"$work/$name.new.times"
  : >"$work/$name.base.times"
  # With a baseline the builds take turns, so that both meet the same moments of a shared machine.
  for i in $(seq "$runs"); do
    run_case "$build" "$case_line" "$work/$name/new.$i" >>"$work/$name.new.times"
    if [ -n "$baseline" ]; then
      run_case "$baseline" "$case_line" "$work/$name/base.$i" >>"$work/$name.base.times"
    fi
  done
  read -r wall user peak <<<"$(medians_of "$work/$name.new.times")"
  printf '%-24s %10.2f %10.2f %12.1f' "$name" "$wall" "$user" "$(echo "$peak / 1024" | bc -l)"
  if [ -n "$baseline" ]; then
    read -r bwall buser bpeak <<<"$(medians_of "$work/$name.base.times")"
    same=identical
    cmp -s <(fingerprint "$work/$name/new.1") <(fingerprint "$work/$name/base.1") || same=DIFFERENT
    printf ' %12.2f %12.2f %12.1f %9.1f %10s' "$bwall" "$buser" "$(echo "$bpeak / 1024" | bc -l)" \
      "$(echo "$buser / $user" | bc -l)" "$same"
  fi
  printf '\n'
done
