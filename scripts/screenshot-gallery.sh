#!/usr/bin/env bash
# Builds the program, shows the theme and dialog gallery on a virtual X display and saves it as
# PNG files: the desktop gallery, the television gallery and one dialog open over each, the
# lite-mode offer, and the forced-update screen in English, German and Arabic, and narrow.
#   scripts/screenshot-gallery.sh [output folder]   (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/screenshot-common.sh"
bash "$root/scripts/build.sh" >/dev/null
out="$(screenshot_folder "${1:-$root/build/screenshots}")"

shoot() {
    local name="$1"
    shift
    run_dev_program_on_xvfb --gallery --screenshot="$out/$name.png" "$@"
    echo "$out/$name.png"
}

shoot gallery-desktop
shoot gallery-desktop-dialog --gallery-dialog=danger
shoot gallery-television --television
shoot gallery-television-dialog --television --gallery-dialog=fields
shoot gallery-lite-suggestion --gallery-dialog=lite-suggestion
shoot gallery-forced-update --gallery-dialog=forced-update
# The interface follows the system's languages when none is chosen.
LANGUAGE=de LANG=de_DE.UTF-8 shoot gallery-forced-update-de --gallery-dialog=forced-update
LANGUAGE=ar LANG=ar_EG.UTF-8 shoot gallery-forced-update-ar --gallery-dialog=forced-update
shoot gallery-forced-update-narrow --gallery-dialog=forced-update --gallery-size=420x760
