#!/usr/bin/env bash
# Builds the program's entry tests, then saves screenshots of movie and series details (the
# classic info pane and the gallery's detail page, each wide, 700 wide and in Arabic) on a private
# X server, with a loopback panel answering the detail requests and a loopback https photo
# service the cast photos.
#   scripts/screenshot-media-info.sh [output folder]   (default: build/screenshots/media-info)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/media-info}"
cmake --build "$root/build" -j2 --target test_app_main >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_MEDIA_SHOTS="$out" "$root/build/tests/test_app_main" --gtest_filter='MediaInfoInProgramTest.*:PhotoServiceInProgramTest.*'
