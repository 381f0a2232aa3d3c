#!/usr/bin/env bash
# Builds the screens' tests, then saves the gallery's category grid (live and movies, grid and
# list, a capped search, 1280 and 700 wide, Arabic) over a loopback playlist on a private X server.
#   scripts/screenshot-category-grid.sh [output folder]   (default: build/screenshots/category-grid)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/category-grid}"
cmake --build "$root/build" -j2 --target test_app_screens_home_gallery >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_GRID_SHOTS="$out" "$root/build/tests/test_app_screens_home_gallery" --gtest_filter='GalleryCategoryGridScreenshots.*'
