#!/usr/bin/env bash
# Installs what is missing, then builds the programs and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --workflow --preset test
