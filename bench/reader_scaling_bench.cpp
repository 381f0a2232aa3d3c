// The stored and received texts' readers at three sizes each, ten times apart: a reader whose
// input can be large must cost at most about as many times more as its input is larger (×10
// within ×15, ×100 within ×150). Each case names its reader and its unit; compare a case's
// three times by hand or with --benchmark_format=json.
//   build/bench/bench_reader_scaling --benchmark_counters_tabular=true
// Inputs: organizer edits with n renames; a cast text of n names made a likeness profile and
// scored; a details record whose plot has n words; a series list of n series; favourites,
// progress and viewing-log books of n items; n download records; reminders of n programmes; a
// converter description with n tag lines; a sealed change set of n operations.
#include "core/downloads/download_record.h"
#include "core/downloads/media_probe.h"
#include "core/epg/reminder_book.h"
#include "core/library/favorite_book.h"
#include "core/library/media_info.h"
#include "core/library/media_info_json.h"
#include "core/library/panel_media_readers.h"
#include "core/library/similar_titles.h"
#include "core/library/viewing_log.h"
#include "core/library/watch_progress.h"
#include "core/organize/channel_edits.h"
#include "core/tv_lists/tv_lists_crypto.h"
#include "core/tv_lists/tv_lists_keys.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

namespace {

// Returns a JSON string with its quotes, so callers paste it straight after a colon. The minute is
// 10 + i % 50, which stays two digits from 10 to 59: item 49 gets 20:59 and item 50 is back at
// 20:10, so times repeat in lists longer than 50.
QByteArray scalingTime(int i)
{
    return "\"2026-03-01T20:" + QByteArray::number(10 + i % 50) + ":00.000Z\"";
}

// Builds a JSON array, or an object when given braces. Items go in as they are, without escaping,
// so each callback must return finished JSON, and for an object a whole "key":value pair. The
// comma is put before every item but the first, which leaves none trailing; n = 0 gives just the
// two brackets.
QByteArray scalingJoined(int n, const std::function<QByteArray(int)>& item, char open = '[', char close = ']')
{
    QByteArray out(1, open);
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        out += item(i);
    }
    out += close;
    return out;
}

// Registers base, ten times base and a hundred times base: 200 gives 200, 2000 and 20000. Apply
// passes only the benchmark, so each registration wraps this in a lambda that supplies its own
// base.
void scalingSizes(benchmark::internal::Benchmark* b, int base)
{
    b->Arg(base)->Arg(base * 10)->Arg(base * 100)->Unit(benchmark::kMicrosecond);
}

// The text is built before the timed loop, so only decoding is measured.
void BM_ChannelEdits(benchmark::State& state)
{
    const QString text = QString::fromUtf8(
        "{\"v\":1,\"rename\":" + scalingJoined(int(state.range(0)), [](int i) {
            return "\"key " + QByteArray::number(i) + "\":\"Canal \\u00e9 " + QByteArray::number(i) + "\"";
        }, '{', '}') + "}");
    for (auto _ : state) benchmark::DoNotOptimize(ChannelEdits::decode(text));
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_ChannelEdits)->Apply([](auto* b) { scalingSizes(b, 200); });

// Profile building and scoring are timed together. The other profile stays at two names, both
// present even in the smallest cast of 400, so only one side of the comparison grows.
void BM_SimilarCast(benchmark::State& state)
{
    QStringList names;
    for (int i = 0; i < state.range(0); ++i) names.append(QStringLiteral("Actor Name %1").arg(i));
    const QString cast = names.join(QStringLiteral(", "));
    const SimilarityProfile other =
        SimilarityProfile::of(QStringLiteral("Actor Name 3, Actor Name 9"), {}, QString(), {}, std::nullopt);
    for (auto _ : state) {
        const SimilarityProfile profile = SimilarityProfile::of(cast, {}, QString(), {}, std::nullopt);
        benchmark::DoNotOptimize(similarityScore(profile, other));
    }
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_SimilarCast)->Apply([](auto* b) { scalingSizes(b, 400); });

// One record whose plot alone grows: 1000 words make 7 + 999 × 8 = 7999 bytes. The padded copy is
// made once, outside the loop, because simdjson reads a little past the end of its input.
void BM_DetailsRecord(benchmark::State& state)
{
    QByteArray plot;
    for (int i = 0; i < state.range(0); ++i) plot += i ? " palabra" : "palabra";
    const std::string json = R"({"p":")" + plot.toStdString() + R"(","g":["Drama"],"r":8.5,"y":2001,"c":"A, B"})";
    const simdjson::padded_string padded(json);
    for (auto _ : state) {
        simdjson::ondemand::parser parser;
        simdjson::ondemand::document document;
        simdjson::ondemand::object object;
        MediaInfo info;
        // An on-demand document is consumed as it is read, so every iteration has to start again
        // from iterate(). Each call yields an error code, where non-zero means failure, and the ||
        // chain stops at the first one.
        if (parser.iterate(padded).get(document) || document.get_object().get(object) ||
            mediaInfoFromJson(object, 1, info))
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(info);
    }
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_DetailsRecord)->Apply([](auto* b) { scalingSizes(b, 1000); });

void BM_SeriesList(benchmark::State& state)
{
    const QByteArray body = scalingJoined(int(state.range(0)), [](int i) {
        return R"({"name":"Serie )" + QByteArray::number(i) + R"(","series_id":)" + QByteArray::number(i) +
               R"(,"plot":"Una familia.","genre":"Drama","cast":"Ana, Luis","rating":"7.5","releaseDate":"2003-01-01"})";
    });
    for (auto _ : state) benchmark::DoNotOptimize(parseSeriesList(body));
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_SeriesList)->Apply([](auto* b) { scalingSizes(b, 100); });

// Times the DOM parse together with the building of the book. The parser is kept across
// iterations, so its buffers are reused; root points into them and is valid only until the next
// parse, so the book must be read before that.
template <class Book> void scalingBook(benchmark::State& state, const QByteArray& json)
{
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(json.constData(), size_t(json.size())).get(root)) state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(Book::fromJson(root));
    }
    state.counters["items"] = double(state.range(0));
}

// Every key is different, so the number of distinct favourites grows with n.
void BM_FavoriteBook(benchmark::State& state)
{
    scalingBook<FavoriteBook>(state, scalingJoined(int(state.range(0)), [](int i) {
        return "\"movie:" + QByteArray::number(i) + "\"";
    }));
}
BENCHMARK(BM_FavoriteBook)->Apply([](auto* b) { scalingSizes(b, 100); });

// Position and duration are the same in all items; only the key and the time vary. The smallest
// size, 50, has no equal times, while the larger ones have many.
void BM_ProgressBook(benchmark::State& state)
{
    scalingBook<ProgressBook>(state, scalingJoined(int(state.range(0)), [](int i) {
        return R"({"k":"movie:)" + QByteArray::number(i) + R"(","p":61500,"d":7200000,"t":)" + scalingTime(i) + "}";
    }));
}
BENCHMARK(BM_ProgressBook)->Apply([](auto* b) { scalingSizes(b, 50); });

void BM_ViewingLog(benchmark::State& state)
{
    scalingBook<ViewingLog>(state, scalingJoined(int(state.range(0)), [](int i) {
        return R"({"k":"live:)" + QByteArray::number(i) + R"(","t":)" + scalingTime(i) + "}";
    }));
}
BENCHMARK(BM_ViewingLog)->Apply([](auto* b) { scalingSizes(b, 50); });

// Qt's JSON parse is inside the loop and counts towards the time, along with the conversion of
// each record.
void BM_DownloadRecords(benchmark::State& state)
{
    const QByteArray json = scalingJoined(int(state.range(0)), [](int i) {
        const QByteArray n = QByteArray::number(i);
        return R"({"id":"src|movie:)" + n + R"(","sourceId":"src","key":"movie:)" + n + R"(","name":"Film )" + n +
               R"(","url":"http://h/movie/u/p/)" + n + R"(.mkv","directory":"/home/user/Videos","fileName":"Film )" +
               n + R"(.mkv","status":"done","bytesDone":10,"addedAt":"2026-03-04T05:06:07.089"})";
    });
    for (auto _ : state) {
        qsizetype read = 0;
        for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) read += DownloadRecord::fromJson(value) ? 1 : 0;
        // Every record has to be accepted: a single refused one makes the count differ from n and
        // fails the case.
        if (read != state.range(0)) state.SkipWithError("unreadable");
    }
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_DownloadRecords)->Apply([](auto* b) { scalingSizes(b, 20); });

void BM_Reminders(benchmark::State& state)
{
    const QByteArray json = scalingJoined(int(state.range(0)), [](int i) {
        // Starts are 3600000 ms, one hour, apart. The product needs 64 bits: as an int it would
        // overflow from i = 597, which the largest size of 2000 reaches.
        const QByteArray start = QByteArray::number(1749592800000 + qint64(i) * 3600000);
        return R"({"k":"live:)" + QByteArray::number(i) + R"(","n":"La 1","t":"Noticias","s":)" + start +
               R"(,"e":)" + start + "}";
    });
    for (auto _ : state) benchmark::DoNotOptimize(ReminderBook::fromJson(QJsonDocument::fromJson(json).array()));
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_Reminders)->Apply([](auto* b) { scalingSizes(b, 20); });

// The tag lines are decoys: each holds "Duration:" and "Stream #0:0: Video:" inside a tag's value,
// and the real lines come only after all of them. Both %1 marks take the same number, so i = 7
// gives TAG_7 with Duration: 7:00:00.00.
void BM_ConverterDescription(benchmark::State& state)
{
    QString text = QStringLiteral("Input #0, matroska,webm, from 'file:/v/b.mkv':\n  Metadata:\n");
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("    TAG_%1          : Duration: %1:00:00.00 Stream #0:0: Video: h264\n").arg(i);
    text += QStringLiteral("  Duration: 01:02:03.456, start: 0.000000, bitrate: 1234 kb/s\n"
                           "  Stream #0:0: Video: h264 (High), nv12, 1920x1080, 25 fps\n");
    for (auto _ : state) {
        const std::optional<MediaProbe> probe = parseFfmpegProbe(text);
        // 01:02:03.456 is 3600000 + 120000 + 3000 + 456 = 3723456 ms, so a duration taken from a
        // tag line fails the case.
        if (!probe || probe->durationMs != 3723456) state.SkipWithError("wrong duration");
    }
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_ConverterDescription)->Apply([](auto* b) { scalingSizes(b, 20); });

// Key derivation and sealing happen once, before the loop; only opening the sealed text is timed.
void BM_SealedChanges(benchmark::State& state)
{
    const TvListsKeys keys = TvListsKeys::derive(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    const QByteArray json = R"({"t":"changes","cid":"0123abcd","ops":)" + scalingJoined(int(state.range(0)), [](int i) {
        return R"({"op":"rename","id":"A)" + QByteArray::number(i) + R"(","name":"Lista \u00e9"})";
    }) + "}";
    const QString sealed = TvListsCrypto::seal(keys, TvListsEnvelopeType::changes, json);
    for (auto _ : state) benchmark::DoNotOptimize(TvListsCrypto::open(keys, sealed));
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_SealedChanges)->Apply([](auto* b) { scalingSizes(b, 20); });

} // namespace

// Supplies the main that reads the --benchmark_ options; --benchmark_filter=SealedChanges, for
// instance, runs that reader alone.
BENCHMARK_MAIN();
