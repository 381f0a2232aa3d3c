#!/usr/bin/env bash
# Builds everything with the "ci" preset (optimised, no debug info, into build/ci) and runs every
# test, twice as many at once as there are cores (most tests wait on the program, not the CPU).
# Prints the elapsed time at the end.
set -euo pipefail
started=$(date +%s)
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" ci
cd "$root"
status=0
ctest --preset ci --parallel "$(( 2 * $(nproc) ))" || status=$?
echo "elapsed: $(( $(date +%s) - started )) s"
exit $status
