// Fuzz target for a panel's movie and series details and the details cache's records
// (libFuzzer): scripts/fuzz.sh media_info. The first input byte picks what the rest is:
//   0: a "get_vod_info" reply; 1: a "get_series_info" reply; 2: a "get_series" reply;
//   3: one cache record, which is written and read back to the same record.
// Every set of details read is also made a likeness profile and scored against itself and a
// fixed one. Checked besides: no crash or sanitizer report.
#include "core/library/media_info.h"
#include "core/library/media_info_json.h"
#include "core/library/panel_media_readers.h"
#include "core/library/similar_titles.h"
#include "fuzz/fuzz_seeds.h"

#include <simdjson.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Takes loose fields instead of a MediaInfo so that a series detail, which supplies only its cast
// here, can be scored too.
void scoreLikeness(const std::optional<QString>& cast, const QString& director, const QStringList& genres,
                   std::optional<int> year)
{
    // Built once and kept for later inputs, so each run is scored against the same profile.
    static const SimilarityProfile fixed = SimilarityProfile::of(
        QStringLiteral("Ana, Luis"), {QStringLiteral("Cine")}, QStringLiteral("Pedro"), {QStringLiteral("Drama")}, 2000);
    const SimilarityProfile profile = SimilarityProfile::of(cast, {}, director, genres, year);
    if (profile.cast.size() > similarNamesKept || profile.genres.size() > similarNamesKept) std::abort();
    const int score = similarityScore(profile, fixed);
    // The score may not depend on which profile comes first. A change to the scorer that lets it
    // pass 23 has to be matched here.
    if (score < 0 || score > 23 || score != similarityScore(fixed, profile)) std::abort();
    if (similarityScore(profile, profile) < 0) std::abort();
}

void scoreLikeness(const MediaInfo& info)
{
    scoreLikeness(info.cast, info.director, info.genres, info.year);
}

// On-demand parsing reads values lazily out of the padded copy, so padded and parser must outlive
// document and object. An empty result means the text was refused.
std::optional<MediaInfo> readRecord(const std::string& json)
{
    const simdjson::padded_string padded(json);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object object;
    MediaInfo info;
    // The order matters: each step needs the one before it to have succeeded. The last test
    // catches text after the record, which a lazy parser would otherwise pass over: the location
    // is out of bounds only once everything is consumed, so {} {} is refused.
    if (parser.iterate(padded).get(document) || document.get_object().get(object) ||
        mediaInfoFromJson(object, 1, info) || document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    switch (data[0] % 4) {
    case 0:
    case 1: {
        // The elements point into the parser's memory, so it has to live until the reply has been
        // read.
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(rest, length).get(root)) return 0;
        if (data[0] % 4 == 0) {
            if (const std::optional<MediaInfo> info = parseVodInfo(root)) scoreLikeness(*info);
        } else {
            const SeriesDetail detail = parseSeriesDetail(root);
            scoreLikeness(detail.cast, QString(), {}, std::nullopt);
        }
        break;
    }
    case 2:
        // This reader gets the raw bytes and does its own parsing. Its result is dropped, so only
        // a crash or a sanitizer report can fail this case.
        parseSeriesList(QByteArray(rest, qsizetype(length)));
        break;
    default: {
        const std::optional<MediaInfo> info = readRecord(std::string(rest, length));
        if (!info) return 0;
        scoreLikeness(*info);
        const std::optional<MediaInfo> again = readRecord(info->toJson().toStdString());
        // The records are compared as values, not as text, so the input's spacing and key order do
        // not matter. Once a record has been read, failing to read its written form is an error
        // too.
        if (!again || !(*again == *info)) std::abort();
    }
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The tests' replies and records.
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {QByteArray("\0", 1) +
             R"({"info":{"plot":"Un robo.","genre":"Drama, Crimen","rating":"8.1","releasedate":"1995-12-15",)"
             R"("cast":"Al Pacino, Robert De Niro","director":"Michael Mann","duration_secs":"10200",)"
             R"("country":"US","movie_image":"https://i.test/heat.jpg"},"movie_data":{"stream_id":7}})",
         QByteArray("\1") +
             R"({"info":{"cast":"A, B"},"episodes":{"1":[{"id":"9","episode_num":"4","title":"Uno",)"
             R"("info":{"plot":"P","duration_secs":"1500","movie_image":"http://i.test/e.jpg"}}],)"
             R"("2":[{"id":"10","episode_num":1}]}})",
         QByteArray("\2") +
             R"j([{"name":"Los Serrano (2003)","series_id":"77","plot":"Familia.","genre":"Comedia / Drama",)j"
             R"("rating_5based":"4.5","cast":"Antonio Resines","director":"D","cover":"https://i.test/s.jpg"},)"
             R"({"name":"Otra","series_id":78}])",
         QByteArray("\3") +
             R"({"p":"Line\n\"quoted\" \u00e9 \\ \ufeffmark \u0001","g":["Drama","Crime"],"r":8.0,"y":2001,)"
             R"("c":"A, B","d":"D","t":5400,"n":"ES","i":"https://i.test/p.jpg","sid":"77"})"});
    return 0;
}
