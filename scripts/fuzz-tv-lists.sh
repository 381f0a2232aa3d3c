#!/usr/bin/env bash
# Fuzzes the opening of sealed change sets and the reading of change sets with libFuzzer for a
# while (default 60 s). Needs clang; not part of the build or the tests.
#   scripts/fuzz-tv-lists.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/fuzz/fuzz_common.sh"
seconds="${1:-60}"
shift || true

flags=(-std=c++20 -g -O1 -fPIC -I"$root" $(pkg-config --cflags Qt6Core libcrypto))
libs=($(pkg-config --libs Qt6Core libcrypto icu-uc icu-i18n))
sources=("$root"/core/tv_lists/{hkdf_sha256,tv_lists_keys,tv_lists_crypto,tv_list_entry,tv_lists_messages}.cpp
         "$root"/core/sources/{source_validation,form_query}.cpp
         "$root"/core/epg/{json_text_writer,epg_text_store,large_memory}.cpp
         "$root"/core/models/text_rules.cpp)
run_fuzz_target tv_lists TV_LISTS_SEEDS tv_lists_corpus "$seconds" "$@"
