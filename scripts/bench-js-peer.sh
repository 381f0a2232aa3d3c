#!/usr/bin/env bash
# Parses the generated 300,000-entry provider list with the JavaScript peer parser, warm and in
# one node process, and prints its fastest and median parse. Compare with bench_m3u_parser's
# BM_M3uParseKeepingEntries on the same machine at the same time: wall against wall (its
# min_wall_ms against parse_min_ms: both parsers use a second core), and processor time of the
# whole process beside it (min_process_cpu_ms against parse_min_cpu_ms).
#
#   scripts/bench-js-peer.sh [-n timed parses] [--no-build] [parser]
#
# The peer is installed with npm into build/js-peer (never into the tracked files); the list is
# written there by bench_m3u_parser itself (default preset, built unless --no-build). Needs node
# 20 and npm; nothing in the tests runs it.
set -euo pipefail

cd "$(dirname "$0")/.."
rounds=10
build=1
parser=iptv-playlist
while [ $# -gt 0 ]; do
    case "$1" in
        -n) rounds="$2"; shift 2 ;;
        --no-build) build=0; shift ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        *) parser="$1"; shift ;;
    esac
done

# The peer, pinned: the fastest general-purpose M3U parser library found on npm. Its 1.2 line
# checks each new entry against every entry so far (quadratic: ~20 s for this list), so 1.1.0.
peer_package="@iptv/playlist@1.1.0"

peer_dir=build/js-peer
bench=build/bench/bench_m3u_parser
if [ "$build" = 1 ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target bench_m3u_parser --parallel "${JOBS:-4}"
fi
[ -x "$bench" ] || { echo "missing $bench (build it or drop --no-build)" >&2; exit 1; }

mkdir -p "$peer_dir"
if ! grep -qs "\"version\": \"${peer_package##*@}\"" "$peer_dir/node_modules/@iptv/playlist/package.json"; then
    [ -f "$peer_dir/package.json" ] || echo '{"private": true}' > "$peer_dir/package.json"
    npm install --prefix "$peer_dir" --no-audit --no-fund --no-save "$peer_package" >/dev/null
fi
cp bench/js_peer/parse.mjs "$peer_dir/parse.mjs"

list="$peer_dir/provider-300k.m3u"
[ -f "$list" ] || "$bench" --write-list="$list"

node "$peer_dir/parse.mjs" "$list" "$rounds" "$parser"
