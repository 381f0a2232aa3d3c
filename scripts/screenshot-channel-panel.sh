#!/usr/bin/env bash
# Builds the program and saves the channel panel over sample channels (list and guide modes) on
# a virtual X display: wide, narrow, and in Arabic. The guide's logos come from a loopback server.
#   scripts/screenshot-channel-panel.sh [output folder]   (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/screenshot-common.sh"
if [[ "${SKIP_BUILD:-}" != 1 ]]; then bash "$root/scripts/build.sh" >/dev/null; fi
out="$(screenshot_folder "${1:-$root/build/screenshots}")"

logos="$(mktemp -d)"
python3 - "$logos" <<'PY'
import struct, sys, zlib
def png(path, width, height, top, bottom):
    rows = b""
    for y in range(height):
        t = y / (height - 1)
        colour = bytes(int(a + (b - a) * t) for a, b in zip(top, bottom))
        band = 0.35 < t < 0.55
        row = b"".join(b"\xff\xff\xff" if band and 0.2 < x / width < 0.8 else colour for x in range(width))
        rows += b"\x00" + row
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
hues = [(200, 40, 40), (40, 120, 200), (30, 150, 80), (200, 140, 20), (120, 60, 180), (20, 150, 150),
        (180, 60, 120), (90, 90, 90), (60, 100, 40), (210, 90, 30), (40, 60, 140), (150, 30, 60)]
for i, hue in enumerate(hues, start=1):
    png(f"{sys.argv[1]}/logo{i}.png", 160, 90, hue, tuple(c // 3 for c in hue))
PY
serve_folder "$logos" logo1.png
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$logos"' EXIT
export VEXILO_SAMPLE_LOGOS="http://127.0.0.1:$port/"

shoot() {
    local name="$1"
    shift
    run_dev_program_on_xvfb --gallery --gallery-dialog=channel-panel --screenshot="$out/$name.png" "$@"
    echo "$out/$name.png"
}

shoot channel-panel-wide --gallery-size=1280x760
shoot channel-panel-narrow --gallery-size=700x900
LANGUAGE=ar LANG=ar_EG.UTF-8 shoot channel-panel-arabic --gallery-size=1280x760
