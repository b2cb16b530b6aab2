#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the workflow need, when they are missing.
# Run by ./run_example.sh, ./run_tests.sh and .ci/run; does nothing on a machine that has them all.
set -euo pipefail

packages=(
  cmake g++ googletest libgtest-dev   # build and unit tests
  libcli11-dev                        # command lines of orvelle_prepare and orvelle_export
  gemmi-dev tao-pegtl-dev             # STAR reader for NEF and NMR-STAR files
  chromium                            # renders the HTML report in its end-to-end test
  snakemake                           # the workflow over many runs and sets (workflow/)
)
# Extra packages of one caller (for example the workflow's snakemake) come as arguments.
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "== installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing and installing them needs root:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
