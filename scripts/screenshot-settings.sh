#!/usr/bin/env bash
# Builds the program and its entry tests, then saves the settings dialog's screenshots on a
# private X server: each section, the delete confirmation and the add and edit dialogs, wide
# (1280x800) and 700 wide, in English and Arabic, then on a television; the parental section
# with its PIN forms and dialog; the about section's version card in each state, without a
# service host, the licence page and the television's address dialog.
#   scripts/screenshot-settings.sh [output folder]   (default: build/screenshots/settings)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/settings}"
cmake --build "$root/build" -j2 --target test_app_main >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_SETTINGS_SHOTS="$out" "$root/build/tests/test_app_main" --gtest_filter='SettingsScreenshots.*:SettingsAboutScreenshots.*'
