#!/usr/bin/env bash
# Builds the program and its entry tests, then saves the guide dialogs' screenshots on a private
# X server: the programme dialog (to come and running, long title and description), the
# reminders list and the reminder alert, wide and 700 wide, in English and Arabic, and the
# short message over a dialog.
#   scripts/screenshot-guide.sh [output folder]   (default: build/screenshots/guide)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/guide}"
cmake --build "$root/build" -j2 --target test_app_main >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_GUIDE_SHOTS="$out" "$root/build/tests/test_app_main" --gtest_filter='GuideDialogsInProgram.Screenshots'
