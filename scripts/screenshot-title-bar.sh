#!/usr/bin/env bash
# Builds the program, shows the main window on a virtual X display and saves it as PNG files
# with its title bar: maximized with the restore glyph and the close button under the pointer
# (wide), restored with the maximize glyph (narrow), and in Arabic.
#   scripts/screenshot-title-bar.sh      (files: build/screenshots/title-bar-*.png)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" >/dev/null
# The test starts its own X server and saves the screenshots where the build keeps them.
"$root/build/tests/test_app_main_xvfb" --gtest_filter=MainWindowUnderX.TheTitleBarShowsItsGlyphsAndAHoveredClose >/dev/null
ls "$root"/build/screenshots/title-bar-*.png
