#!/usr/bin/env bash
# Fuzzes the streaming XMLTV reader against expat with libFuzzer for a while (default 60 s).
# Needs clang; not part of the build or the tests.
#   scripts/fuzz-xmltv.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: apt-get install clang" >&2
  exit 1
fi
out="$root/build/fuzz"
mkdir -p "$out/xmltv_corpus"

flags=(-std=c++20 -g -O1 -fPIC -I"$root" -I/usr/include/qcoro6 -I/usr/include/qcoro6/qcoro
       $(pkg-config --cflags Qt6Core Qt6Concurrent icu-uc simdjson expat))
libs=($(pkg-config --libs Qt6Core Qt6Concurrent icu-uc icu-i18n simdjson expat) -lQCoro6Core)
sources=("$root"/core/epg/{xmltv_reader,xmltv_guide_builder,xmltv_time,epg_filter,epg_guide,epg_guide_builder,epg_guide_json,epg_text_store,json_text_writer,channel_name,channel_id_key,large_memory}.cpp
         "$root"/core/models/text_rules.cpp)

echo "building the fuzz target..."
# (the function check of clang 14 cannot compile coroutines)
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined \
  "$root/scripts/fuzz/xmltv_reader_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/xmltv_reader_fuzz"
clang++ "${flags[@]}" -DXMLTV_SEEDS -fsanitize=fuzzer-no-link \
  "$root/scripts/fuzz/xmltv_reader_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/xmltv_reader_seeds"
"$out/xmltv_reader_seeds" "$out/xmltv_corpus"

ASAN_OPTIONS=detect_leaks=1 "$out/xmltv_reader_fuzz" "$out/xmltv_corpus" -max_total_time="$seconds" \
  -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 "$@"
