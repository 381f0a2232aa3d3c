#!/usr/bin/env bash
# Builds the program, plays a generated clip from a loopback web server in the home's preview
# pane (its developer page, --preview-harness) on a virtual X display and saves PNG files: a
# live channel with its programme and the next one, a movie with details, an episode and a
# detached channel, each wide (player beside the info) and stacked (info under the player), and
# the live channel in Arabic.
#   scripts/screenshot-preview.sh [output folder]   (default: build/screenshots/preview)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/screenshot-common.sh"
cmake --build "$root/build" -j2 --target vexilotv >/dev/null
out="$(screenshot_folder "${1:-$root/build/screenshots/preview}")"

media="$(mktemp -d)"
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$media"
}
trap cleanup EXIT

# A test picture with sound, 30 s, a keyframe every second; the index first, as Python's server
# answers no ranges. The info pane tells live channels, movies and episodes by their path.
mkdir -p "$media/live/u/p" "$media/movie/u/p" "$media/series/u/p"
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=640x360:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 30 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -movflags +faststart -f mp4 "$media/clip.mp4"
ln -s ../../../clip.mp4 "$media/movie/u/p/101.mp4"
ln -s ../../../clip.mp4 "$media/series/u/p/3003.mp4"
ffmpeg -hide_banner -loglevel error -y -i "$media/clip.mp4" -c copy -f mpegts "$media/live/u/p/24.ts"

serve_folder "$media" clip.mp4

shoot() {
    local name="$1" url="$2"
    shift 2
    run_dev_program_on_xvfb --preview-harness="$url" --screenshot="$out/$name.png" "$@"
    echo "$out/$name.png"
}

live="http://127.0.0.1:$port/live/u/p/24.ts"
movie="http://127.0.0.1:$port/movie/u/p/101.mp4"
episode="http://127.0.0.1:$port/series/u/p/3003.mp4"
for layout in wide stacked; do
    size=1280x420
    if [ "$layout" = stacked ]; then size=420x800; fi
    shoot "preview-live-$layout" "$live" --harness-state=live --preview-layout=$layout --gallery-size=$size
    shoot "preview-movie-$layout" "$movie" --harness-state=movie --preview-layout=$layout --gallery-size=$size
    shoot "preview-episode-$layout" "$episode" --harness-state=episode --preview-layout=$layout --gallery-size=$size
    shoot "preview-detached-$layout" "$live" --harness-state=detached --preview-layout=$layout --gallery-size=$size
done
shoot preview-live-arabic "$live" --harness-state=live --preview-layout=wide --gallery-size=1280x420 --harness-language=ar
