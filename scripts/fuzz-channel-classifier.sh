#!/usr/bin/env bash
# Fuzzes the channel classifier's name scanners against the tests' plain regular-expression
# classifier with libFuzzer for a while (default 60 s). Needs clang; not part of the build or
# the tests.
#   scripts/fuzz-channel-classifier.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: apt-get install clang" >&2
  exit 1
fi
out="$root/build/fuzz"
mkdir -p "$out/classifier_corpus"

flags=(-std=c++20 -g -O1 -fPIC -I"$root" $(pkg-config --cflags Qt6Core icu-uc simdjson))
libs=($(pkg-config --libs Qt6Core icu-uc icu-i18n simdjson))
sources=("$root"/core/organize/{adult_label,channel_classifier,channel_profile,channel_profile_list,channel_vocabulary,genre_lexicon,name_patterns,text_normalize}.cpp
         "$root"/core/models/{text_rules,channel,channel_builder,content_kind,entry_arena,interned_texts}.cpp
         "$root"/core/util/utf8_decoder.cpp
         "$root"/tests/core/organize/reference_classifier.cpp)

echo "building the fuzz target..."
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/scripts/fuzz/channel_classifier_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/channel_classifier_fuzz"
clang++ "${flags[@]}" -DCLASSIFIER_SEEDS -fsanitize=fuzzer-no-link \
  "$root/scripts/fuzz/channel_classifier_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/channel_classifier_seeds"
"$out/channel_classifier_seeds" "$out/classifier_corpus"

ASAN_OPTIONS=detect_leaks=1 "$out/channel_classifier_fuzz" "$out/classifier_corpus" -max_total_time="$seconds" \
  -rss_limit_mb=4096 -max_len=512 -print_final_stats=1 "$@"
