#!/usr/bin/env bash
# Installs the build into a temporary folder as a distribution would (DESTDIR, prefix /usr),
# validates the desktop entry and the AppStream metadata, checks the icons, and starts the
# installed program on its own X server until its window shows.
#   check_install.sh <build folder> <app id> <program name>
set -euo pipefail
build="$1" app_id="$2" program="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"

DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
    || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

desktop="$stage/usr/share/applications/$app_id.desktop"
metainfo="$stage/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop"
appstreamcli validate --no-net --explain "$metainfo"

for size in 16 22 24 32 48 64 128 256 512; do
    icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -s "$icon" ] || { echo "FAIL: missing icon $icon"; exit 1; }
    python3 - "$icon" "$size" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
w, h = struct.unpack('>II', data[16:24])
size = int(sys.argv[2])
sys.exit(0 if data[:8] == b'\x89PNG\r\n\x1a\n' and (w, h) == (size, size) else f"FAIL: {sys.argv[1]} is {w}x{h}")
PY
done
[ -s "$stage/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || { echo "FAIL: no scalable icon"; exit 1; }
ls "$stage/usr/share/doc/"*/THIRD_PARTY_NOTICES.txt >/dev/null

wm_class="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[ "$exec_line" = "$program" ] || { echo "FAIL: Exec=$exec_line"; exit 1; }
installed="$stage/usr/bin/$program"
[ -x "$installed" ] || { echo "FAIL: $installed is not installed"; exit 1; }

# The installed program, with a fresh profile and nothing of the build folder in reach.
mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
cat >"$work/show.sh" <<SH
set -u
cd "$work"
env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="\$DISPLAY" XAUTHORITY="\${XAUTHORITY:-}" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 "$installed" >"$work/program.log" 2>&1 &
pid=\$!
for _ in \$(seq 600); do
    sleep 0.1
    kill -0 \$pid 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/program.log"; exit 1; }
    window=\$(xwininfo -root -tree 2>/dev/null | grep -F '("$wm_class" ' | grep -oE '0x[0-9a-f]+' | head -n1 || true)
    if [ -n "\$window" ] && xwininfo -id "\$window" | grep -q 'IsViewable'; then
        title=\$(xprop -id "\$window" _NET_WM_NAME WM_NAME | head -n2)
        echo "window \$window shown: \$title"
        kill \$pid; wait \$pid 2>/dev/null
        exit 0
    fi
done
echo "FAIL: no window of class $wm_class within 60 s"; cat "$work/program.log"; kill \$pid; exit 1
SH
env -u QT_QPA_PLATFORM -u QT_QUICK_BACKEND \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" bash "$work/show.sh"
echo "install check passed"
