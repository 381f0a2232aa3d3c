#!/usr/bin/env bash
# Fuzzes the opening of sealed change sets and the reading of change sets with libFuzzer for a
# while (default 60 s). Needs clang; not part of the build or the tests.
#   scripts/fuzz-tv-lists.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: apt-get install clang" >&2
  exit 1
fi
out="$root/build/fuzz"
mkdir -p "$out/tv_lists_corpus"

flags=(-std=c++20 -g -O1 -fPIC -I"$root" -I/usr/include/qcoro6 -I/usr/include/qcoro6/qcoro
       $(pkg-config --cflags Qt6Core libcrypto))
libs=($(pkg-config --libs Qt6Core libcrypto icu-uc icu-i18n))
sources=("$root"/core/tv_lists/{hkdf_sha256,tv_lists_keys,tv_lists_crypto,tv_list_entry,tv_lists_messages}.cpp
         "$root"/core/sources/{source_validation,form_query}.cpp
         "$root"/core/epg/{json_text_writer,epg_text_store,large_memory}.cpp
         "$root"/core/models/text_rules.cpp)

echo "building the fuzz target..."
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/scripts/fuzz/tv_lists_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/tv_lists_fuzz"
clang++ "${flags[@]}" -DTV_LISTS_SEEDS -fsanitize=fuzzer-no-link \
  "$root/scripts/fuzz/tv_lists_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/tv_lists_seeds"
"$out/tv_lists_seeds" "$out/tv_lists_corpus"

ASAN_OPTIONS=detect_leaks=1 "$out/tv_lists_fuzz" "$out/tv_lists_corpus" -max_total_time="$seconds" \
  -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 "$@"
