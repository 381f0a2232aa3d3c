#!/usr/bin/env bash
# Fuzzes the streaming XMLTV reader against expat with libFuzzer for a while (default 60 s).
# Needs clang; not part of the build or the tests.
#   scripts/fuzz-xmltv.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/fuzz/fuzz_common.sh"
seconds="${1:-60}"
shift || true

flags=(-std=c++20 -g -O1 -fPIC -I"$root" -I/usr/include/qcoro6 -I/usr/include/qcoro6/qcoro
       $(pkg-config --cflags Qt6Core Qt6Concurrent icu-uc simdjson expat))
libs=($(pkg-config --libs Qt6Core Qt6Concurrent icu-uc icu-i18n simdjson expat) -lQCoro6Core)
sources=("$root"/core/epg/{xmltv_reader,xmltv_guide_builder,xmltv_time,epg_filter,epg_guide,epg_guide_builder,epg_guide_json,epg_text_store,json_text_writer,channel_name,channel_id_key,large_memory}.cpp
         "$root"/core/models/text_rules.cpp)
run_fuzz_target xmltv_reader XMLTV_SEEDS xmltv_corpus "$seconds" "$@"
