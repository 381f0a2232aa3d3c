#!/usr/bin/env bash
# Builds the screens' tests, then saves the gallery's detail page (a movie with details and cast,
# the movie at 600 wide, a series with seasons and episode pictures, a series without details,
# the series in Arabic) with pictures from a loopback server on a private X server.
#   scripts/screenshot-detail-page.sh [output folder]   (default: build/screenshots/detail-page)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/detail-page}"
cmake --build "$root/build" -j2 --target test_app_screens_home_detail >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_DETAIL_PAGE_SHOTS="$out" "$root/build/tests/test_app_screens_home_detail" --gtest_filter='DetailPageScreenshots.*'
