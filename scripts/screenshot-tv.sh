#!/usr/bin/env bash
# Builds the program's entry tests, then saves screenshots of remote-control mode (the program
# started with --television, driven with keys only) on a private X server: the focus ring on a
# dialog button, the form's submit and a shelf card, at 1920x1080, 1280x720 and in Arabic.
#   scripts/screenshot-tv.sh [output folder]   (default: build/screenshots/tv)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/tv}"
cmake --build "$root/build" -j2 --target test_app_main >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_TV_SHOTS="$out" "$root/build/tests/test_app_main" --gtest_filter='TvRemoteScreenshots.*'
