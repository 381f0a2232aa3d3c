#!/usr/bin/env bash
# Builds the screens' tests, then saves a sheet of gallery cards in every state (desktop, phone,
# Arabic) on a private X server.
#   scripts/screenshot-cards.sh [output folder]   (default: build/screenshots/cards)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/cards}"
cmake --build "$root/build" -j2 --target test_app_screens_home_gallery >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_CARD_SHOTS="$out" "$root/build/tests/test_app_screens_home_gallery" --gtest_filter='GalleryCardScreenshots.*'
