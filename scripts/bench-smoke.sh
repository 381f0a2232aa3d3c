#!/usr/bin/env bash
# Builds the benchmarks (default preset, into build/) and runs each program once, briefly: one
# filter and a short minimum time per program, under a time limit. Fails when a program does not
# build, exits with an error, reports a benchmark error, matches no benchmark or runs past its
# limit. It checks that every benchmark still measures; the figures it prints mean little.
#
#   scripts/bench-smoke.sh [-j jobs] [--no-build] [program ...]
#
# With program names (e.g. bench_epg_cache), only those run. The limits are generous for a busy
# machine; BENCH_SMOKE_SCALE multiplies them (e.g. 3 on a very loaded one).
set -uo pipefail

cd "$(dirname "$0")/.."
jobs=3
build=1
only=()
while [ $# -gt 0 ]; do
    case "$1" in
        -j) jobs="$2"; shift 2 ;;
        -j*) jobs="${1#-j}"; shift ;;
        --no-build) build=0; shift ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        *) only+=("$1"); shift ;;
    esac
done
scale="${BENCH_SMOKE_SCALE:-1}"

# program | benchmark filter (regular expression) | time limit in seconds.
# A program missing here runs with the filter "." (all of it) and the default limit.
read -r -d '' table <<'EOF'
bench_byte_key_map            | BM_ByteKeyMapOrdinaryIds                | 120
bench_catalog                 | catalogFromChannels/0                   | 180
bench_channel_classifier      | classifyLiveList                        | 180
bench_channel_index           | searchIndexed/0|searchIndexedCategory   | 240
bench_channel_panel           | typedQuery/0|emptyQuery                 | 300
bench_channel_schedules       | BM_ParseOnly                            | 180
bench_channel_text            | foldNames                               | 180
bench_download_manager        | BM_Restore                              | 120
bench_epg_cache               | writeSnapshotFile|readSnapshotFile      | 300
bench_epg_guide               | betweenOneGridScreen                    | 240
bench_epg_guide_builder       | BM_SchedulesEachOnItsOwnAddress         | 240
bench_epg_loader              | .                                       | 300
bench_guide_inputs            | BM_GuideInputsLite                      | 240
bench_home_views              | LibraryRules/0                          | 300
bench_http_download           | .                                       | 240
bench_key_value_store         | BM_StoreEncode                          | 120
bench_l10n                    | plainText                               | 120
bench_library_controller      | RecordProgress                          | 120
bench_live_organizer          | categoriesOfDimension/0                 | 300
bench_m3u_parser              | BM_M3uParseIntoSink                     | 240
bench_media_info              | BM_SeriesCacheRead                      | 180
bench_mpv_engine              | BM_MpvOpenToFirstFrame                  | 240
bench_mp4_conversion          | BM_Remux                                | 300
bench_mpv_video               | BM_SoftwareFrame                        | 240
bench_organize_job            | organizeJobFromFile                     | 300
bench_organizer_profile_cache | readProfileCache                        | 180
bench_parental_pin            | BM_PinVerify                            | 120
bench_player_controller       | BM_StallWatchTick                       | 120
bench_playlist_binary         | ^readVersion4$                          | 240
bench_playlist_loader         | .                                       | 300
bench_startup                 | StartupToBrowsableHome/classic:0/organized:1|BrowsableOnScreen/classic:0 | 300
bench_url_redaction           | BM_RedactUrls/0                         | 120
bench_xmltv_reader            | compileFilter                           | 240
bench_xtream_categories       | BM_CategoriesJsonRoundTrip              | 240
bench_xtream_categories_loader | BM_CacheRead                           | 240
EOF
default_limit=300

# Programs that are not Google Benchmark programs: run as they are, on a private X server.
plain_programs=" bench_epg_grid "

source_names=()
for file in bench/*_bench.cpp; do
    name="$(basename "$file" .cpp)"
    source_names+=("bench_${name%_bench}")
done
if [ ${#only[@]} -gt 0 ]; then
    programs=("${only[@]}")
else
    programs=("${source_names[@]}")
fi

if [ "$build" = 1 ]; then
    [ -f build/CMakeCache.txt ] || cmake --preset default >/dev/null || exit 1
    # One program at a time: the benchmarks are big links.
    for program in "${programs[@]}"; do
        if ! cmake --build build --target "$program" -j "$jobs" >/tmp/bench-smoke-build.$$ 2>&1; then
            tail -40 /tmp/bench-smoke-build.$$
            rm -f /tmp/bench-smoke-build.$$
            echo "FAILED to build $program"
            exit 1
        fi
    done
    rm -f /tmp/bench-smoke-build.$$
fi

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
failures=()
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for program in "${programs[@]}"; do
    binary="build/bench/$program"
    if [ ! -x "$binary" ]; then
        failures+=("$program: not built")
        continue
    fi
    row="$(printf '%s\n' "$table" | awk -F'|' -v p="$program" '{ n = $1; gsub(/ /, "", n) } n == p')"
    filter="."
    limit="$default_limit"
    if [ -n "$row" ]; then
        # The filter is every field between the first and the last (it may hold "|" itself).
        filter="$(printf '%s' "$row" | sed -E 's/^[^|]*\|//; s/\|[^|]*$//; s/^ +//; s/ +$//')"
        limit="$(printf '%s' "$row" | sed -E 's/.*\| *([0-9]+) *$/\1/')"
    fi
    limit=$(awk -v l="$limit" -v s="$scale" 'BEGIN { printf "%d", l * s }')
    started=$(date +%s)
    if [[ "$plain_programs" == *" $program "* ]]; then
        echo "== $program (whole program, limit ${limit}s)"
        timeout -k 10 "$limit" xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$binary" \
            >"$out/$program.txt" 2>&1
        status=$?
        cat "$out/$program.txt" | tail -20
    else
        echo "== $program --benchmark_filter='$filter' (limit ${limit}s)"
        timeout -k 10 "$limit" "$binary" --benchmark_filter="$filter" --benchmark_min_time=0.01 \
            --benchmark_out="$out/$program.json" --benchmark_out_format=json >"$out/$program.txt" 2>&1
        status=$?
        tail -20 "$out/$program.txt"
    fi
    took=$(( $(date +%s) - started ))
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        failures+=("$program: ran past its limit of ${limit}s")
    elif [ "$status" != 0 ]; then
        failures+=("$program: exited with status $status")
    elif [[ "$plain_programs" != *" $program "* ]]; then
        if grep -q '"error_occurred": true' "$out/$program.json" 2>/dev/null ||
            grep -q 'ERROR OCCURRED' "$out/$program.txt"; then
            failures+=("$program: a benchmark reported an error")
        elif ! grep -q '"run_name"' "$out/$program.json" 2>/dev/null; then
            failures+=("$program: no benchmark matched '$filter'")
        fi
    fi
    echo "   ${took}s"
done

if [ ${#failures[@]} -gt 0 ]; then
    echo
    echo "Benchmark smoke run FAILED:"
    printf '  %s\n' "${failures[@]}"
    exit 1
fi
echo
echo "Every benchmark ran (${#programs[@]} programs)."
