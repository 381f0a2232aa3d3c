#pragma once

#include "core/lists/json_array_scanner.h"
#include "core/lists/xtream_categories.h"

#include <QJsonValue>

#include <string>
#include <string_view>
#include <unordered_map>

// Builds XtreamCategories from a panel's category lists and its streamed stream lists. Panels
// send numbers as texts, texts as numbers, nulls and odd types: every field is read leniently
// and unusable objects are skipped. Live streams and movies keep the last object of an id,
// series the first object of a title.
class XtreamCategoriesBuilder {
public:
    // Each list is the decoded reply of the panel's category request (an array of
    // {"category_id", "category_name"} objects); anything else, such as an undefined value for a
    // request that failed, leaves that kind without categories.
    XtreamCategoriesBuilder(const QJsonValue& liveCategories, const QJsonValue& movieCategories,
                            const QJsonValue& seriesCategories);

    void addLiveStream(const JsonObjectView& object);
    void addVodStream(const JsonObjectView& object);
    void addSeries(const JsonObjectView& object);

    // The categories so far; the builder is spent afterwards.
    XtreamCategories build();

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct CategoryList {
        // Category id (its text) -> position of its trimmed name in `order`.
        std::unordered_map<std::string, quint32, TextHash, std::equal_to<>> names;
        QStringList order;

        std::optional<quint32> indexOf(const JsonMember* categoryId) const;
    };
    static CategoryList categoryList(const QJsonValue& list);

    CategoryList m_live;
    CategoryList m_movie;
    CategoryList m_series;
    StreamCategoryMap m_liveByStream;
    StreamCategoryMap m_movieByStream;
    QHash<QString, QString> m_seriesByKey;
    StreamIdMap<double> m_movieRatings;
    QHash<QString, double> m_seriesRatings;
    StreamIdMap<qint64> m_movieAdded;
    QHash<QString, qint64> m_seriesAdded;
};
