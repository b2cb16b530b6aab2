#!/usr/bin/env bash
# Builds the programs if needed and runs the hybrid search on the bundled example, in a copy of
# the example under build/example-run.
set -euo pipefail
cd "$(dirname "$0")"
cmake --preset default >/dev/null
cmake --build --preset default --target orvelle_hy_plan orvelle_plan >/dev/null
run=build/example-run
rm -rf "$run" && mkdir -p "$run" && cp examples/small/* "$run"
cd "$run"
../default/orvelle_hy_plan < answers_hybrid.txt
