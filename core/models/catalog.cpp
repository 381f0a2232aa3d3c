/*
 * Splits a flat list of entries into live channels, movies and series, and gives each of the three
 * its categories. Episodes of one show may lie anywhere in the list, so they are gathered in
 * builders found by normalized title, and the Series are built only after the whole pass. Grouping
 * comes last, since a series takes its groups from all its episodes. Categories are formed in
 * order of first appearance, with entries lacking a group at the end, before orderCategories
 * receives them with the caller's order.
 */
#include "core/models/catalog.h"

#include "core/models/content_kind.h"
#include "core/models/episode_title.h"
#include "core/models/library_keys.h"
#include "core/models/text_rules.h"

#include <QHash>

#include <algorithm>

namespace {

// Index of the category of a group name, created on first sight. Entries of one group mostly
// come in a row and share the group's text buffer, so the last group is checked by pointer
// before hashing.
class GroupIndex {
public:
    // Gives an index, not a reference, because a later append may move the categories. The stored
    // indices are positions in `categories`, so one GroupIndex must serve one list that starts
    // empty and grows only here.
    template <typename T> qsizetype indexOf(const QString& group, QList<Category<T>>& categories)
    {
        // Equal text in another buffer merely misses this shortcut and is found by its hash.
        if (m_lastData != nullptr && group.constData() == m_lastData && group.size() == m_lastSize)
            return m_lastIndex;
        auto it = m_indices.constFind(group);
        if (it == m_indices.cend()) {
            it = m_indices.insert(group, categories.size());
            categories.append(Category<T>{group, {}});
        }
        m_lastData = group.constData();
        m_lastSize = group.size();
        m_lastIndex = *it;
        return m_lastIndex;
    }

private:
    QHash<QString, qsizetype> m_indices;
    const QChar* m_lastData = nullptr;
    qsizetype m_lastSize = 0;
    qsizetype m_lastIndex = 0;
};

QList<ChannelCategory> byGroup(const QList<ChannelPtr>& entries)
{
    QList<ChannelCategory> categories;
    QList<ChannelPtr> uncategorized;
    GroupIndex index;
    for (const ChannelPtr& entry : entries) {
        if (entry->group())
            categories[index.indexOf(*entry->group(), categories)].items.append(entry);
        else
            uncategorized.append(entry);
    }
    if (!uncategorized.isEmpty()) categories.append(ChannelCategory{std::nullopt, std::move(uncategorized)});
    return categories;
}

QList<SeriesCategory> seriesByGroup(const QList<SeriesPtr>& series)
{
    QList<SeriesCategory> categories;
    QList<SeriesPtr> uncategorized;
    GroupIndex index;
    for (const SeriesPtr& s : series) {
        if (s->groups.isEmpty()) uncategorized.append(s);
        // A series whose episodes carry two groups is listed in both categories;
        // SeriesBuilder::add keeps the groups distinct, so it appears once in each.
        for (const QString& group : s->groups)
            categories[index.indexOf(group, categories)].items.append(s);
    }
    if (!uncategorized.isEmpty()) categories.append(SeriesCategory{std::nullopt, std::move(uncategorized)});
    return categories;
}

// Collects the episodes of one show during the pass; build() moves the members out, so it may be
// called only once.
struct SeriesBuilder {
    QString title;
    QList<Episode> episodes;
    QStringList groups;
    std::optional<QString> logo;

    void add(const ChannelPtr& entry, std::optional<qint64> season, std::optional<qint64> episode)
    {
        episodes.append(Episode{entry, season, episode});
        if (entry->group() && !groups.contains(*entry->group())) groups.append(*entry->group());
        // The first entry that has a logo decides it for the whole series.
        if (!logo) logo = entry->logo();
    }

    SeriesPtr build()
    {
        // Missing numbers count as 0 and so come first: S1E2, an unnumbered entry and S1E1 become
        // unnumbered, S1E1, S1E2. The stable sort leaves entries with equal numbers in playlist
        // order.
        std::stable_sort(episodes.begin(), episodes.end(), [](const Episode& a, const Episode& b) {
            const qint64 sa = a.season.value_or(0);
            const qint64 sb = b.season.value_or(0);
            if (sa != sb) return sa < sb;
            return a.episode.value_or(0) < b.episode.value_or(0);
        });
        return std::make_shared<const Series>(
            Series{std::move(title), std::move(episodes), std::move(groups), std::move(logo)});
    }
};

} // namespace

Catalog Catalog::fromChannels(const QList<ChannelPtr>& channels, const QStringList& categoryOrder)
{
    Catalog catalog;
    std::vector<SeriesBuilder> builders;
    QHash<QString, qsizetype> builderByKey;
    // Episodes of one show mostly come in a row: an unchanged title needs no new key.
    QString lastTitle;
    qsizetype lastBuilder = -1;

    const qsizetype count = channels.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The pass is bound by memory: fetch the entries a little ahead.
        if (i + 16 < count) __builtin_prefetch(channels[i + 16].get());
        const ChannelPtr& entry = channels[i];
        switch (entry->kind()) {
        case ContentKind::live:
            catalog.live.append(entry);
            break;
        case ContentKind::movie:
            catalog.movies.append(entry);
            break;
        case ContentKind::series: {
            const auto parsed = parseEpisodeTitle(entry->nameView());
            // A name that does not parse as an episode still becomes one, without numbers, under
            // its whole trimmed name.
            const QString title = parsed ? parsed->title : trimText(entry->nameView()).toString();
            qsizetype builder = lastBuilder;
            // The index is tested first: before the first episode `lastTitle` is empty, and an
            // empty title would otherwise match it and use -1 as an index.
            if (builder < 0 || title != lastTitle) {
                // Spellings with the same normalized key share a builder, which keeps the title
                // seen first.
                const QString key = normalizeSeriesTitle(title);
                auto it = builderByKey.constFind(key);
                if (it == builderByKey.cend()) {
                    // Indices stay valid when push_back moves the builders; pointers would not.
                    it = builderByKey.insert(key, qsizetype(builders.size()));
                    builders.push_back(SeriesBuilder{title, {}, {}, std::nullopt});
                }
                builder = *it;
                lastTitle = title;
                lastBuilder = builder;
            }
            builders[size_t(builder)].add(entry, parsed ? std::optional(parsed->season) : std::nullopt,
                                          parsed ? std::optional(parsed->episode) : std::nullopt);
            break;
        }
        }
    }

    catalog.series.reserve(qsizetype(builders.size()));
    for (SeriesBuilder& b : builders)
        catalog.series.append(b.build());

    catalog.liveCategories = orderCategories(byGroup(catalog.live), categoryOrder);
    catalog.movieCategories = orderCategories(byGroup(catalog.movies), categoryOrder);
    catalog.seriesCategories = orderCategories(seriesByGroup(catalog.series), categoryOrder);
    return catalog;
}
