/*
 * Loads details for films and series on request, remembers them for the life of the controller,
 * and ranks similar titles from them. A request marks its key as loading, awaits the cache or
 * loader, stores the result or the time of failure, and signals a change; lookups only read that
 * state. Each stored result raises a version number, which drops remembered rankings and makes
 * profiles refresh when next used. Rankings keep per-pool indexes and reuse profiles across pools.
 * Coroutines check that the controller still exists after each wait before touching its members.
 */
#include "app/media_info/media_info_controller.h"

#include "app/media_info/media_info_exception.h"
#include "core/epg/channel_name.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

#include <QHashSeed>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

// The host is part of the key because two panels may give the same stream id to different films.
QString mediaMovieKey(const XtreamApi& panel, const QString& streamId)
{
    return panel.hostKey() + QLatin1Char('|') + streamId;
}

// The parameters are taken by value and live in the coroutine, so the cache and the list stay
// alive during a detached write even if the controller is destroyed.
QCoro::Task<void> mediaWriteSeriesCache(std::shared_ptr<MediaInfoCache> cache, QString hostKey,
                                        SeriesInfoMapPtr series, QDateTime now)
{
    auto writing = cache->writeSeries(hostKey, series, now);
    co_await std::move(writing);
}

// A URL's whole UTF-8 text hashed with the process's seed, the same however the bytes are
// split: finds the pool's movies with details without making their URLs (a match is confirmed
// on the whole URL). Every byte counts, or links that share an end would share a bucket.
quint64 similarUrlHash(QByteArrayView head, QByteArrayView rest)
{
    if (rest.isEmpty())
        return quint64(qHashBits(head.isEmpty() ? "" : head.data(), size_t(head.size()), QHashSeed::globalSeed()));
    // Pool URLs come in two parts and known URLs in one, yet equal URLs must hash alike. The parts
    // are therefore put together first: "ab" with "c" hashes the same three bytes as "abc".
    QVarLengthArray<char, 512> joined;
    joined.append(head.data(), head.size());
    joined.append(rest.data(), rest.size());
    return quint64(qHashBits(joined.data(), size_t(joined.size()), QHashSeed::globalSeed()));
}

std::optional<QString> similarPresentText(const QString& text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The parts of a profile that the details give.
SimilarityProfile similarDetailProfile(const MediaInfo& info)
{
    return SimilarityProfile::of(info.cast, {}, similarPresentText(info.director), info.genres, info.year);
}

} // namespace

MediaInfoController::MediaInfoController(std::shared_ptr<HttpMediaInfoLoader> loader,
                                         std::shared_ptr<MediaInfoCache> cache, QObject* parent,
                                         MediaInfoClocks clocks)
    : QObject(parent), loader_(std::move(loader)), cache_(std::move(cache)), clocks_(std::move(clocks))
{
}

// Only reads what ensure() has brought in and starts nothing itself. A series entry passed without
// its series is unsupported, as are kinds other than film and series.
MediaInfoResult MediaInfoController::lookup(const ChannelPtr& entry, const SeriesPtr& series) const
{
    static const MediaInfoResult unsupported{MediaInfoStatus::unsupported, std::nullopt};
    static const MediaInfoResult loading{MediaInfoStatus::loading, std::nullopt};
    static const MediaInfoResult unavailable{MediaInfoStatus::unavailable, std::nullopt};
    if (!entry) return unsupported;
    const QString url = entry->url();
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
    if (!panel) return unsupported;
    const ContentKind kind = entry->kind();
    if (kind == ContentKind::series && series) {
        const QString host = panel->hostKey();
        const SeriesInfoMapPtr map = seriesByHost_.value(host);
        // Without a map the panel's list was either not requested yet, failed, or is on its way;
        // only the last is shown as loading.
        if (!map) return seriesLoading_.contains(host) ? loading : unavailable;
        std::optional<MediaInfo> info = map->findFirst(seriesInfoKeys(series->title));
        return info ? MediaInfoResult{MediaInfoStatus::ready, std::move(info)} : unavailable;
    }
    if (kind == ContentKind::movie) {
        if (const std::optional<QString> streamId = xtreamStreamId(url)) {
            const QString key = mediaMovieKey(*panel, *streamId);
            if (moviesLoading_.contains(key)) return loading;
            const auto held = movieResults_.constFind(key);
            // Unavailable covers a film not asked for yet, one whose request failed, and one the
            // panel answered without details.
            return held == movieResults_.cend() ? unavailable : *held;
        }
    }
    return unsupported;
}

// May be called repeatedly for the same entry: the load coroutines return at once when the result
// is held, under way, or failed too recently.
void MediaInfoController::ensure(const ChannelPtr& entry, const SeriesPtr& series)
{
    if (!entry) return;
    const QString url = entry->url();
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
    if (!panel) return;
    const ContentKind kind = entry->kind();
    if (kind == ContentKind::series && series) {
        startDetached(loadSeries(*panel), QStringLiteral("No se pudo cargar la lista de series"));
    } else if (kind == ContentKind::movie) {
        if (const std::optional<QString> streamId = xtreamStreamId(url))
            startDetached(loadMovie(*panel, *streamId, url), QStringLiteral("No se pudo cargar la película"));
    }
}

bool MediaInfoController::canRetry(const QHash<QString, std::chrono::steady_clock::time_point>& failures,
                                   const QString& key) const
{
    const auto failed = failures.constFind(key);
    // Failure times come from the monotonic clock, so changing the system time neither shortens
    // nor prolongs the pause. A key with no recorded failure may be tried at once.
    return failed == failures.cend() || clocks_.monotonic() - *failed >= retryPause;
}

QCoro::Task<void> MediaInfoController::loadMovie(XtreamApi panel, QString streamId, QString url)
{
    const QString key = mediaMovieKey(panel, streamId);
    if (movieResults_.contains(key) || moviesLoading_.contains(key) || !canRetry(movieFailedAt_, key))
        co_return;
    // Marked before the first wait, so a second request for the same film during the download
    // returns early instead of fetching it again.
    moviesLoading_.insert(key);
    emit changed();

    // The controller may be destroyed during the download. This pointer then turns null, while the
    // shared loader below stays alive for its own running coroutine.
    const QPointer<MediaInfoController> self(this);
    const std::shared_ptr<HttpMediaInfoLoader> loader = loader_;
    std::optional<MediaInfo> info;
    bool loaded = false;
    bool failed = false;
    try {
        auto loading = loader->movie(panel, streamId);
        info = co_await std::move(loading);
        loaded = true;
    } catch (const MediaInfoException&) {
        failed = true;
    } catch (...) {
        // Not a panel's answer: not remembered, so the next ensure asks again.
    }
    if (!self) co_return;
    if (loaded) {
        // Must come before the next statement, which moves info away. Only films with details are
        // listed, since similarMovies() uses these URLs to find candidates outside the entry's
        // group.
        if (info) knownMovieUrls_.insert(url);
        // An answer without details is stored as well, so the panel is not asked again for that
        // film.
        movieResults_.insert(key, info ? MediaInfoResult{MediaInfoStatus::ready, std::move(info)}
                                       : MediaInfoResult{MediaInfoStatus::unavailable, std::nullopt});
        movieFailedAt_.remove(key);
        storedResult();
    } else if (failed) {
        movieFailedAt_.insert(key, clocks_.monotonic());
    }
    // Cleared after the result is in place and before the signal, so a listener that calls
    // lookup() sees the outcome and not the loading state.
    moviesLoading_.remove(key);
    emit changed();
}

QCoro::Task<void> MediaInfoController::loadSeries(XtreamApi panel)
{
    const QString host = panel.hostKey();
    // The list belongs to the whole panel: opening a second series on the same host finds the map
    // or the running load and returns here.
    if (seriesByHost_.contains(host) || seriesLoading_.contains(host) || !canRetry(seriesFailedAt_, host))
        co_return;
    seriesLoading_.insert(host);
    emit changed();

    const QPointer<MediaInfoController> self(this);
    const std::shared_ptr<HttpMediaInfoLoader> loader = loader_;
    const std::shared_ptr<MediaInfoCache> cache = cache_;
    SeriesInfoMapPtr map;
    bool failed = false;
    try {
        auto reading = cache->readSeries(host, seriesCacheAge, clocks_.utc());
        map = co_await std::move(reading);
    } catch (...) {
    }
    // A list without series ids is of no use to the detail page: it is loaded again.
    if (map && !map->isEmpty() && !map->hasSeriesIds()) map.reset();
    // An empty stored list gets past the check above and counts as an answer, so no download
    // follows. A missing, stale or unreadable one leaves map null and leads here.
    if (!map) {
        try {
            auto loading = loader->series(panel);
            map = co_await std::move(loading);
            // The controller must still exist because its clock stamps the file. The write runs
            // detached, so the new list is shown without waiting for the disk.
            if (map && self)
                startDetached(mediaWriteSeriesCache(cache, host, map, clocks_.utc()),
                              QStringLiteral("No se pudo guardar la lista de series"));
        } catch (const MediaInfoException&) {
            failed = true;
        } catch (...) {
        }
    }
    if (!self) co_return;
    if (map) {
        seriesByHost_.insert(host, map);
        seriesFailedAt_.remove(host);
        // Counted apart from version_, so that a newly loaded film does not discard the profiles
        // of series, which depend only on these lists.
        ++seriesVersion_;
        storedResult();
    } else if (failed) {
        seriesFailedAt_.insert(host, clocks_.monotonic());
    }
    seriesLoading_.remove(host);
    emit changed();
}

// Must follow each change to the held details. Clearing the memos drops old answers; film profiles
// in the pool index stay and are rebuilt one by one when their recorded version no longer matches.
void MediaInfoController::storedResult()
{
    ++version_;
    movieMemo_.clear();
    showMemo_.clear();
}

// --- similar titles ---

std::optional<MediaInfo> MediaInfoController::knownInfo(const Channel& entry, const Series* series) const
{
    const QString url = entry.url();
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
    if (!panel) return std::nullopt;
    // A given series decides the path: its details come from the panel's list by title, and the
    // entry serves only to name the panel.
    if (series) {
        const SeriesInfoMapPtr map = seriesByHost_.value(panel->hostKey());
        return map ? map->findFirst(seriesInfoKeys(series->title)) : std::nullopt;
    }
    const std::optional<QString> streamId = xtreamStreamId(url);
    if (!streamId) return std::nullopt;
    const auto held = movieResults_.constFind(mediaMovieKey(*panel, *streamId));
    return held == movieResults_.cend() ? std::nullopt : held->info;
}

SimilarityProfile MediaInfoController::movieProfile(const Channel& entry) const
{
    return movieProfileOf(entry, movieFacts(entry));
}

MediaInfoController::MovieFacts MediaInfoController::movieFacts(const Channel& entry) const
{
    MovieFacts facts;
    facts.url = entry.url();
    if (const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(facts.url)) {
        if (const std::optional<QString> streamId = xtreamStreamId(facts.url))
            facts.movieKey = mediaMovieKey(*panel, *streamId);
    }
    facts.normalizedName = normalizeChannelName(entry.nameView());
    if (entry.group()) {
        QString folded = foldSimilarityName(*entry.group());
        if (!folded.isEmpty()) facts.foldedGroup = std::move(folded);
    }
    facts.nameYear = yearFromTitle(entry.nameView());
    return facts;
}

SimilarityProfile MediaInfoController::movieProfileOf(const Channel& entry, const MovieFacts& facts) const
{
    Q_UNUSED(entry);
    SimilarityProfile profile;
    // An empty key means the URL is not a panel film, so no details can be held for it and the
    // lookup is skipped.
    const auto held = facts.movieKey.isEmpty() ? movieResults_.cend() : movieResults_.constFind(facts.movieKey);
    if (held != movieResults_.cend() && held->info) {
        // The profile made from details is built once per film. That holds because loadMovie()
        // does not replace a stored result; code that did so would have to drop the entry here
        // too.
        auto known = movieDetailProfiles_.constFind(facts.movieKey);
        if (known == movieDetailProfiles_.cend())
            known = movieDetailProfiles_.insert(facts.movieKey, similarDetailProfile(*held->info));
        profile = *known;
    }
    if (facts.foldedGroup) profile.groups = QStringList{*facts.foldedGroup};
    // The year from the details wins: 1999 there and 2000 in the title gives 1999. The title's
    // year only fills a gap.
    if (!profile.year) profile.year = facts.nameYear;
    return profile;
}

SimilarityProfile MediaInfoController::showProfile(const Series& series) const
{
    // The first episode's URL tells which panel the series belongs to. A series without episodes
    // is profiled from its groups and title year alone.
    const ChannelPtr first = series.episodes.isEmpty() ? nullptr : series.episodes.first().channel;
    const std::optional<MediaInfo> info = first ? knownInfo(*first, &series) : std::nullopt;
    QList<std::optional<QString>> groups;
    groups.reserve(series.groups.size());
    for (const QString& group : series.groups) groups.append(group);
    std::optional<int> year = info ? info->year : std::nullopt;
    if (!year) year = yearFromTitle(series.title);
    if (!info) return SimilarityProfile::of(std::nullopt, groups, std::nullopt, {}, year);
    return SimilarityProfile::of(info->cast, groups, similarPresentText(info->director), info->genres, year);
}

MediaInfoController::MoviePoolIndex& MediaInfoController::moviePoolIndex(const QList<ChannelPtr>& pool) const
{
    MoviePoolIndex& index = moviePool_;
    // The index holds a copy that shares the list's data, so the same address and size mean the
    // same unchanged list: changing the caller's list would detach it to another block.
    if (index.pool.constData() == pool.constData() && index.pool.size() == pool.size()) return index;
    // Movies met in this pool, else (when it met none) those the one before it kept.
    QHash<const Channel*, PooledMovie> earlier =
        index.movies.isEmpty() ? std::move(index.earlier) : std::move(index.movies);
    index = MoviePoolIndex{};
    index.pool = pool;
    index.earlier = std::move(earlier);
    // Entries of a run share their group's text: it is folded once per text.
    std::vector<std::pair<QString, std::vector<qsizetype>>> groups;
    // Two lookups share one set of slots: by text address, to avoid folding a shared string again,
    // and by folded text, so that different spellings that fold alike end in one group.
    QHash<QString, qsizetype> groupOfFolded;
    QHash<const void*, qsizetype> groupOfText; // -1: folds to nothing
    const void* lastText = nullptr;
    qsizetype lastGroup = -1;
    for (qsizetype at = 0; at < pool.size(); ++at) {
        const std::optional<QString>& group = pool[at]->group();
        if (!group) continue;
        const void* text = group->constData();
        // In a run of entries sharing one string, only the first reaches the hash; the others
        // reuse lastGroup.
        if (text != lastText || !lastText) {
            auto seen = groupOfText.constFind(text);
            if (seen == groupOfText.cend()) {
                QString folded = foldSimilarityName(*group);
                qsizetype slot = -1;
                if (!folded.isEmpty()) {
                    const auto known = groupOfFolded.constFind(folded);
                    if (known != groupOfFolded.cend()) {
                        slot = *known;
                    } else {
                        slot = qsizetype(groups.size());
                        groupOfFolded.insert(folded, slot);
                        groups.emplace_back(std::move(folded), std::vector<qsizetype>());
                    }
                }
                seen = groupOfText.insert(text, slot);
            }
            lastGroup = *seen;
            lastText = text;
        }
        // Positions are added in rising order, and similarMovies() relies on that to keep
        // candidates in pool order without sorting a lone group.
        if (lastGroup >= 0) groups[size_t(lastGroup)].second.push_back(at);
    }
    index.byGroup.reserve(qsizetype(groups.size()));
    for (auto& [folded, positions] : groups) index.byGroup.insert(folded, std::move(positions));
    return index;
}

void MediaInfoController::indexMovieUrls(MoviePoolIndex& index) const
{
    if (index.urlsIndexed) return;
    index.urlsIndexed = true;
    const QList<ChannelPtr>& pool = index.pool;
    // The bucket count is a power of two no smaller than the pool, so a mask can pick the bucket:
    // 1000 films give 1024 buckets and the mask 1023.
    size_t buckets = 16;
    while (buckets < size_t(pool.size())) buckets *= 2;
    index.urlBuckets.assign(buckets, -1);
    index.urlNext.assign(size_t(pool.size()), -1);
    index.urlHashes.resize(size_t(pool.size()));
    // Chained back to front, so each bucket lists its positions ascending.
    for (qsizetype at = pool.size() - 1; at >= 0; --at) {
        const Channel::Utf8 url = pool[at]->urlUtf8();
        const quint64 hash = similarUrlHash(url.head, url.rest);
        index.urlHashes[size_t(at)] = hash;
        // Each position goes in front of its chain and points to the former head; -1 ends a chain.
        // If positions 7 and 3 share a bucket, 7 is added first and the chain reads 3, 7.
        qint32& head = index.urlBuckets[size_t(hash & (buckets - 1))];
        index.urlNext[size_t(at)] = head;
        head = qint32(at);
    }
}

const MediaInfoController::PooledMovie& MediaInfoController::pooledMovie(MoviePoolIndex& index,
                                                                          const ChannelPtr& item) const
{
    auto found = index.movies.find(item.get());
    if (found == index.movies.end()) {
        // Read in place: moving it over would cost as much as a new pool saves.
        found = index.earlier.find(item.get());
        if (found == index.earlier.end()) {
            PooledMovie made;
            made.channel = item;
            made.facts = movieFacts(*item);
            made.foldedTitle = foldSimilarityName(item->nameView());
            found = index.movies.insert(item.get(), std::move(made));
        }
    }
    PooledMovie& movie = *found;
    // Facts and folded title come from the entry alone and are kept; the profile also depends on
    // loaded details, so it is rebuilt when version_ has moved on.
    if (!movie.hasProfile || movie.profileVersion != version_) {
        movie.profile = movieProfileOf(*item, movie.facts);
        movie.profileVersion = version_;
        movie.hasProfile = true;
    }
    return movie;
}

QList<ChannelPtr> MediaInfoController::similarMovies(const ChannelPtr& entry, const QList<ChannelPtr>& pool) const
{
    if (!entry) return {};
    const QString memoKey = QStringLiteral("m|") + entry->url();
    const auto memo = movieMemo_.constFind(memoKey);
    // An answer is reused only for the same pool data and the same version. The memo keeps its own
    // copy of the pool, so the compared address cannot pass to another list meanwhile.
    if (memo != movieMemo_.cend() && memo->version == version_ && memo->pool.constData() == pool.constData() &&
        memo->pool.size() == pool.size())
        return memo->answer;
    ++similarComputations_;

    MoviePoolIndex& index = moviePoolIndex(pool);
    const MovieFacts own = movieFacts(*entry);

    // The candidates: the movies of the entry's group and those with details, in pool order.
    std::vector<qsizetype> positions;
    if (own.foldedGroup) {
        const auto group = index.byGroup.constFind(*own.foldedGroup);
        if (group != index.byGroup.cend()) positions = *group;
    }
    if (!knownMovieUrls_.isEmpty() && !pool.isEmpty()) {
        indexMovieUrls(index);
        const size_t mask = index.urlBuckets.size() - 1;
        const size_t grouped = positions.size();
        for (const QString& url : knownMovieUrls_) {
            const QByteArray bytes = url.toUtf8();
            const quint64 hash = similarUrlHash(bytes, {});
            for (qint32 at = index.urlBuckets[size_t(hash & mask)]; at >= 0; at = index.urlNext[size_t(at)]) {
                // Equal hashes are confirmed on the full URL. The walk goes on after a match,
                // because the same URL may stand at several positions in the pool.
                if (index.urlHashes[size_t(at)] == hash && pool[at]->url() == url) positions.push_back(at);
            }
        }
        // Added positions may lie out of order or repeat one from the group: 2, 5, 9 plus 5 and 4
        // becomes 2, 4, 5, 9. With nothing added, the group's order already holds.
        if (positions.size() > grouped) {
            std::sort(positions.begin(), positions.end());
            positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        }
    }
    QList<ChannelPtr> candidates;
    candidates.reserve(qsizetype(positions.size()));
    for (const qsizetype at : positions) candidates.append(pool[at]);

    // Built from the entry's own facts and not through pooledMovie(), since the entry need not be
    // in the pool.
    const SimilarityProfile reference = movieProfileOf(*entry, own);
    QList<ChannelPtr> answer = recommendSimilarFolded(
        candidates, [&](const ChannelPtr& item) -> const QString& { return pooledMovie(index, item).foldedTitle; },
        [&](const ChannelPtr& item) -> const SimilarityProfile& { return pooledMovie(index, item).profile; },
        reference,
        [&](const ChannelPtr& item) {
            // Leaves out the entry itself and copies of it under another URL, which are recognised
            // by an equal normalized name.
            const MovieFacts& facts = pooledMovie(index, item).facts;
            return facts.url == own.url || facts.normalizedName == own.normalizedName;
        });
    movieMemo_.insert(memoKey, SimilarMemo<ChannelPtr>{pool, answer, version_});
    return answer;
}

QList<SeriesPtr> MediaInfoController::similarShows(const SeriesPtr& series, const QList<SeriesPtr>& pool) const
{
    if (!series) return {};
    const QString ownKey = showKey(series->title);
    const QString memoKey = QStringLiteral("s|") + ownKey;
    const auto memo = showMemo_.constFind(memoKey);
    if (memo != showMemo_.cend() && memo->version == version_ && memo->pool.constData() == pool.constData() &&
        memo->pool.size() == pool.size())
        return memo->answer;
    ++similarComputations_;

    // A series' profile changes only with its panel's series list: kept per pool position until
    // the next stored list.
    if (showCache_.pool.constData() != pool.constData() || showCache_.pool.size() != pool.size() ||
        showCache_.seriesVersion != seriesVersion_) {
        QHash<const Series*, std::pair<SeriesPtr, PooledShow>> earlier;
        // Profiles move on to the next pool only while the series lists are the same; after a new
        // list they may lack its details and are made afresh.
        if (showCache_.seriesVersion == seriesVersion_) {
            for (qsizetype at = 0; at < showCache_.pool.size(); ++at) {
                std::optional<PooledShow>& held = showCache_.shows[size_t(at)];
                const SeriesPtr& series = showCache_.pool[at];
                // The SeriesPtr is stored beside the profile, so the series stays alive and its
                // address, used as the key, cannot be taken by another one.
                if (held && series) earlier.insert(series.get(), {series, std::move(*held)});
            }
        }
        showCache_.earlier = std::move(earlier);
        showCache_.pool = pool;
        showCache_.seriesVersion = seriesVersion_;
        // Sized once for the whole pool, so references returned by showOf stay valid while the
        // ranking fills in other positions.
        showCache_.shows.assign(size_t(pool.size()), std::nullopt);
    }
    const auto showOf = [this, &pool](qsizetype at) -> const PooledShow& {
        auto& held = showCache_.shows[size_t(at)];
        if (!held) {
            const auto known = showCache_.earlier.constFind(pool[at].get());
            if (known != showCache_.earlier.cend())
                held.emplace(known->second);
            else
                held.emplace(PooledShow{showKey(pool[at]->title), foldSimilarityName(pool[at]->title),
                                        showProfile(*pool[at])});
        }
        return *held;
    };

    QList<qsizetype> positions;
    positions.reserve(pool.size());
    for (qsizetype i = 0; i < pool.size(); ++i) positions.append(i);
    const SimilarityProfile reference = showProfile(*series);
    // Ranks positions instead of series, so each profile is found by index and built when first
    // asked for; the result is turned back into series below.
    const QList<qsizetype> ranked = recommendSimilarFolded(
        positions, [&](qsizetype at) -> const QString& { return showOf(at).foldedTitle; },
        [&](qsizetype at) -> const SimilarityProfile& { return showOf(at).profile; }, reference,
        [&](qsizetype at) { return showOf(at).key == ownKey; });
    QList<SeriesPtr> answer;
    answer.reserve(ranked.size());
    for (const qsizetype at : ranked) answer.append(pool[at]);
    showMemo_.insert(memoKey, SimilarMemo<SeriesPtr>{pool, answer, version_});
    return answer;
}

void MediaInfoController::warmSimilarMovies(const ChannelPtr& entry, const QList<ChannelPtr>& pool)
{
    if (!entry || entry->kind() != ContentKind::movie) return;
    const QString url = entry->url();
    if (warmedUrls_.contains(url)) return;
    // Recorded before the remaining checks, so an entry gets one attempt even when its URL names
    // no panel or no candidate is found.
    warmedUrls_.insert(url);
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
    if (!panel) return;
    const QString host = panel->hostKey();
    const std::optional<int> year = movieProfile(*entry).year;
    const QString name = normalizeChannelName(entry->nameView());
    const std::optional<QString>& group = entry->group();

    struct Near {
        int distance;
        ChannelPtr item;
    };
    std::vector<Near> near;
    for (const ChannelPtr& item : pool) {
        // Compares the raw group text, unlike the folded groups in similarMovies(). Two entries
        // without a group count as equal.
        if (item->group() != group) continue;
        const QString itemUrl = item->url();
        if (itemUrl == url || normalizeChannelName(item->nameView()) == name) continue;
        const std::optional<XtreamApi> itemPanel = XtreamApi::fromStreamUrl(itemUrl);
        if (!itemPanel || itemPanel->hostKey() != host) continue;
        const std::optional<QString> streamId = xtreamStreamId(itemUrl);
        // Films already answered are left out here so they do not use up places under warmLimit;
        // this includes those the panel had no details for.
        if (!streamId || movieResults_.contains(mediaMovieKey(*itemPanel, *streamId))) continue;
        const std::optional<int> itemYear = yearFromTitle(item->nameView());
        // For a film of 2010, one from 2008 gets 2 and one from 2015 gets 5. A missing year on
        // either side gives 99, which puts it behind the near ones.
        near.push_back(Near{year && itemYear ? std::abs(*year - *itemYear) : 99, item});
    }
    // The stable sort keeps pool order among equal distances; when no year is known, the first
    // films of the pool are chosen.
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    QList<ChannelPtr> chosen;
    for (size_t i = 0; i < near.size() && i < size_t(warmLimit); ++i) chosen.append(near[i].item);
    if (chosen.isEmpty()) return;
    startDetached(warmMovies(std::move(chosen)), QStringLiteral("No se pudieron precargar películas parecidas"));
}

QCoro::Task<void> MediaInfoController::warmMovies(QList<ChannelPtr> candidates)
{
    const QPointer<MediaInfoController> self(this);
    // One film at a time: each download ends before the next begins, so warming puts at most one
    // request per call on the panel.
    for (const ChannelPtr& item : candidates) {
        // Tested on every round because the controller may have been destroyed during the previous
        // wait, and loadMovie() is called on it.
        if (!self) co_return;
        const QString url = item->url();
        const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
        const std::optional<QString> streamId = xtreamStreamId(url);
        if (!panel || !streamId) continue;
        auto loading = loadMovie(*panel, *streamId, url);
        co_await std::move(loading);
    }
}
