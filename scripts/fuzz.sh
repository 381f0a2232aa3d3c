#!/usr/bin/env bash
# Builds one fuzz target with the fuzz preset (clang, libFuzzer, address and undefined-behaviour
# checks) and runs it for a while (default 60 s) on its corpus in build/fuzz/corpus/<name>.
# Not part of the build or the tests.
#   scripts/fuzz.sh <name> [seconds] [extra libFuzzer options...]
# Names: every fuzz/<name>_fuzz.cpp (see the README).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="${1:?usage: scripts/fuzz.sh <name> [seconds] [libFuzzer options...]}"
seconds="${2:-60}"
shift $(( $# < 2 ? $# : 2 ))
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: apt-get install clang" >&2
  exit 1
fi
cd "$root"
[ -f build/fuzz/CMakeCache.txt ] || cmake --preset fuzz
cmake --build build/fuzz --target "fuzz_$name" -j3
corpus="build/fuzz/corpus/$name"
mkdir -p "$corpus"
ASAN_OPTIONS=detect_leaks=1 "build/fuzz/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" \
  -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 "$@"
