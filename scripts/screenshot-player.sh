#!/usr/bin/env bash
# Builds the program, plays a generated clip from a loopback web server in the player's
# developer page on a virtual X display and saves PNG files: wide, narrow, in Arabic, and one
# per video fit.
#   scripts/screenshot-player.sh [output folder]   (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots}"
bash "$root/scripts/build.sh" >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"

media="$(mktemp -d)"
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$media"
}
trap cleanup EXIT

# A 4:3 test picture with sound, 30 s, a keyframe every second; the index first, as Python's
# server answers no ranges.
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=640x480:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 30 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -movflags +faststart -f mp4 "$media/clip.mp4"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$media" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do
    if python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/clip.mp4', timeout=1)" 2>/dev/null; then break; fi
    sleep 0.1
done

shoot() {
    local name="$1"
    shift
    # xcb under Xvfb: Mesa's llvmpipe gives the OpenGL scene graph the video view draws into.
    env -u QT_QPA_PLATFORM -u QT_QUICK_BACKEND \
        xvfb-run --auto-servernum --server-args="-screen 0 1600x1600x24" \
        "$root/build/app/vexilotv" --player-harness="http://127.0.0.1:$port/clip.mp4" \
        --screenshot="$out/$name.png" "$@"
    echo "$out/$name.png"
}

shoot player-wide --gallery-size=1280x720
shoot player-narrow --gallery-size=420x800
shoot player-arabic --gallery-size=1280x720 --harness-language=ar
for fit in original wide standard zoom stretch; do
    shoot "player-fit-$fit" --gallery-size=960x400 --harness-fit="$fit"
done
