/*
 * Holds details of movies by panel host and stream id and of shows by host, and ranks similar
 * titles from them. ensure starts a coroutine that marks its key as loading, awaits the data,
 * stores a result or a failure time, then unmarks the key and signals. lookup reads those same
 * containers and starts nothing. Each stored result raises version_ and drops the remembered
 * similar titles, since they were ranked with older details. Warming goes through the same movie
 * load, so its guards against repeated loads hold there too.
 */
#include "app/app/media_info_controller.h"

#include "app/loading/media_info_exception.h"
#include "core/epg/channel_name.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

#include <QHashSeed>

#include <algorithm>

namespace {

// The host in the key keeps equal stream ids of two panels apart.
QString mediaMovieKey(const XtreamApi& panel, const QString& streamId)
{
    return panel.hostKey() + QLatin1Char('|') + streamId;
}

// The parameters are taken by value, so the coroutine owns its cache and list and can finish after
// the controller is gone.
QCoro::Task<void> mediaWriteSeriesCache(std::shared_ptr<MediaInfoCache> cache, QString hostKey,
                                        SeriesInfoMapPtr series, QDateTime now)
{
    auto writing = cache->writeSeries(hostKey, series, now);
    co_await std::move(writing);
}

// FNV-1a over a URL's UTF-8 bytes, seeded, the same however the bytes are split: tells at a
// glance which entries of a big pool may be movies with details, without making their URLs.
quint64 similarUrlHash(QByteArrayView head, QByteArrayView rest = {})
{
    // The global seed can differ from one process to the next, so these hashes may be compared
    // within a run but not saved.
    quint64 hash = 1469598103934665603ULL ^ quint64(QHashSeed::globalSeed());
    for (const QByteArrayView part : {head, rest}) {
        for (const char byte : part) {
            // Without the cast, a byte above 127 would be sign-extended where char is signed and
            // would change the upper bits too.
            hash ^= quint8(byte);
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

std::optional<QString> similarPresentText(const QString& text)
{
    // Blank text becomes no value; other text is returned as it came, untrimmed.
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The parts of a profile that the details give.
SimilarityProfile similarDetailProfile(const MediaInfo& info)
{
    // Groups stay empty because they belong to the list entry, not to the details: movieProfileOf
    // adds them, so entries of one movie in different groups can share this profile.
    return SimilarityProfile::of(info.cast, {}, similarPresentText(info.director), info.genres, info.year);
}

} // namespace

MediaInfoController::MediaInfoController(std::shared_ptr<HttpMediaInfoLoader> loader,
                                         std::shared_ptr<MediaInfoCache> cache, QObject* parent,
                                         MediaInfoClocks clocks)
    : QObject(parent), loader_(std::move(loader)), cache_(std::move(cache)), clocks_(std::move(clocks))
{
}

// The status follows from what is held at this moment. An episode passed without its series ends
// as unsupported, like an entry whose URL is no panel stream.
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
        // value gives a null list for a host that has none. Without a load under way that reads as
        // unavailable, the same answer as a list that lacks the show.
        if (!map) return seriesLoading_.contains(host) ? loading : unavailable;
        std::optional<MediaInfo> info = map->findFirst(seriesInfoKeys(series->title));
        return info ? MediaInfoResult{MediaInfoStatus::ready, std::move(info)} : unavailable;
    }
    if (kind == ContentKind::movie) {
        if (const std::optional<QString> streamId = xtreamStreamId(url)) {
            const QString key = mediaMovieKey(*panel, *streamId);
            if (moviesLoading_.contains(key)) return loading;
            const auto held = movieResults_.constFind(key);
            // A movie not asked for yet and one whose load failed both have no entry here, so both
            // read as unavailable.
            return held == movieResults_.cend() ? unavailable : *held;
        }
    }
    return unsupported;
}

void MediaInfoController::ensure(const ChannelPtr& entry, const SeriesPtr& series)
{
    if (!entry) return;
    const QString url = entry->url();
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
    if (!panel) return;
    const ContentKind kind = entry->kind();
    if (kind == ContentKind::series && series) {
        // A QCoro task runs at once up to its first suspension, so the loading mark is set by the
        // time ensure returns. Calling ensure again is cheap: the guards at the start of the load
        // end it without a signal.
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
    // A key with no recorded failure may load at once. With a failure at second 1000, a try at
    // second 1119 is refused and one at 1120 goes through.
    return failed == failures.cend() || clocks_.monotonic() - *failed >= retryPause;
}

QCoro::Task<void> MediaInfoController::loadMovie(XtreamApi panel, QString streamId, QString url)
{
    const QString key = mediaMovieKey(panel, streamId);
    // Nothing suspends between these tests and the loading mark below, so two calls on one thread
    // cannot both start the same load. A held result blocks further loads even when it says
    // unavailable.
    if (movieResults_.contains(key) || moviesLoading_.contains(key) || !canRetry(movieFailedAt_, key))
        co_return;
    moviesLoading_.insert(key);
    emit changed();

    // The controller may be destroyed while the load is awaited. The guarded pointer shows that
    // afterwards, and the local copy keeps the loader alive until then; no member may be touched
    // before the check.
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
        // This kind of failure starts the retry pause; the handler below leaves no trace of the
        // others.
        failed = true;
    } catch (...) {
        // Not a panel's answer: not remembered, so the next ensure asks again.
    }
    if (!self) co_return;
    if (loaded) {
        // similarMovies uses this set to find candidates outside the movie's own group, so a movie
        // without details stays out of it.
        if (info) knownMovieUrls_.insert(url);
        // An answer without details is stored as well, as unavailable, so that the panel is not
        // asked again for this movie.
        movieResults_.insert(key, info ? MediaInfoResult{MediaInfoStatus::ready, std::move(info)}
                                       : MediaInfoResult{MediaInfoStatus::unavailable, std::nullopt});
        movieFailedAt_.remove(key);
        storedResult();
    } else if (failed) {
        movieFailedAt_.insert(key, clocks_.monotonic());
    }
    // The mark goes after the result is stored and before the signal: lookup tests it first and
    // would still answer loading to a screen that reacts to the signal.
    moviesLoading_.remove(key);
    emit changed();
}

QCoro::Task<void> MediaInfoController::loadSeries(XtreamApi panel)
{
    const QString host = panel.hostKey();
    // The same guards as for a movie, but per host: one list serves all shows of the panel.
    if (seriesByHost_.contains(host) || seriesLoading_.contains(host) || !canRetry(seriesFailedAt_, host))
        co_return;
    seriesLoading_.insert(host);
    emit changed();

    const QPointer<MediaInfoController> self(this);
    const std::shared_ptr<HttpMediaInfoLoader> loader = loader_;
    const std::shared_ptr<MediaInfoCache> cache = cache_;
    SeriesInfoMapPtr map;
    bool failed = false;
    // An error while reading the cache is dropped and counts as a miss, so the panel is asked
    // instead.
    try {
        auto reading = cache->readSeries(host, seriesCacheAge, clocks_.utc());
        map = co_await std::move(reading);
    } catch (...) {
    }
    // A list without series ids is of no use to the detail page: it is loaded again.
    if (map && !map->isEmpty() && !map->hasSeriesIds()) map.reset();
    // An empty list from the cache is kept and does not lead here, as the test above drops a list
    // without ids only when it has entries.
    if (!map) {
        try {
            auto loading = loader->series(panel);
            map = co_await std::move(loading);
            // The clock belongs to the controller, so the write is started only while that still
            // exists. It is not awaited, so the list is stored below without waiting for the disk.
            if (map && self)
                startDetached(mediaWriteSeriesCache(cache, host, map, clocks_.utc()),
                              QStringLiteral("No se pudo guardar la lista de series"));
        } catch (const MediaInfoException&) {
            // The pause starts only when the panel's load fails this way; a failed cache read
            // alone does not cause it.
            failed = true;
        } catch (...) {
        }
    }
    if (!self) co_return;
    // A null list that came without this exception is neither stored nor counted as a failure, so
    // the next ensure may try again at once.
    if (map) {
        seriesByHost_.insert(host, map);
        seriesFailedAt_.remove(host);
        // Counted apart from version_, which movie results raise too: the show profiles kept by
        // similarShows thus survive the loading of movies.
        ++seriesVersion_;
        storedResult();
    } else if (failed) {
        seriesFailedAt_.insert(host, clocks_.monotonic());
    }
    seriesLoading_.remove(host);
    emit changed();
}

// Call this after the containers are updated and before the signal, so that a screen reacting to
// it ranks anew. The detail profiles of movies may stay, because loadMovie does not replace a
// result once it is held.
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
    // With a series the entry serves only to find the panel, and the details come from that host's
    // list by title. Otherwise the entry's own stream id leads to a movie result.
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

// Gathers what depends on the entry alone, not on loaded details, which is why these facts can
// outlive a change of version_. An empty movieKey means that the URL names no panel movie.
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
        // A group that folds to nothing stays unset, so that entries with such groups do not count
        // as sharing one.
        if (!folded.isEmpty()) facts.foldedGroup = std::move(folded);
    }
    facts.nameYear = yearFromTitle(entry.nameView());
    return facts;
}

SimilarityProfile MediaInfoController::movieProfileOf(const Channel& entry, const MovieFacts& facts) const
{
    Q_UNUSED(entry);
    SimilarityProfile profile;
    // The end iterator stands for no details, both for an empty key and for a movie without a
    // result.
    const auto held = facts.movieKey.isEmpty() ? movieResults_.cend() : movieResults_.constFind(facts.movieKey);
    if (held != movieResults_.cend() && held->info) {
        auto known = movieDetailProfiles_.constFind(facts.movieKey);
        // The detail part is built once per movie and then copied, so the group and year set below
        // do not reach the kept profile.
        if (known == movieDetailProfiles_.cend())
            known = movieDetailProfiles_.insert(facts.movieKey, similarDetailProfile(*held->info));
        profile = *known;
    }
    if (facts.foldedGroup) profile.groups = QStringList{*facts.foldedGroup};
    // The year from the details wins; the one in the title fills the gap.
    if (!profile.year) profile.year = facts.nameYear;
    return profile;
}

SimilarityProfile MediaInfoController::showProfile(const Series& series) const
{
    // The first episode's URL tells which panel the show belongs to. A show without episodes is
    // described by its groups and the year in its title.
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

QList<ChannelPtr> MediaInfoController::similarMovies(const ChannelPtr& entry, const QList<ChannelPtr>& pool) const
{
    if (!entry) return {};
    const QString memoKey = QStringLiteral("m|") + entry->url();
    const auto memo = movieMemo_.constFind(memoKey);
    // Pools are compared by buffer address and size, not entry by entry. The memo holds a copy of
    // its pool that shares the buffer, so the address cannot be reused meanwhile, and a list
    // changed elsewhere detaches to another address.
    if (memo != movieMemo_.cend() && memo->version == version_ && memo->pool.constData() == pool.constData() &&
        memo->pool.size() == pool.size())
        return memo->answer;
    ++similarComputations_;

    // Facts are kept per entry of one pool; the held copy keeps those entries alive.
    if (movieFactsPool_.constData() != pool.constData() || movieFactsPool_.size() != pool.size()) {
        movieFactsCache_.clear();
        movieFactsPool_ = pool;
    }
    const auto factsOf = [this](const ChannelPtr& item) -> const MovieFacts& {
        // Keyed by the raw pointer; the shared pointer stored beside the facts keeps the entry
        // alive, so its address cannot pass to another one.
        auto found = movieFactsCache_.find(item.get());
        if (found == movieFactsCache_.end())
            found = movieFactsCache_.insert(item.get(), std::make_pair(item, movieFacts(*item)));
        return found->second;
    };

    // Worked out directly, as the entry need not be part of the pool.
    const MovieFacts own = movieFacts(*entry);
    const std::optional<QString>& referenceGroup = own.foldedGroup;
    QSet<quint64> knownHashes;
    knownHashes.reserve(knownMovieUrls_.size());
    // Hashed from the whole URL, while the pool's entries below give theirs in two pieces; both
    // ways yield the same value.
    for (const QString& url : knownMovieUrls_) knownHashes.insert(similarUrlHash(url.toUtf8()));

    // Entries of a run share their group's text: it is folded once per call.
    QHash<const void*, bool> groupMatches;
    // Remembers the last group buffer and its outcome, so a run of entries sharing one buffer
    // skips even the hash lookup. Equal text in another buffer is just folded again.
    const void* lastGroup = nullptr;
    bool lastMatch = false;
    QList<ChannelPtr> candidates;
    for (const ChannelPtr& item : pool) {
        bool candidate = false;
        if (referenceGroup && item->group()) {
            const void* group = item->group()->constData();
            if (group != lastGroup || !lastGroup) {
                const auto seen = groupMatches.constFind(group);
                lastMatch = seen != groupMatches.cend()
                                ? *seen
                                : *groupMatches.insert(group, foldSimilarityName(*item->group()) == *referenceGroup);
                lastGroup = group;
            }
            candidate = lastMatch;
        }
        if (!candidate && !knownHashes.isEmpty()) {
            const Channel::Utf8 url = item->urlUtf8();
            // Different URLs can share a hash, so a hit is confirmed with the full URL, which is
            // built only then.
            candidate = knownHashes.contains(similarUrlHash(url.head, url.rest)) && knownMovieUrls_.contains(item->url());
        }
        if (candidate) candidates.append(item);
    }

    const SimilarityProfile reference = movieProfileOf(*entry, own);
    QList<ChannelPtr> answer = recommendSimilar(
        candidates, [](const ChannelPtr& item) { return item->nameView(); },
        [&](const ChannelPtr& item) { return movieProfileOf(*item, factsOf(item)); }, reference,
        [&](const ChannelPtr& item) {
            // Marks the movie itself, also when it is listed again under another URL with the same
            // normalized name.
            const MovieFacts& facts = factsOf(item);
            return facts.url == own.url || facts.normalizedName == own.normalizedName;
        });
    // An empty answer is remembered too, so a movie without matches is not ranked again until the
    // pool or version_ changes.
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
        showCache_.pool = pool;
        showCache_.seriesVersion = seriesVersion_;
        // One empty slot per pool position; showOf fills it when the position is first asked for.
        showCache_.shows.assign(size_t(pool.size()), std::nullopt);
    }
    const auto showOf = [this, &pool](qsizetype at) -> const std::pair<QString, SimilarityProfile>& {
        auto& held = showCache_.shows[size_t(at)];
        // The slots are not resized during the ranking, so a returned reference stays valid while
        // others are filled.
        if (!held) held.emplace(showKey(pool[at]->title), showProfile(*pool[at]));
        return *held;
    };

    QList<qsizetype> positions;
    positions.reserve(pool.size());
    for (qsizetype i = 0; i < pool.size(); ++i) positions.append(i);
    const SimilarityProfile reference = showProfile(*series);
    // Positions are ranked instead of shows, so that the callbacks reach the kept profile by
    // index; a show with the same key as this one is marked as itself.
    const QList<qsizetype> ranked = recommendSimilar(
        positions, [&pool](qsizetype at) { return QStringView(pool[at]->title); },
        [&](qsizetype at) -> const SimilarityProfile& { return showOf(at).second; }, reference,
        [&](qsizetype at) { return showOf(at).first == ownKey; });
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
    // Marked before the other checks, so a movie is warmed at most once per controller, even when
    // no neighbor is found.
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
        // Groups are compared as written, not folded as in similarMovies, and two entries without
        // a group count as equal.
        if (item->group() != group) continue;
        const QString itemUrl = item->url();
        if (itemUrl == url || normalizeChannelName(item->nameView()) == name) continue;
        const std::optional<XtreamApi> itemPanel = XtreamApi::fromStreamUrl(itemUrl);
        // Neighbors on another host are left out, so warming sends requests to this movie's panel
        // alone.
        if (!itemPanel || itemPanel->hostKey() != host) continue;
        const std::optional<QString> streamId = xtreamStreamId(itemUrl);
        // Held results need no load. A movie that is loading or waiting out its retry pause still
        // passes and takes a place, but loadMovie returns at once for it.
        if (!streamId || movieResults_.contains(mediaMovieKey(*itemPanel, *streamId))) continue;
        const std::optional<int> itemYear = yearFromTitle(item->nameView());
        // Years 1999 and 2003 give a distance of 4. When either year is unknown the distance is
        // 99, which puts the entry behind those with a close year.
        near.push_back(Near{year && itemYear ? std::abs(*year - *itemYear) : 99, item});
    }
    // A stable sort keeps the pool's order among equal distances, so the choice is the same for
    // the same pool.
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    QList<ChannelPtr> chosen;
    for (size_t i = 0; i < near.size() && i < size_t(warmLimit); ++i) chosen.append(near[i].item);
    if (chosen.isEmpty()) return;
    startDetached(warmMovies(std::move(chosen)), QStringLiteral("No se pudieron precargar películas parecidas"));
}

QCoro::Task<void> MediaInfoController::warmMovies(QList<ChannelPtr> candidates)
{
    const QPointer<MediaInfoController> self(this);
    // Each load is awaited before the next starts, so this loop has at most one request open. A
    // failed one does not end it, since loadMovie handles the loader's exceptions itself.
    for (const ChannelPtr& item : candidates) {
        // The controller may have gone during the previous load, so this is tested before each
        // call on it.
        if (!self) co_return;
        const QString url = item->url();
        const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
        const std::optional<QString> streamId = xtreamStreamId(url);
        if (!panel || !streamId) continue;
        auto loading = loadMovie(*panel, *streamId, url);
        co_await std::move(loading);
    }
}
