/*
 * Answers lookups and searches over one playlist's catalog, building derived tables on first need
 * and keeping them. isBig() splits the paths: a small catalog's tables are built within the call,
 * while a big one's key table, show maps and search tables come from worker jobs, with scans,
 * prefetched entries or empty answers until they are in. Searches recognise a list by its buffer,
 * so lists handed out by the index take the fast path and others are searched item by item.
 * Workers get the catalog or copies, not the index; its caches are filled without a lock, so its
 * methods have to stay on one thread.
 */
#include "core/lists/channel_index.h"

#include "core/lists/content_key_table.h"
#include "core/lists/search_capped.h"
#include "core/lists/search_titles.h"
#include "core/models/episode_title.h"
#include "core/models/library_keys.h"
#include "core/models/text_rules.h"
#include "core/organize/adult_label.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace channel_index_detail {

// Where the items of a list stand in the catalog's list of their kind.
struct ListPositions {
    // Compared with the length of the list being searched, because the buffer's address alone does
    // not prove it is the same list.
    qsizetype size = 0;
    QList<qsizetype> positions;
};

// The lower-cased titles of one kind, in the catalog's order, and the positions of the items
// of each of its categories, found by the category's item buffer (which the catalog keeps).
struct KindTitles {
    SearchTitles titles;
    QHash<const void*, ListPositions> lists;
};

// Items are matched by pointer, not by title or key. With all = [A, B, C], a category [C, A] gets
// the positions [2, 0], so its search can read the shared titles instead of holding its own.
template <typename T, typename TitleOf>
KindTitles kindTitles(const QList<T>& all, const QList<Category<T>>& categories, TitleOf titleOf)
{
    KindTitles kind;
    kind.titles = SearchTitles::lowerCasedOf(all.size(), [&](qsizetype i) { return titleOf(*all[i]); });
    QHash<const void*, qsizetype> position;
    position.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        position.insert(all[i].get(), i);
    for (const Category<T>& category : categories) {
        // Empty lists may all have a null buffer and could not be told apart by it.
        if (category.items.isEmpty()) continue;
        ListPositions list;
        list.size = category.items.size();
        list.positions.reserve(list.size);
        for (const T& item : category.items) {
            const qsizetype at = position.value(item.get(), -1);
            if (at < 0) break; // not of this kind's list: searched the slow way
            list.positions.append(at);
        }
        // Stored only when complete: after the break above the positions would be too few, and
        // looking up a later item would run past their end.
        if (list.positions.size() == list.size)
            kind.lists.insert(category.items.constData(), std::move(list));
    }
    return kind;
}

QStringView titleOfChannel(const Channel& entry)
{
    return entry.nameView();
}

QString titleOfSeries(const Series& series)
{
    return series.title;
}

// The stream id of a panel stream's key ("movie:123" gives "123"); empty for any other key.
QStringView streamIdOfKey(QStringView key)
{
    // The result is a view into the key's text, so the key's string has to outlive it.
    for (const QLatin1StringView kind :
         {QLatin1StringView("live:"), QLatin1StringView("movie:"), QLatin1StringView("series:")}) {
        if (key.startsWith(kind)) return key.sliced(kind.size());
    }
    return {};
}

// A quick test that never misses: an entry has the key only when its trimmed URL is the key (a
// URL without the panel layout), or when the key's stream id stands in the URL right after a "/"
// and before a ".", "?", "#" or the end, as an id must.
bool mayHaveKey(QStringView url, QStringView key, QStringView id)
{
    // This comes before the id test because a key without a panel prefix has an empty id and can
    // match only here.
    if (trimText(url) == key) return true;
    if (id.isEmpty()) return false;
    const auto* const text = reinterpret_cast<const char16_t*>(url.utf16());
    const char16_t* const end = text + url.size();
    const char16_t idFirst = id[0].unicode();
    // Tries each "/" followed by the id's first character, since the same digits may occur earlier
    // in the URL. For the id "12", "/a/123.ts" fails because "3" follows, while "/a/12.ts" passes.
    for (const char16_t* at = text; (at = search_detail::findUnits(at, end, u'/', idFirst)) != end; ++at) {
        const QStringView rest = url.sliced(at + 1 - text);
        if (!rest.startsWith(id)) continue;
        if (rest.size() == id.size()) return true;
        const char16_t after = rest[id.size()].unicode();
        if (after == '.' || after == '?' || after == '#') return true;
    }
    return false;
}

template <typename T> bool sameList(const QList<T>& a, const QList<T>& b)
{
    // Compares buffer and length, not elements, so the cost does not grow with the list. Copies of
    // a QList share their buffer until one is changed; a list with equal items in its own buffer
    // is not the same here.
    return a.constData() == b.constData() && a.size() == b.size();
}

// The items kept by `keep`, with their positions in `all`.
template <typename T, typename Keep>
void keepWithPositions(const QList<T>& all, Keep keep, QList<T>* kept, QList<qsizetype>* positions)
{
    // The two outputs grow in step: (*positions)[k] is the place in `all` of (*kept)[k]. If items
    // 0 and 2 of three are kept, the positions are [0, 2].
    kept->clear();
    positions->clear();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!keep(all[i])) continue;
        kept->append(all[i]);
        positions->append(i);
    }
}

// The position in a kind's titles of items[k] when `items` is the kind's whole list.
struct SamePosition {
    qsizetype operator()(qsizetype k) const { return k; }
};

// The lists of one kind whose items' positions the index knows: the catalog's list of the kind
// ("all"), its safe list and its categories.
template <typename T> struct KnownList {
    // These are references, so a KnownList serves one call and must not outlive the index's lists
    // or the search tables.
    const QList<T>& all;
    const QList<T>& safe;
    const QList<qsizetype>& safePositions;
    const KindTitles& kind;

    // What `use(positionAt)` answers, positionAt(k) being the position in the kind's titles of
    // items[k]; nothing when `items` is none of those lists.
    template <typename Use>
    auto throughPositions(const QList<T>& items, Use&& use) const
        -> std::optional<std::invoke_result_t<Use&, SamePosition>>
    {
        // The whole list has to be tested first. Without adult groups the safe list shares its
        // buffer and safePositions stays empty, so taking the safe branch would read positions
        // that are not there.
        if (sameList(items, all)) return use(SamePosition{});
        const QList<qsizetype>* positions = nullptr;
        // Until buildSafeLists has run the safe list is empty, and it cannot match here because
        // the callers skip empty `items`.
        if (sameList(items, safe)) {
            positions = &safePositions;
        } else if (const auto it = kind.lists.constFind(items.constData());
                   it != kind.lists.cend() && it->size == items.size()) {
            positions = &it->positions;
        }
        if (!positions) return std::nullopt;
        // `use` is called with two different callable types, so it has to be generic and return
        // the same type for both.
        return use([positions](qsizetype k) { return (*positions)[k]; });
    }

    std::optional<SearchResult<T>> search(const QList<T>& items, QStringView query) const
    {
        return throughPositions(
            items, [&](auto positionAt) { return kind.titles.search(items, query, positionAt); });
    }

    std::optional<SearchResult<qsizetype>> searchPositions(const QList<T>& items, QStringView query) const
    {
        return throughPositions(items, [&](auto positionAt) {
            return kind.titles.searchPositions(items.size(), query, positionAt);
        });
    }
};

template <typename T>
QList<LibraryCategory<T>> labelled(const QString& allLabel, const QList<T>& all,
                                   const QList<Category<T>>& categories, const QString& uncategorized)
{
    // The lists put in here are copies that share the catalog's buffers. That is what lets
    // throughPositions recognise them when a view passes one back for searching, so they must not
    // be filtered or rebuilt on the way.
    QList<LibraryCategory<T>> out;
    out.reserve(categories.size() + 1);
    out.append({allLabel, all});
    for (const Category<T>& category : categories)
        out.append({category.name.value_or(uncategorized), category.items});
    return out;
}

} // namespace channel_index_detail

using namespace channel_index_detail;

struct ChannelIndex::SearchTables {
    KindTitles live;
    KindTitles movies;
    KindTitles series;
};

struct ChannelIndex::ShowMaps {
    QHash<QString, SeriesPtr> byKey;   // showKey of the title
    QHash<QString, SeriesPtr> byTitle; // normalized title
};

// The index has to be owned by a shared_ptr: byKey, showOfEpisodeFunction and the coroutines call
// shared_from_this, which throws without such an owner.
std::shared_ptr<ChannelIndex> ChannelIndex::create(PlaylistPtr playlist, IndexLabels labels)
{
    return std::make_shared<ChannelIndex>(Private{}, std::move(playlist), std::move(labels));
}

// The playlist must not be null. m_catalog is read through m_playlist because the parameter has
// been moved from by then, so m_playlist has to be declared before it.
ChannelIndex::ChannelIndex(Private, PlaylistPtr playlist, IndexLabels labels)
    : m_playlist(std::move(playlist)), m_catalog(m_playlist->catalogPtr()), m_labels(std::move(labels))
{
}

ChannelIndex::~ChannelIndex() = default;

// Built once and not replaced afterwards, so the returned reference stays good as long as the
// index lives. movies and series work the same way.
const QList<LibraryCategory<ChannelPtr>>& ChannelIndex::live() const
{
    if (!m_live)
        m_live = labelled(m_labels.allChannels, m_catalog->live, m_catalog->liveCategories,
                          m_labels.uncategorized);
    return *m_live;
}

const QList<LibraryCategory<ChannelPtr>>& ChannelIndex::movies() const
{
    if (!m_movies)
        m_movies = labelled(m_labels.allMovies, m_catalog->movies, m_catalog->movieCategories,
                            m_labels.uncategorized);
    return *m_movies;
}

const QList<LibraryCategory<SeriesPtr>>& ChannelIndex::series() const
{
    if (!m_series)
        m_series = labelled(m_labels.allSeries, m_catalog->series, m_catalog->seriesCategories,
                            m_labels.uncategorized);
    return *m_series;
}

// Names from the three kinds go into one set, so a name flagged among the movie categories also
// keeps live channels of that group out of the safe list. Categories without a name are skipped.
const QSet<QString>& ChannelIndex::adultGroups() const
{
    if (!m_adultGroups) {
        QSet<QString> groups;
        auto collect = [&](const auto& categories) {
            for (const auto& category : categories) {
                if (category.name && isAdultLabel(*category.name)) groups.insert(*category.name);
            }
        };
        collect(m_catalog->liveCategories);
        collect(m_catalog->movieCategories);
        collect(m_catalog->seriesCategories);
        m_adultGroups = std::move(groups);
    }
    return *m_adultGroups;
}

void ChannelIndex::buildSafeLists() const
{
    if (m_safeBuilt) return;
    m_safeBuilt = true;
    const QSet<QString>& adult = adultGroups();
    if (adult.isEmpty()) {
        // Sharing the catalog's lists costs no copy. The position lists stay empty, which
        // throughPositions allows for by testing the whole list first.
        m_liveSafe = m_catalog->live;
        m_moviesSafe = m_catalog->movies;
        m_seriesSafe = m_catalog->series;
        return;
    }
    // A channel without a group counts as safe.
    const auto safeChannel = [&](const ChannelPtr& entry) {
        return !entry->group() || !adult.contains(*entry->group());
    };
    keepWithPositions(m_catalog->live, safeChannel, &m_liveSafe, &m_liveSafePositions);
    keepWithPositions(m_catalog->movies, safeChannel, &m_moviesSafe, &m_moviesSafePositions);
    keepWithPositions(
        m_catalog->series,
        [&](const SeriesPtr& series) {
            // One adult group is enough to drop the series, whatever its other groups are.
            for (const QString& group : series->groups) {
                if (adult.contains(group)) return false;
            }
            return true;
        },
        &m_seriesSafe, &m_seriesSafePositions);
}

const QList<ChannelPtr>& ChannelIndex::liveSafe() const
{
    buildSafeLists();
    return m_liveSafe;
}

const QList<ChannelPtr>& ChannelIndex::moviesSafe() const
{
    buildSafeLists();
    return m_moviesSafe;
}

const QList<SeriesPtr>& ChannelIndex::seriesSafe() const
{
    buildSafeLists();
    return m_seriesSafe;
}

bool ChannelIndex::isAdultChannel(const Channel& entry) const
{
    return entry.group() && adultGroups().contains(*entry.group());
}

bool ChannelIndex::isBig() const
{
    // Counts channels, movies and episodes; a series itself adds nothing. Exactly bigThreshold
    // entries still make a small catalog. The answer is kept, so an index does not change paths
    // during its life.
    if (!m_big) {
        qsizetype count = m_catalog->live.size() + m_catalog->movies.size();
        for (const SeriesPtr& series : m_catalog->series)
            count += series->episodes.size();
        m_big = count > bigThreshold;
    }
    return *m_big;
}

KeyLookup ChannelIndex::byKey() const
{
    return KeyLookup(shared_from_this());
}

const QHash<QString, ChannelPtr>& ChannelIndex::fullByKey() const
{
    if (!m_fullByKey) {
        QHash<QString, ChannelPtr> map;
        forEachCatalogEntry(*m_catalog, [&](const ChannelPtr& entry) {
            // When entries share a key, the last one walked wins. Returning true keeps the walk
            // going; scanContains returns false to end it.
            map.insert(contentKey(*entry), entry);
            return true;
        });
        m_fullByKey = std::move(map);
    }
    return *m_fullByKey;
}

// For a big catalog, null means either that the key is unknown or that it has not been prefetched
// yet, so prefetch has to finish before the answer says anything about the catalog.
ChannelPtr ChannelIndex::channelOf(const QString& key) const
{
    if (!isBig()) return fullByKey().value(key);
    return m_prefetched.value(key);
}

// Null means the table is not ready. No callback stores a finished job's result; the next call
// here does, which is why the coroutines call keyTable(false) after waiting. With `start` set, a
// null answer guarantees that m_keyTableJob holds a job to wait for.
const ContentKeyTable* ChannelIndex::keyTable(bool start) const
{
    if (m_keyTable) return m_keyTable.get();
    if (m_keyTableJob && m_keyTableJob->isFinished()) {
        m_keyTable = m_keyTableJob->result();
        m_keyTableJob.reset();
        return m_keyTable.get();
    }
    if (start && !m_keyTableJob) {
        // The job holds the catalog and not the index, so the index may be destroyed while it
        // runs.
        m_keyTableJob = QtConcurrent::run([catalog = m_catalog] {
            return std::make_shared<const ContentKeyTable>(ContentKeyTable::build(*catalog));
        });
    }
    return nullptr;
}

bool ChannelIndex::containsChannel(const Channel& entry) const
{
    if (!isBig()) return fullByKey().contains(contentKey(entry));
    // The first calls start the table and fall through to the scan; later ones use the table once
    // its job is done.
    if (const ContentKeyTable* table = keyTable(true)) return table->find(contentKey(entry)) != nullptr;
    return scanContains(entry);
}

// Until the key table is ready: one walk, computing keys only for entries that can have the one
// looked for (see mayHaveKey).
bool ChannelIndex::scanContains(const Channel& entry) const
{
    const QString key = contentKey(entry);
    const QStringView id = streamIdOfKey(key);
    const QString entryUrl = entry.url();
    bool found = false;
    forEachCatalogEntry(*m_catalog, [&](const ChannelPtr& candidate) {
        const QString url = candidate->url();
        // Ordered by cost: equal URLs settle it, mayHaveKey rules out most of the rest, and only
        // the remaining candidates have their key computed. The final comparison is needed because
        // mayHaveKey can pass an entry with another key.
        found = url == entryUrl || (mayHaveKey(url, key, id) && contentKey(*candidate) == key);
        return !found;
    });
    return found;
}

std::shared_ptr<const ChannelIndex::ShowMaps> ChannelIndex::buildShowMaps(const Catalog& catalog)
{
    auto maps = std::make_shared<ShowMaps>();
    maps->byKey.reserve(catalog.series.size());
    maps->byTitle.reserve(catalog.series.size());
    for (const SeriesPtr& series : catalog.series) {
        // Normalized once for both maps. The prefix added below has to stay the one showKey gives,
        // because showsByKey uses showKey for small catalogs. Of two series with the same
        // normalized title, the later one wins.
        const QString title = normalizeSeriesTitle(series->title);
        maps->byKey.insert(QStringLiteral("show:") + title, series);
        maps->byTitle.insert(title, series);
    }
    return maps;
}

// For a big catalog this is a shared empty map until warmShows has finished, so a caller has to
// ask again afterwards instead of keeping the reference.
const QHash<QString, SeriesPtr>& ChannelIndex::showsByKey() const
{
    static const QHash<QString, SeriesPtr> none;
    if (m_showsByKey) return *m_showsByKey;
    if (isBig()) return none;
    QHash<QString, SeriesPtr> map;
    map.reserve(m_catalog->series.size());
    for (const SeriesPtr& series : m_catalog->series)
        map.insert(showKey(series->title), series);
    m_showsByKey = std::move(map);
    return *m_showsByKey;
}

const QHash<QString, SeriesPtr>& ChannelIndex::showByEpisodeUrl() const
{
    if (!m_showByEpisodeUrl) {
        QHash<QString, SeriesPtr> map;
        for (const SeriesPtr& series : m_catalog->series) {
            for (const Episode& episode : series->episodes)
                map.insert(episode.channel->url(), series);
        }
        m_showByEpisodeUrl = std::move(map);
    }
    return *m_showByEpisodeUrl;
}

// A small catalog finds the show by the episode's exact URL. A big one avoids a map of all episode
// URLs and goes by normalized title, using the whole trimmed name when it does not parse as an
// episode.
SeriesPtr ChannelIndex::showOfEpisode(const Channel& entry) const
{
    if (!isBig()) return showByEpisodeUrl().value(entry.url());
    // Stands for both maps, since warmShows sets m_showsByKey and m_showsByTitle together.
    if (!m_showsByKey) return nullptr;
    const auto parsed = parseEpisodeTitle(entry.nameView());
    return m_showsByTitle.value(
        normalizeSeriesTitle(parsed ? QStringView(parsed->title) : trimText(entry.nameView())));
}

std::function<SeriesPtr(const Channel&)> ChannelIndex::showOfEpisodeFunction() const
{
    // The function shares ownership of the index and keeps it alive as long as it is held.
    return [self = shared_from_this()](const Channel& entry) { return self->showOfEpisode(entry); };
}

QCoro::Task<bool> ChannelIndex::prefetch(QStringList keys) const
{
    const auto self = shared_from_this(); // alive until the answer, whoever drops the index
    if (!isBig() || keys.isEmpty()) co_return false;
    if (keys.size() > prefetchOnCaller) {
        // prefetchOnWorker does not hold the index itself; `self` in this frame keeps it alive
        // until the bulk answer is in.
        QCoro::Task<bool> bulk = prefetchOnWorker(std::move(keys));
        co_return co_await std::move(bulk);
    }
    QStringList fresh;
    for (const QString& key : keys) {
        // A key is looked up once, found or not, so unknown keys are not searched for again. This
        // also skips keys that another call is still waiting to look up, so false does not mean
        // they are missing.
        if (m_requestedKeys.contains(key)) continue;
        m_requestedKeys.insert(key);
        fresh.append(key);
    }
    if (fresh.isEmpty()) co_return false;
    // Tells a running prefetchOnWorker that m_requestedKeys has changed since it took its copy.
    ++m_keysVersion;

    if (!keyTable(true)) {
        // Copied out because another caller may store the result and reset m_keyTableJob during
        // the wait.
        const auto job = *m_keyTableJob;
        co_await job;
    }
    const ContentKeyTable* table = keyTable(false);
    bool found = false;
    for (const QString& key : fresh) {
        // A bulk prefetch may have added the key while this call was waiting.
        if (m_prefetched.contains(key)) continue;
        if (ChannelPtr entry = table->find(key)) {
            m_prefetched.insert(key, std::move(entry));
            found = true;
        }
    }
    if (found) ++m_keysVersion;
    co_return found;
}

// A library's thousands of keys are sorted out and looked up on a worker, against copies of the
// tables as they stand; the answer replaces the tables when nothing changed them meanwhile, and
// is added to them otherwise.
QCoro::Task<bool> ChannelIndex::prefetchOnWorker(QStringList keys) const
{
    if (!keyTable(true)) {
        const auto job = *m_keyTableJob;
        co_await job;
    }
    keyTable(false); // publishes the finished table
    struct Answer {
        QSet<QString> requested;
        QHash<QString, ChannelPtr> prefetched;
        QStringList fresh;
        QList<std::pair<QString, ChannelPtr>> found;
    };
    // Read after the wait above and with no suspension before the copies are taken, so version and
    // copies belong together.
    const quint64 version = m_keysVersion;
    // Qt's containers are shared on copy, so the captures are cheap; the first insert on the
    // worker detaches its copy and leaves the index's tables alone.
    QFuture<Answer> job = QtConcurrent::run([table = m_keyTable, keys = std::move(keys),
                                            requested = m_requestedKeys, prefetched = m_prefetched]() mutable {
        Answer answer;
        for (const QString& key : keys) {
            if (requested.contains(key)) continue;
            requested.insert(key);
            answer.fresh.append(key);
            if (prefetched.contains(key)) continue;
            if (ChannelPtr entry = table->find(key)) {
                prefetched.insert(key, entry);
                answer.found.append({key, std::move(entry)});
            }
        }
        answer.requested = std::move(requested);
        answer.prefetched = std::move(prefetched);
        return answer;
    });
    Answer answer = co_await job;
    if (answer.fresh.isEmpty()) co_return false;
    // If the version was 4 at the copy and a small prefetch has made it 5, replacing the tables
    // would lose that call's keys, so the answer is merged. An unchanged version allows a plain
    // move, sparing the caller thousands of inserts.
    if (version == m_keysVersion) {
        m_requestedKeys = std::move(answer.requested);
        m_prefetched = std::move(answer.prefetched);
    } else {
        for (const QString& key : std::as_const(answer.fresh))
            m_requestedKeys.insert(key);
        for (const auto& [key, entry] : std::as_const(answer.found))
            if (!m_prefetched.contains(key)) m_prefetched.insert(key, entry);
    }
    // Raised even when nothing was found, because the requested keys changed and another bulk job
    // may hold an older copy.
    ++m_keysVersion;
    co_return !answer.found.isEmpty();
}

QCoro::Task<bool> ChannelIndex::warmShows() const
{
    const auto self = shared_from_this();
    if (!isBig() || m_showsByKey) co_return false;
    // Calls that overlap share one job. The first to resume stores the maps and resets m_showsJob;
    // the others find m_showsByKey set and leave it.
    if (!m_showsJob)
        m_showsJob = QtConcurrent::run([catalog = m_catalog] { return buildShowMaps(*catalog); });
    const auto job = *m_showsJob;
    const std::shared_ptr<const ShowMaps> maps = co_await job;
    if (!m_showsByKey) {
        m_showsByKey = maps->byKey;
        m_showsByTitle = maps->byTitle;
        m_showsJob.reset();
    }
    co_return true;
}

std::shared_ptr<const ChannelIndex::SearchTables> ChannelIndex::buildSearchTables(const Catalog& catalog)
{
    auto tables = std::make_shared<SearchTables>();
    tables->live = kindTitles(catalog.live, catalog.liveCategories, titleOfChannel);
    tables->movies = kindTitles(catalog.movies, catalog.movieCategories, titleOfChannel);
    tables->series = kindTitles(catalog.series, catalog.seriesCategories, titleOfSeries);
    return tables;
}

// A small catalog gets its tables within this call, whatever `start` says. A big one follows the
// same steps as keyTable: null until a call finds the job finished.
const ChannelIndex::SearchTables* ChannelIndex::searchTables(bool start) const
{
    if (m_searchTables) return m_searchTables.get();
    if (!isBig()) {
        m_searchTables = buildSearchTables(*m_catalog);
        return m_searchTables.get();
    }
    if (m_searchJob && m_searchJob->isFinished()) {
        m_searchTables = m_searchJob->result();
        m_searchJob.reset();
        return m_searchTables.get();
    }
    if (start && !m_searchJob)
        m_searchJob = QtConcurrent::run([catalog = m_catalog] { return buildSearchTables(*catalog); });
    return nullptr;
}

QCoro::Task<bool> ChannelIndex::warmSearch() const
{
    const auto self = shared_from_this();
    if (!isBig() || m_searchTables) co_return false;
    if (!searchTables(true)) {
        const auto job = *m_searchJob;
        co_await job;
        // Stores the finished job's result, unless another caller already did so during the wait.
        searchTables(false);
    }
    co_return true;
}

SearchResult<ChannelPtr> ChannelIndex::search(const QList<ChannelPtr>& items, QStringView query) const
{
    // An empty list neither starts a build nor reaches the buffer comparison, where it could match
    // an unbuilt safe list.
    if (const SearchTables* tables = items.isEmpty() ? nullptr : searchTables(true)) {
        for (const KnownList<ChannelPtr>& known :
             {KnownList<ChannelPtr>{m_catalog->live, m_liveSafe, m_liveSafePositions, tables->live},
              KnownList<ChannelPtr>{m_catalog->movies, m_moviesSafe, m_moviesSafePositions,
                                    tables->movies}}) {
            // No value means the list is not one of this kind's. A known list without hits gives
            // an empty result, which is returned and not searched again.
            if (auto result = known.search(items, query)) return std::move(*result);
        }
    }
    return searchCapped(items, query, [](const ChannelPtr& entry) { return titleOfChannel(*entry); });
}

SearchResult<qsizetype> ChannelIndex::searchPositions(const QList<ChannelPtr>& items, QStringView query) const
{
    if (const SearchTables* tables = items.isEmpty() ? nullptr : searchTables(true)) {
        for (const KnownList<ChannelPtr>& known :
             {KnownList<ChannelPtr>{m_catalog->live, m_liveSafe, m_liveSafePositions, tables->live},
              KnownList<ChannelPtr>{m_catalog->movies, m_moviesSafe, m_moviesSafePositions,
                                    tables->movies}}) {
            if (auto result = known.searchPositions(items, query)) return std::move(*result);
        }
    }
    // Reached for lists made elsewhere, and for every list while a big catalog's tables are still
    // being built.
    return searchCappedPositions(items, query,
                                 [](const ChannelPtr& entry) { return titleOfChannel(*entry); });
}

SearchResult<qsizetype> ChannelIndex::searchPositions(const QList<SeriesPtr>& items, QStringView query) const
{
    if (const SearchTables* tables = items.isEmpty() ? nullptr : searchTables(true)) {
        // Series are a single kind, so there is one set of known lists to try where channels have
        // two.
        const KnownList<SeriesPtr> known{m_catalog->series, m_seriesSafe, m_seriesSafePositions,
                                         tables->series};
        if (auto result = known.searchPositions(items, query)) return std::move(*result);
    }
    return searchCappedPositions(items, query,
                                 [](const SeriesPtr& series) { return titleOfSeries(*series); });
}

QList<qsizetype> ChannelIndex::matchPositions(const QList<ChannelPtr>& items, QStringView query) const
{
    QList<qsizetype> hits;
    const auto collect = [&](qsizetype k) {
        hits.append(k);
        // Never asks to stop, so this method collects all matches, where the search methods fall
        // back to capped searches.
        return true;
    };
    if (const SearchTables* tables = items.isEmpty() ? nullptr : searchTables(true)) {
        for (const KnownList<ChannelPtr>& known :
             {KnownList<ChannelPtr>{m_catalog->live, m_liveSafe, m_liveSafePositions, tables->live},
              KnownList<ChannelPtr>{m_catalog->movies, m_moviesSafe, m_moviesSafePositions,
                                    tables->movies}}) {
            // The matches go into `hits`; the returned true only gives throughPositions a value to
            // wrap, so that `matched` tells a known list without hits from an unknown list. For an
            // unknown one `collect` has not run, and the loop below starts with `hits` empty.
            const auto matched = known.throughPositions(items, [&](auto positionAt) {
                known.kind.titles.forEachMatch(query, items.size(), positionAt, collect);
                return true;
            });
            if (matched) return hits;
        }
    }
    TitleMatcher matcher(query);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (matcher.matches(titleOfChannel(*items[i]))) hits.append(i);
    }
    return hits;
}

SearchResult<SeriesPtr> ChannelIndex::search(const QList<SeriesPtr>& items, QStringView query) const
{
    if (const SearchTables* tables = items.isEmpty() ? nullptr : searchTables(true)) {
        const KnownList<SeriesPtr> known{m_catalog->series, m_seriesSafe, m_seriesSafePositions,
                                         tables->series};
        if (auto result = known.search(items, query)) return std::move(*result);
    }
    return searchCapped(items, query, [](const SeriesPtr& series) { return titleOfSeries(*series); });
}
