#pragma once

#include "core/lists/key_lookup.h"
#include "core/lists/library_category.h"
#include "core/lists/search_result.h"
#include "core/models/playlist.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

class ContentKeyTable;

// The texts an index labels its categories with, in the interface language. The core library
// knows no translations: the application passes them in.
struct IndexLabels {
    QString localeName; // language of the texts ("en", "es", ...): another one needs a new index
    QString allChannels;
    QString allMovies;
    QString allSeries;
    QString uncategorized;
};

// What the home screens ask of one displayed playlist: its categories with labels, its adult
// groups and the lists without them, entries by library key, the series of an episode, and
// searches inside a category. Everything is worked out on first use.
//
// A big playlist (more than bigThreshold entries, episodes counted) builds nothing that walks
// every entry on the calling thread: lookups by key answer for the keys given to prefetch(),
// series lookups once warmShows() has finished, and searches use titles lower-cased once on a
// worker (warmSearch()). Each worker result is published whole on the calling thread.
//
// Not thread-safe: create and use an index on one thread (the UI thread); it may be shared with
// the objects it hands out (KeyLookup, showOfEpisodeFunction), which keep it alive.
class ChannelIndex : public std::enable_shared_from_this<ChannelIndex> {
    struct Private {};

public:
    static constexpr qsizetype bigThreshold = 20000;

    // Builds the playlist's catalog if it has none yet.
    static std::shared_ptr<ChannelIndex> create(PlaylistPtr playlist, IndexLabels labels);
    ChannelIndex(Private, PlaylistPtr playlist, IndexLabels labels);
    ~ChannelIndex();

    ChannelIndex(const ChannelIndex&) = delete;
    ChannelIndex& operator=(const ChannelIndex&) = delete;

    const PlaylistPtr& playlist() const { return m_playlist; }
    const Catalog& catalog() const { return *m_catalog; }
    const IndexLabels& labels() const { return m_labels; }

    // The categories of a kind: first every item under the kind's "all" label, then the
    // catalog's categories in its order, the unnamed one labelled as uncategorized.
    const QList<LibraryCategory<ChannelPtr>>& live() const;
    const QList<LibraryCategory<ChannelPtr>>& movies() const;
    const QList<LibraryCategory<SeriesPtr>>& series() const;

    // Names of the categories (of any kind) that name adult content.
    const QSet<QString>& adultGroups() const;
    bool hasAdultContent() const { return !adultGroups().isEmpty(); }
    // The catalog's lists without entries of adult groups; a series goes when any of its groups
    // is adult. The catalog's own lists when there is no adult group.
    const QList<ChannelPtr>& liveSafe() const;
    const QList<ChannelPtr>& moviesSafe() const;
    const QList<SeriesPtr>& seriesSafe() const;
    bool isAdultChannel(const Channel& entry) const;

    bool isBig() const;

    // Entries by contentKey. In a big index only keys that prefetch() has found.
    KeyLookup byKey() const;
    ChannelPtr channelOf(const QString& key) const;

    // Whether the playlist holds an entry with the entry's URL or library key.
    bool containsChannel(const Channel& entry) const;

    // Series by showKey. In a big index empty until warmShows() has finished.
    const QHash<QString, SeriesPtr>& showsByKey() const;

    // The series an episode belongs to, or null. A small index finds it by the episode's URL; a
    // big one by the title in its name, once warmShows() has finished.
    SeriesPtr showOfEpisode(const Channel& entry) const;
    std::function<SeriesPtr(const Channel&)> showOfEpisodeFunction() const;

    // Big index: finds the entries of the keys not asked for before, so byKey() answers them;
    // true when it found any. Small index, or no new key among a few: false at once. More than
    // prefetchOnCaller keys are sorted out on a worker, so a big library costs the calling
    // thread no more than a small one.
    QCoro::Task<bool> prefetch(QStringList keys) const;
    static constexpr qsizetype prefetchOnCaller = 256;
    // How many keys a big index has found so far: it only learns keys, so a key it did not know
    // may be known once this grew. 0 for a small index, which knows every key from the start.
    qsizetype foundKeyCount() const { return m_prefetched.size(); }

    // Big index whose series lookups are not built yet: builds them on a worker and answers true
    // (every call while that runs shares the one job). Otherwise false at once.
    QCoro::Task<bool> warmShows() const;

    // Big index whose search titles are not built yet: lower-cases every title once on a worker
    // and answers true. Otherwise false at once (a small index builds them on its first search).
    QCoro::Task<bool> warmSearch() const;

    // searchCapped with the titles (entry names, series titles) lower-cased once per index. Fast
    // for the lists this index hands out (categories, "all", safe lists); any other list, and any
    // list of a big index before its search titles exist, lower-cases its titles per search.
    SearchResult<ChannelPtr> search(const QList<ChannelPtr>& items, QStringView query) const;
    SearchResult<SeriesPtr> search(const QList<SeriesPtr>& items, QStringView query) const;
    // search answering positions in `items` (the number's match first, at most searchResultCap):
    // a caller keeps its own list and picks from it, nothing is copied.
    SearchResult<qsizetype> searchPositions(const QList<ChannelPtr>& items, QStringView query) const;
    SearchResult<qsizetype> searchPositions(const QList<SeriesPtr>& items, QStringView query) const;
    // The positions in `items` whose entry's lower-cased name contains `query` (trimmed and
    // lower-cased already), in order and uncapped; reads the lower-cased titles once they exist.
    QList<qsizetype> matchPositions(const QList<ChannelPtr>& items, QStringView query) const;

private:
    struct SearchTables;
    struct ShowMaps;

    QCoro::Task<bool> prefetchOnWorker(QStringList keys) const;
    const QHash<QString, ChannelPtr>& fullByKey() const;
    const QHash<QString, SeriesPtr>& showByEpisodeUrl() const;
    void buildSafeLists() const;
    bool scanContains(const Channel& entry) const;

    // The worker-built tables, published once their job has finished; null before. `start`
    // starts the job when it has not started yet.
    const ContentKeyTable* keyTable(bool start) const;
    const SearchTables* searchTables(bool start) const;
    static std::shared_ptr<const SearchTables> buildSearchTables(const Catalog& catalog);
    static std::shared_ptr<const ShowMaps> buildShowMaps(const Catalog& catalog);

    PlaylistPtr m_playlist;
    std::shared_ptr<const Catalog> m_catalog;
    IndexLabels m_labels;

    // Everything below is filled on first use, on the index's thread.
    mutable std::optional<QList<LibraryCategory<ChannelPtr>>> m_live;
    mutable std::optional<QList<LibraryCategory<ChannelPtr>>> m_movies;
    mutable std::optional<QList<LibraryCategory<SeriesPtr>>> m_series;
    mutable std::optional<QSet<QString>> m_adultGroups;
    mutable bool m_safeBuilt = false;
    mutable QList<ChannelPtr> m_liveSafe;
    mutable QList<ChannelPtr> m_moviesSafe;
    mutable QList<SeriesPtr> m_seriesSafe;
    // Positions of the safe lists' items in the catalog's lists (for search).
    mutable QList<qsizetype> m_liveSafePositions;
    mutable QList<qsizetype> m_moviesSafePositions;
    mutable QList<qsizetype> m_seriesSafePositions;
    mutable std::optional<bool> m_big;

    // Small index.
    mutable std::optional<QHash<QString, ChannelPtr>> m_fullByKey;
    mutable std::optional<QHash<QString, SeriesPtr>> m_showByEpisodeUrl;

    // Big index.
    mutable QHash<QString, ChannelPtr> m_prefetched;
    mutable QSet<QString> m_requestedKeys;
    // Counts the changes of the two tables above, so a worker's answer knows whether it may
    // replace them.
    mutable quint64 m_keysVersion = 0;
    mutable std::shared_ptr<const ContentKeyTable> m_keyTable;
    mutable std::optional<QFuture<std::shared_ptr<const ContentKeyTable>>> m_keyTableJob;
    mutable QHash<QString, SeriesPtr> m_showsByTitle;
    mutable std::optional<QFuture<std::shared_ptr<const ShowMaps>>> m_showsJob;

    mutable std::optional<QHash<QString, SeriesPtr>> m_showsByKey;
    mutable std::shared_ptr<const SearchTables> m_searchTables;
    mutable std::optional<QFuture<std::shared_ptr<const SearchTables>>> m_searchJob;
};
