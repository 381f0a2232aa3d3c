#!/usr/bin/env bash
# Builds the screens' tests, then saves the gallery's front page (live and movies tabs, wide and
# narrow, Arabic, the group picker) over a loopback playlist on a private X server.
#   scripts/screenshot-front-page.sh [output folder]   (default: build/screenshots/front-page)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/front-page}"
cmake --build "$root/build" -j2 --target test_app_screens_home_gallery >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_FRONT_PAGE_SHOTS="$out" "$root/build/tests/test_app_screens_home_gallery" --gtest_filter='GalleryFrontPageScreenshots.*'
