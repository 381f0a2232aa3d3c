#!/usr/bin/env bash
# Builds the program's entry tests, then saves the gallery view of the real program (rail and
# bottom bar by width, history and guide pages, Arabic, a failed and a loading playlist) over a
# loopback playlist on a private X server.
#   scripts/screenshot-gallery-frame.sh [output folder]   (default: build/screenshots/gallery-frame)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/gallery-frame}"
cmake --build "$root/build" -j2 --target test_app_main >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_GALLERY_FRAME_SHOTS="$out" "$root/build/tests/test_app_main" --gtest_filter='GalleryFrameScreenshots.*'
