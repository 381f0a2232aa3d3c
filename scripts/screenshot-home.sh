#!/usr/bin/env bash
# Builds the program and its entry tests, then saves the home screen's screenshots (per view,
# window size and language, Arabic for right to left) on a private X server: the classic view
# with a channel playing in its preview (wide, two rows, the drawer, movies, series, Arabic), and
# the guide grid of the classic view and of the gallery's guide page; the list loading and a
# failed load in both views.
#   scripts/screenshot-home.sh [output folder]   (default: build/screenshots/home)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/home}"
cmake --build "$root/build" -j2 --target test_app_main test_app_main_xvfb >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
VEXILO_HOME_SHOTS="$out" "$root/build/tests/test_app_main" --gtest_filter='HomeScreenshots.*:HomeNoticesScreenshots.*:HomeLoadScreenshots.*:GuideGridInProgramTest.Screenshots'
VEXILO_HOME_SHOTS="$out" "$root/build/tests/test_app_main_xvfb" --gtest_filter='ClassicHomeUnderX.*'
