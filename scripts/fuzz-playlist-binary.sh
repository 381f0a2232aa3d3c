#!/usr/bin/env bash
# Fuzzes the playlist snapshot reader with libFuzzer for a while (default 60 s).
# Needs clang; not part of the build or the tests.
#   scripts/fuzz-playlist-binary.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/fuzz/fuzz_common.sh"
seconds="${1:-60}"
shift || true

flags=(-std=c++20 -g -O1 -fPIC -I"$root" -I/usr/include/qcoro6 -I/usr/include/qcoro6/qcoro
       $(pkg-config --cflags Qt6Core Qt6Concurrent icu-uc))
libs=($(pkg-config --libs Qt6Core Qt6Concurrent icu-uc icu-i18n libdeflate zlib) -lQCoro6Core)
sources=("$root"/core/models/*.cpp)
run_fuzz_target playlist_binary PLAYLIST_BINARY_SEEDS corpus "$seconds" "$@"
