# Shared by the scripts/fuzz-*.sh scripts (sourced, not run). The caller sets `root` and the
# arrays `flags`, `libs` and `sources`, then calls:
#   run_fuzz_target <name> <seeds define> <corpus folder> <seconds> [extra libFuzzer options...]
# which builds scripts/fuzz/<name>_fuzz.cpp twice (the fuzzer, and with the define a program that
# writes the seed corpus), writes the seeds and fuzzes for the given seconds.

if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: apt-get install clang" >&2
  exit 1
fi

run_fuzz_target() {
  local name="$1" seeds="$2" corpus="$3" seconds="$4"
  shift 4
  local out="$root/build/fuzz"
  mkdir -p "$out/$corpus"
  echo "building the fuzz target..."
  # (the function check of clang 14 cannot compile coroutines)
  clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined \
    "$root/scripts/fuzz/${name}_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/${name}_fuzz"
  clang++ "${flags[@]}" -D"$seeds" -fsanitize=fuzzer-no-link \
    "$root/scripts/fuzz/${name}_fuzz.cpp" "${sources[@]}" "${libs[@]}" -o "$out/${name}_seeds"
  "$out/${name}_seeds" "$out/$corpus"

  ASAN_OPTIONS=detect_leaks=1 "$out/${name}_fuzz" "$out/$corpus" -max_total_time="$seconds" \
    -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 "$@"
}
