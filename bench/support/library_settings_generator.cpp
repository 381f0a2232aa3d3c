/*
 * Fills a key-value store with synthetic library data for benchmarks. One function makes numbered
 * keys for a source, and the other writes a list of such sources as three JSON objects, each
 * mapping source id to an array. The JSON is put together by string concatenation, so ids and keys
 * go in unescaped. No random numbers are used: the same arguments give the same stored text.
 */
#include "bench/support/library_settings_generator.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>

namespace {

QString quoted(const QString& text)
{
    // Keys here are plain ASCII.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString benchTime(int minutesAgo)
{
    // The quotes are part of the result, ready to paste into JSON. Hours run from 20 down to 1 and
    // minutes from 59 to 00, so 0 gives 20:59, 61 gives 19:58, and the times repeat after 1200
    // minutes.
    return QStringLiteral("\"2026-03-01T%1:%2:00.000Z\"")
        .arg(20 - minutesAgo / 60 % 20, 2, 10, QLatin1Char('0'))
        .arg(59 - minutesAgo % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

LibraryBenchSource generatedLibrarySource(const QString& id, int progress, int history, int favorites)
{
    LibraryBenchSource source{id, {}, {}, {}};
    // Progress and history number their movies from the same 100000, so the shorter list's keys
    // all occur in the longer one too.
    for (int i = 0; i < progress; ++i)
        source.progressKeys.append(QStringLiteral("movie:%1").arg(100000 + i));
    for (int i = 0; i < history; ++i)
        source.historyKeys.append(QStringLiteral("movie:%1").arg(100000 + i));
    for (int i = 0; i < favorites; ++i)
        source.favoriteKeys.append(QStringLiteral("live:%1").arg(200000 + i));
    return source;
}

void storeLibrarySettings(KeyValueStore& store, const QList<LibraryBenchSource>& sources)
{
    // The three objects stay open here; `put` adds the closing brace to each.
    QString favorites = QStringLiteral("{");
    QString history = QStringLiteral("{");
    QString progress = QStringLiteral("{");
    for (qsizetype s = 0; s < sources.size(); ++s) {
        const LibraryBenchSource& source = sources.at(s);
        const QString separator = s ? QStringLiteral(",") : QString();
        favorites += separator + quoted(source.id) + QStringLiteral(":[");
        for (qsizetype i = 0; i < source.favoriteKeys.size(); ++i)
            favorites += (i ? QStringLiteral(",") : QString()) + quoted(source.favoriteKeys.at(i));
        favorites += QLatin1Char(']');
        history += separator + quoted(source.id) + QStringLiteral(":[");
        for (qsizetype i = 0; i < source.historyKeys.size(); ++i)
            history += (i ? QStringLiteral(",") : QString()) + QStringLiteral("{\"k\":") +
                       quoted(source.historyKeys.at(i)) + QStringLiteral(",\"t\":") + benchTime(int(i)) +
                       QLatin1Char('}');
        history += QLatin1Char(']');
        progress += separator + quoted(source.id) + QStringLiteral(":[");
        const qsizetype count = source.progressKeys.size();
        for (qsizetype i = 0; i < count; ++i) {
            // With 25 keys, count / 10 is 2, so indexes 23 and 24 are completed; fewer than 10
            // keys give none. Completed entries have position equal to duration, while the others
            // stay below 6000000 and so short of the end.
            const bool completed = i >= count - count / 10;
            progress += (i ? QStringLiteral(",") : QString()) + QStringLiteral("{\"k\":") +
                        quoted(source.progressKeys.at(i)) +
                        QStringLiteral(",\"p\":%1,\"d\":6120000,\"t\":")
                            .arg(completed ? 6120000 : (i * 7919) % 6000000) +
                        benchTime(int(i % 1200)) +
                        (completed ? QStringLiteral(",\"c\":true}") : QStringLiteral("}"));
        }
        progress += QLatin1Char(']');
    }
    // Blocks until the store's task is done, so the three values are written one after another
    // before the function returns.
    const auto put = [&store](const char* key, QString value) {
        QCoro::waitFor(store.setString(QString::fromLatin1(key), value + QLatin1Char('}')));
    };
    put("library_favorites", favorites);
    put("library_history", history);
    put("library_progress", progress);
}
