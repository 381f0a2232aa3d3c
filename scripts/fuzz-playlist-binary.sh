#!/usr/bin/env bash
# Fuzzes the playlist snapshot reader with libFuzzer for a while (default 60 s).
# Needs clang; not part of the build or the tests.
#   scripts/fuzz-playlist-binary.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: apt-get install clang" >&2
  exit 1
fi
out="$root/build/fuzz"
mkdir -p "$out/corpus"

flags=(-std=c++20 -g -O1 -fPIC -I"$root" -I/usr/include/qcoro6 -I/usr/include/qcoro6/qcoro
       $(pkg-config --cflags Qt6Core Qt6Concurrent icu-uc))
libs=($(pkg-config --libs Qt6Core Qt6Concurrent icu-uc icu-i18n libdeflate zlib) -lQCoro6Core)
sources=("$root"/core/models/*.cpp)

echo "building the fuzz target..."
# (the function check of clang 14 cannot compile coroutines)
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined \
  "$root/scripts/fuzz/playlist_binary_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/playlist_binary_fuzz"
clang++ "${flags[@]}" -DPLAYLIST_BINARY_SEEDS -fsanitize=fuzzer-no-link \
  "$root/scripts/fuzz/playlist_binary_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/playlist_binary_seeds"
"$out/playlist_binary_seeds" "$out/corpus"

ASAN_OPTIONS=detect_leaks=1 "$out/playlist_binary_fuzz" "$out/corpus" -max_total_time="$seconds" \
  -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 "$@"
