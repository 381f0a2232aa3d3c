# Sourced by the screenshot scripts that run the program on a virtual X display; `root` is the
# repository's folder.

# Makes the output folder and prints its absolute path.
screenshot_folder() {
    mkdir -p "$1" && cd "$1" && pwd
}

# Runs the built developer program (its pages: --gallery, --player-harness, --preview-harness)
# with the given arguments on its own virtual X display: xcb under Xvfb, where Mesa's llvmpipe
# gives the OpenGL scene graph (shadows, the video view).
run_dev_program_on_xvfb() {
    env -u QT_QPA_PLATFORM -u QT_QUICK_BACKEND \
        xvfb-run --auto-servernum --server-args="-screen 0 1600x1600x24" \
        "$root/build/app/vexilotv-dev" "$@"
}

# A free TCP port on the loopback interface.
free_loopback_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Serves the folder $1 over HTTP on a free loopback port and returns once its file $2 answers (or
# after 5 s); sets `port` and `server_pid`.
serve_folder() {
    port=$(free_loopback_port)
    python3 -m http.server "$port" --bind 127.0.0.1 --directory "$1" >/dev/null 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do
        if python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/$2', timeout=1)" 2>/dev/null; then break; fi
        sleep 0.1
    done
}
