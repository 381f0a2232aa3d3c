// Panel categories on a large panel: a 300,000-object get_live_streams-like reply (about
// 100 MB) scanned and built in network-sized chunks, a VOD list with ratings and dates,
// the regrouping of a 300,000-entry playlist and the JSON form of the result.
#include <benchmark/benchmark.h>

#include "core/lists/json_array_scanner.h"
#include "core/lists/recategorize.h"
#include "core/lists/xtream_categories_builder.h"
#include "core/models/channel_builder.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int streamCount = 300000;
constexpr int categoryCount = 400;
constexpr qsizetype chunkSize = 64 * 1024;

QJsonArray categoryList()
{
    QJsonArray list;
    for (int i = 1; i <= categoryCount; ++i)
        list.append(QJsonObject{{"category_id", QString::number(i)},
                                {"category_name", QStringLiteral("País %1 | Categoría").arg(i)},
                                {"parent_id", 0}});
    return list;
}

// Objects shaped like a real panel's reply: ids and flags as texts, numbers as numbers,
// escaped slashes in URLs, a few non-ASCII names.
const QByteArray& liveReply()
{
    static const QByteArray reply = [] {
        QByteArray out;
        out.reserve(qsizetype(streamCount) * 340);
        out.append('[');
        for (int i = 1; i <= streamCount; ++i) {
            if (i > 1) out.append(',');
            const int category = 1 + i % categoryCount;
            out.append(
                QStringLiteral("{\"num\":%1,\"name\":\"ES| Canal %1 %2 HD\",\"stream_type\":\"live\","
                               "\"stream_id\":%3,\"stream_icon\":\"http:\\/\\/logos.example.com\\/images\\/"
                               "%4.png\",\"epg_channel_id\":\"canal%1.es\",\"added\":\"%5\","
                               "\"is_adult\":\"0\",\"category_id\":\"%6\",\"category_ids\":[%6],"
                               "\"custom_sid\":\"\",\"tv_archive\":%7,\"direct_source\":\"\","
                               "\"tv_archive_duration\":%8,\"thumbnail\":\"\"}")
                    .arg(i)
                    .arg(i % 7 == 0 ? QStringLiteral("Müsica \\\"Ñ\\\"") : QStringLiteral("Deportes"))
                    .arg(100000 + i)
                    .arg(QString::number(qHash(i), 16).rightJustified(16, u'0'))
                    .arg(1589463522 + i)
                    .arg(category)
                    .arg(i % 3 == 0 ? 1 : 0)
                    .arg(i % 3 == 0 ? 7 : 0)
                    .toUtf8());
        }
        out.append(']');
        return out;
    }();
    return reply;
}

const QByteArray& vodReply()
{
    static const QByteArray reply = [] {
        QByteArray out;
        out.append('[');
        for (int i = 1; i <= streamCount; ++i) {
            if (i > 1) out.append(',');
            out.append(QStringLiteral(
                           "{\"num\":%1,\"name\":\"Película %1 (2021)\",\"stream_type\":\"movie\","
                           "\"stream_id\":\"%2\",\"stream_icon\":\"https:\\/\\/image.example.org\\/t\\/p\\/"
                           "w600\\/%1.jpg\",\"rating\":\"%3\",\"rating_5based\":%4,\"added\":\"%5\","
                           "\"is_adult\":\"0\",\"category_id\":\"%6\",\"category_ids\":[%6],"
                           "\"container_extension\":\"mkv\",\"custom_sid\":null,\"direct_source\":\"\"}")
                           .arg(i)
                           .arg(200000 + i)
                           .arg(i % 10 == 0 ? QStringLiteral("") : QString::number((i % 90) / 10.0))
                           .arg((i % 90) / 20.0)
                           .arg(1600000000 + i)
                           .arg(1 + i % categoryCount)
                           .toUtf8());
        }
        out.append(']');
        return out;
    }();
    return reply;
}

template <typename Add> qint64 scanInChunks(const QByteArray& reply, Add add)
{
    JsonArrayScanner scanner(add);
    for (qsizetype at = 0; at < reply.size(); at += chunkSize)
        scanner.add(QByteArrayView(reply).sliced(at, std::min(chunkSize, reply.size() - at)));
    return scanner.objectCount();
}

void BM_ScanLiveReply(benchmark::State& state)
{
    const QByteArray& reply = liveReply();
    for (auto _ : state) {
        qint64 fields = 0;
        const qint64 objects =
            scanInChunks(reply, [&](const JsonObjectView& o) { fields += qint64(o.members().size()); });
        benchmark::DoNotOptimize(fields);
        if (objects != streamCount) state.SkipWithError("object count");
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["MB"] = double(reply.size()) / 1e6;
}
BENCHMARK(BM_ScanLiveReply)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ScanAndBuildLiveStreams(benchmark::State& state)
{
    const QByteArray& reply = liveReply();
    const QJsonArray categories = categoryList();
    for (auto _ : state) {
        XtreamCategoriesBuilder builder(categories, QJsonValue(), QJsonValue());
        scanInChunks(reply, [&](const JsonObjectView& o) { builder.addLiveStream(o); });
        const XtreamCategories built = builder.build();
        if (built.liveByStream().size() != streamCount) state.SkipWithError("mapped count");
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["MB"] = double(reply.size()) / 1e6;
}
BENCHMARK(BM_ScanAndBuildLiveStreams)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ScanAndBuildVodStreams(benchmark::State& state)
{
    const QByteArray& reply = vodReply();
    const QJsonArray categories = categoryList();
    for (auto _ : state) {
        XtreamCategoriesBuilder builder(QJsonValue(), categories, QJsonValue());
        scanInChunks(reply, [&](const JsonObjectView& o) { builder.addVodStream(o); });
        const XtreamCategories built = builder.build();
        if (built.movieByStream().size() != streamCount) state.SkipWithError("mapped count");
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["MB"] = double(reply.size()) / 1e6;
}
BENCHMARK(BM_ScanAndBuildVodStreams)->Unit(benchmark::kMillisecond)->MinTime(3);

// A typical panel playlist: live channels, movies and series episodes with the panel's
// stream URLs and groups that differ from the panel categories.
XtreamCategories panelCategories()
{
    QStringList order;
    for (int i = 1; i <= categoryCount; ++i)
        order.append(QStringLiteral("Cat %1").arg(i));
    StreamCategoryMap live, movies;
    QHash<QString, QString> series;
    for (int i = 0; i < 200000; ++i)
        live.insert(qint64(i), order[i % categoryCount]);
    for (int i = 0; i < 80000; ++i)
        movies.insert(qint64(i), order[i % categoryCount]);
    for (int i = 0; i < 2000; ++i)
        series.insert(QStringLiteral("serie %1").arg(i), order[i % categoryCount]);
    return XtreamCategories(order, order, order, live, movies, series, {}, {}, {}, {});
}

QList<ChannelPtr> panelEntries()
{
    QList<ChannelPtr> entries;
    entries.reserve(streamCount);
    const QString group = QStringLiteral("Grupo");
    ChannelBuilder builder;
    for (int i = 0; i < streamCount; ++i) {
        ChannelFields c;
        if (i < 200000) {
            c.name = QStringLiteral("Canal %1").arg(i);
            c.url = QStringLiteral("http://panel.example:8080/live/user/pass/%1.ts").arg(i);
        } else if (i < 280000) {
            c.name = QStringLiteral("Película %1").arg(i);
            c.url = QStringLiteral("http://panel.example:8080/movie/user/pass/%1.mkv").arg(i - 200000);
        } else {
            const int n = i - 280000;
            c.name = QStringLiteral("Serie %1 S%2E%3").arg(n / 10).arg(1 + n % 3).arg(n % 10);
            c.url = QStringLiteral("http://panel.example:8080/series/user/pass/%1.mkv").arg(n);
        }
        c.group = group;
        entries.append(builder.build(c));
    }
    return entries;
}

void BM_Recategorize300k(benchmark::State& state)
{
    const auto playlist = std::make_shared<const Playlist>(panelEntries());
    const XtreamCategories categories = panelCategories();
    for (auto _ : state) {
        const PlaylistPtr result = recategorized(playlist, categories);
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * streamCount);
}
BENCHMARK(BM_Recategorize300k)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_CategoriesJsonRoundTrip(benchmark::State& state)
{
    const XtreamCategories categories = panelCategories();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray json = categories.toJson();
        const std::optional<XtreamCategories> back = XtreamCategories::fromJsonText(json);
        if (!back || back->liveByStream().size() != categories.liveByStream().size())
            state.SkipWithError("round trip");
        bytes = json.size();
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_CategoriesJsonRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
