#!/usr/bin/env bash
# Builds the downloads screens' tests, then saves their screenshots on a private X server: the
# downloads dialog with a row of every status (1280 and 420 wide, in English and Arabic), its
# folder error, and the download buttons (full and compact, with an open status menu).
#   scripts/screenshot-downloads.sh [output folder]   (default: build/screenshots/downloads)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/downloads}"
cmake --build "$root/build" -j2 --target test_app_screens_downloads >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_DOWNLOADS_SHOTS="$out" "$root/build/tests/test_app_screens_downloads" \
    --gtest_filter='DownloadsDialogViewTest.Screenshots'
