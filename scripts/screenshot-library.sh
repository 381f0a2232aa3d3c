#!/usr/bin/env bash
# Builds the program and its entry tests, then saves the library's screenshots on a private X
# server: the classic movie list and the gallery's detail page after a restart kept a star and a
# resume point, the classic sidebar with "For you", and the gallery's movie front (continue row)
# and live front ("For you"), each wide, narrow and in Arabic.
#   scripts/screenshot-library.sh [output folder]   (default: build/screenshots/library)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/library}"
cmake --build "$root/build" -j3 --target test_app_main >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_HOME_SHOTS="$out" "$root/build/tests/test_app_main" \
  --gtest_filter='LibraryStoreUnderX.*:LibrarySuggestionsUnderX.*'
