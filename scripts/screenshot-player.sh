#!/usr/bin/env bash
# Builds the program, plays a generated clip from a loopback web server in the player's
# developer page on a virtual X display and saves PNG files: wide, narrow, in Arabic, one per
# video fit, and the controls bar (over a movie with its seek bubble, over a live channel, and
# with each menu open; wide, narrow and in Arabic), and the player surface: opening, the
# unavailable card after a 404 on a live channel, the format error after a body that is no
# video, a movie whose server stays silent or resets the connection, and the statistics panel over the clip; the up-next overlay at the end of a movie
# (the next card and the suggestions; wide, narrow, low and in Arabic); and the player view: the
# preview, the fullscreen route (wide, narrow and in Arabic), the controls asleep, the statistics
# panel and a notice.
#   scripts/screenshot-player.sh [output folder]   (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/screenshot-common.sh"
bash "$root/scripts/build.sh" >/dev/null
out="$(screenshot_folder "${1:-$root/build/screenshots}")"

media="$(mktemp -d)"
server_pid=""
silent_pid=""
resetting_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    if [ -n "$silent_pid" ]; then kill "$silent_pid" 2>/dev/null || true; fi
    if [ -n "$resetting_pid" ]; then kill "$resetting_pid" 2>/dev/null || true; fi
    rm -rf "$media"
}
trap cleanup EXIT

# A 4:3 test picture with sound, 30 s, a keyframe every second; the index first, as Python's
# server answers no ranges.
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=640x480:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 30 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -movflags +faststart -f mp4 "$media/clip.mp4"

# The player tells movies from live channels by their path.
mkdir -p "$media/movie/user/pass" "$media/live/user/pass"
ln -s ../../../clip.mp4 "$media/movie/user/pass/1.mp4"
ffmpeg -hide_banner -loglevel error -y -i "$media/clip.mp4" -c copy -f mpegts "$media/live/user/pass/1.ts"
printf 'This is not a video.\n' > "$media/movie/user/pass/2.mp4"
# The up-next overlay shows at the end: 12 s of the clip, so that its end comes soon.
ffmpeg -hide_banner -loglevel error -y -i "$media/clip.mp4" -t 12 -c copy -movflags +faststart \
    "$media/movie/user/pass/3.mp4"

serve_folder "$media" clip.mp4

shoot() {
    local name="$1"
    shift
    run_dev_program_on_xvfb --player-harness="${url:-http://127.0.0.1:$port/clip.mp4}" \
        --screenshot="$out/$name.png" "$@"
    echo "$out/$name.png"
}

shoot player-wide --gallery-size=1280x720
shoot player-narrow --gallery-size=420x800
shoot player-arabic --gallery-size=1280x720 --harness-language=ar
for fit in original wide standard zoom stretch; do
    shoot "player-fit-$fit" --gallery-size=960x400 --harness-fit="$fit"
done

movie="http://127.0.0.1:$port/movie/user/pass/1.mp4"
short="http://127.0.0.1:$port/movie/user/pass/3.mp4"
live="http://127.0.0.1:$port/live/user/pass/1.ts"
url="$movie" shoot controls-preview --gallery-size=1280x720 --harness-state=controls
url="$movie" shoot controls-seek-bubble --gallery-size=1280x720 --harness-state=seek-bubble
url="$movie" shoot controls-narrow --gallery-size=420x800 --harness-state=seek-bubble
url="$movie" shoot controls-arabic --gallery-size=1280x720 --harness-state=seek-bubble --harness-language=ar
url="$live" shoot controls-live --gallery-size=1280x720 --harness-state=controls
url="$live" shoot controls-live-narrow --gallery-size=300x600 --harness-state=controls
url="$movie" shoot controls-tracks-menu --gallery-size=1280x720 --harness-state=tracks-menu
url="$movie" shoot controls-fit-menu --gallery-size=1280x720 --harness-state=fit-menu
url="$movie" shoot controls-fit-menu-arabic --gallery-size=1280x720 --harness-state=fit-menu --harness-language=ar

# A port that takes connections and never answers: the player stays opening.
silent_port=$(free_loopback_port)
python3 -c "import socket, time; s = socket.socket(); s.bind(('127.0.0.1', $silent_port)); s.listen(16); time.sleep(600)" &
silent_pid=$!
url="http://127.0.0.1:$silent_port/live/user/pass/9.ts" shoot surface-opening --gallery-size=1280x720 --harness-state=opening
missing="http://127.0.0.1:$port/live/user/pass/404.ts"
url="$missing" shoot surface-unavailable --gallery-size=1280x720 --harness-state=unavailable
url="$missing" shoot surface-unavailable-narrow --gallery-size=420x800 --harness-state=unavailable
url="$missing" shoot surface-unavailable-small --gallery-size=320x180 --harness-state=unavailable
url="$missing" shoot surface-unavailable-arabic --gallery-size=1280x720 --harness-state=unavailable --harness-language=ar
notvideo="http://127.0.0.1:$port/movie/user/pass/2.mp4"
url="$notvideo" shoot surface-format-error --gallery-size=1280x720 --harness-state=error
url="$notvideo" shoot surface-format-error-arabic --gallery-size=1280x720 --harness-state=error --harness-language=ar
# A movie whose server takes the request and never answers, and one whose server resets every
# connection: the error says what the server did.
url="http://127.0.0.1:$silent_port/movie/user/pass/9.mp4" shoot surface-silent-error --gallery-size=1280x720 --harness-state=error
resetting_port=$(free_loopback_port)
python3 -c "
import socket, struct
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', $resetting_port)); s.listen(16)
while True:
    c, _ = s.accept(); c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0)); c.close()
" &
resetting_pid=$!
url="http://127.0.0.1:$resetting_port/movie/user/pass/9.mp4" shoot surface-cut-error --gallery-size=1280x720 --harness-state=error
url="http://127.0.0.1:$resetting_port/movie/user/pass/9.mp4" shoot surface-cut-error-arabic --gallery-size=1280x720 --harness-state=error --harness-language=ar
url="$movie" shoot stats --gallery-size=1280x720 --harness-state=stats
url="$movie" shoot stats-narrow --gallery-size=420x800 --harness-state=stats
url="$movie" shoot stats-arabic --gallery-size=1280x720 --harness-state=stats --harness-language=ar
url="$short" shoot upnext-card --gallery-size=1280x720 --harness-state=upnext-card
url="$short" shoot upnext-card-narrow --gallery-size=420x800 --harness-state=upnext-card
url="$short" shoot upnext-card-compact --gallery-size=800x400 --harness-state=upnext-card
url="$short" shoot upnext-card-arabic --gallery-size=1280x720 --harness-state=upnext-card --harness-language=ar
url="$short" shoot upnext-suggestions --gallery-size=1280x720 --harness-state=upnext-suggestions
url="$short" shoot upnext-suggestions-narrow --gallery-size=420x800 --harness-state=upnext-suggestions
url="$short" shoot upnext-suggestions-compact --gallery-size=800x400 --harness-state=upnext-suggestions
url="$short" shoot upnext-suggestions-arabic --gallery-size=1280x720 --harness-state=upnext-suggestions --harness-language=ar
url="$movie" shoot view-preview --gallery-size=960x540 --harness-state=view
url="$movie" shoot view-preview-narrow --gallery-size=420x800 --harness-state=view
url="$movie" shoot view-preview-arabic --gallery-size=960x540 --harness-state=view --harness-language=ar
url="$movie" shoot view-route --gallery-size=1280x720 --harness-state=view-route
url="$movie" shoot view-route-narrow --gallery-size=420x800 --harness-state=view-route
url="$movie" shoot view-route-arabic --gallery-size=1280x720 --harness-state=view-route --harness-language=ar
url="$movie" shoot view-asleep --gallery-size=960x540 --harness-state=view-asleep
url="$movie" shoot view-stats --gallery-size=960x540 --harness-state=view-stats
url="$movie" shoot view-notice --gallery-size=960x540 --harness-state=view-notice
url="$movie" shoot view-notice-arabic --gallery-size=960x540 --harness-state=view-notice --harness-language=ar
