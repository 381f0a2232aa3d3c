#!/usr/bin/env bash
# Builds everything with the "ci" preset (optimised, no debug info, into build/ci) and runs every
# test. Prints the elapsed time at the end.
set -euo pipefail
started=$(date +%s)
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" ci
cd "$root"
status=0
ctest --preset ci --parallel "$(nproc)" || status=$?
echo "elapsed: $(( $(date +%s) - started )) s"
exit $status
