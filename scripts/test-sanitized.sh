#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs every
# test there. Not part of CI: run it before landing changes to loaders, parsers and coroutines.
#   scripts/test-sanitized.sh [ctest options...]     e.g. -R core/  or  -j2
# Leak detection is off (Qt and the graphics stack keep allocations to the end); the asan test
# preset holds the sanitizer options.
set -euo pipefail
started=$(date +%s)
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "${BUILD_JOBS:-$(nproc)}"
status=0
ctest --preset asan --parallel "$(nproc)" "$@" || status=$?
echo "elapsed: $(( $(date +%s) - started )) s"
exit $status
