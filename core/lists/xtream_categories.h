#pragma once

#include "core/lists/stream_category_map.h"
#include "core/models/channel.h"
#include "core/models/content_kind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

namespace simdjson::dom {
class element;
}

// What the program keeps of an Xtream panel's own categories: the category names of each kind
// in the panel's order, the category of every live stream and movie (by stream id) and of every
// series (by its seriesInfoKeys), and movie and series ratings (0 to 10) and added times
// (seconds since the epoch). Immutable: copies are cheap and share one set of data.
class XtreamCategories {
public:
    // Series lookups of one regrouping run, by series title (nothing: no category).
    using CategoryMemo = QHash<QString, std::optional<QString>>;

    XtreamCategories() = default;
    XtreamCategories(QStringList liveOrder, QStringList movieOrder, QStringList seriesOrder,
                     StreamCategoryMap liveByStream, StreamCategoryMap movieByStream,
                     QHash<QString, QString> seriesByKey, StreamIdMap<double> movieRatings,
                     QHash<QString, double> seriesRatings, StreamIdMap<qint64> movieAdded,
                     QHash<QString, qint64> seriesAdded);

    const QStringList& liveOrder() const { return d->liveOrder; }
    const QStringList& movieOrder() const { return d->movieOrder; }
    const QStringList& seriesOrder() const { return d->seriesOrder; }
    const StreamCategoryMap& liveByStream() const { return d->liveByStream; }
    const StreamCategoryMap& movieByStream() const { return d->movieByStream; }
    const QHash<QString, QString>& seriesByKey() const { return d->seriesByKey; }
    const StreamIdMap<double>& movieRatings() const { return d->movieRatings; }
    const QHash<QString, double>& seriesRatings() const { return d->seriesRatings; }
    const StreamIdMap<qint64>& movieAdded() const { return d->movieAdded; }
    const QHash<QString, qint64>& seriesAdded() const { return d->seriesAdded; }

    // Live, then movie, then series names (a name may occur more than once).
    QStringList order() const;
    // No stream and no series has a category (orders, ratings and dates do not count).
    bool isEmpty() const;

    // The JSON text: {"lo":[..],"vo":[..],"so":[..],"l":{..},"v":{..},"s":{..},"vr":{..},
    // "sr":{..},"va":{..},"sa":{..}}.
    QByteArray toJson() const;
    void appendJson(QByteArray& out) const;
    // Lenient: a value that is not an object gives empty categories, members of the wrong
    // type are dropped.
    static XtreamCategories fromJson(const simdjson::dom::element& value);
    // Nothing when the text is not JSON at all.
    static std::optional<XtreamCategories> fromJsonText(QByteArrayView text);

    // Rating and added time of a movie entry (nothing for other entries).
    std::optional<double> ratingOf(const Channel& entry) const;
    std::optional<qint64> addedOf(const Channel& entry) const;
    std::optional<double> ratingOfSeries(QStringView title) const;
    std::optional<qint64> addedOfSeries(QStringView title) const;

    // The stream id of a panel stream URL: its file name up to the first ".".
    static std::optional<QString> idOf(QStringView url);
    // The panel category of an entry of this kind; series are found by title through `memo`.
    std::optional<QString> categoryFor(QStringView name, ContentKind kind, const std::optional<QString>& id,
                                       CategoryMemo& memo) const;
    // The panel category that replaces `group` for this entry, or nothing when the entry
    // keeps its group (no category known, or the same one).
    std::optional<QString> regroupedCategory(const std::optional<QString>& group, QStringView name,
                                             QStringView url, CategoryMemo& memo) const;

private:
    struct Data {
        QStringList liveOrder;
        QStringList movieOrder;
        QStringList seriesOrder;
        StreamCategoryMap liveByStream;
        StreamCategoryMap movieByStream;
        QHash<QString, QString> seriesByKey;
        StreamIdMap<double> movieRatings;
        QHash<QString, double> seriesRatings;
        StreamIdMap<qint64> movieAdded;
        QHash<QString, qint64> seriesAdded;
    };
    static const std::shared_ptr<const Data>& emptyData();

    // Shared by every copy; never null.
    std::shared_ptr<const Data> d = emptyData();
};

using XtreamCategoriesPtr = std::shared_ptr<const XtreamCategories>;
