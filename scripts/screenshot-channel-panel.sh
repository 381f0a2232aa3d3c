#!/usr/bin/env bash
# Builds the program and saves the channel panel over sample channels (list and guide modes) on
# a virtual X display: wide, narrow, and in Arabic.
#   scripts/screenshot-channel-panel.sh [output folder]   (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/screenshot-common.sh"
bash "$root/scripts/build.sh" >/dev/null
out="$(screenshot_folder "${1:-$root/build/screenshots}")"

shoot() {
    local name="$1"
    shift
    run_dev_program_on_xvfb --gallery --gallery-dialog=channel-panel --screenshot="$out/$name.png" "$@"
    echo "$out/$name.png"
}

shoot channel-panel-wide --gallery-size=1280x760
shoot channel-panel-narrow --gallery-size=700x900
LANGUAGE=ar LANG=ar_EG.UTF-8 shoot channel-panel-arabic --gallery-size=1280x760
