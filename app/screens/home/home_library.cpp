/*
 * Gives the home screen its favorites, history rows, "continue watching" and "up next" for the
 * chosen source, leaving out adult content while the parental lock is on. Favorites go through two
 * layers: favoritesFound keeps one lookup per key of the book and a version number, and
 * favoriteEntries keeps a list per kind that it patches or rebuilds by that version. historyRows
 * keeps its rows per kind in a similar way. Toggles and removals go to the library controller and
 * touch no memo here; the next read notices the change by comparing books, storage and index.
 */
#include "app/screens/home/home_library.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSet>

#include <algorithm>

#include "app/app/app_controller.h"
#include "app/organize/channel_organizer.h"
#include "app/library/library_controller.h"
#include "app/parental/parental_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_dialogs.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

namespace {

ContentKind homeLibraryKindOfTab(HomeController::Tab tab)
{
    switch (tab) {
    case HomeController::Tab::live:
        return ContentKind::live;
    case HomeController::Tab::movies:
        return ContentKind::movie;
    case HomeController::Tab::series:
        return ContentKind::series;
    }
    // Reached for a value that none of the cases names.
    return ContentKind::live;
}

bool homeLibrarySharesGroup(const Series& a, const Series& b)
{
    // One common group is enough; a show without groups shares none, not even with itself.
    for (const QString& group : a.groups)
        if (b.groups.contains(group)) return true;
    return false;
}

// A series' key is never an entry's.
bool homeLibraryIsEntryKey(const QString& key)
{
    return !key.startsWith(QLatin1String("show:"));
}

int homeLibraryKindSlot(ContentKind kind)
{
    // The position in favoritesOfKind_ and historyRows_: live 0, movie 1, anything else 2. Both
    // arrays need a place for each of the three.
    return kind == ContentKind::live ? 0 : kind == ContentKind::movie ? 1 : 2;
}

} // namespace

HomeLibrary::HomeLibrary(HomeController& home, QObject* parent)
    : QObject(parent), home_(home), rules_(HomeLibraryRules::library())
{
    // The QML engine may take over and garbage-collect a parentless object returned to it by an
    // invokable; explicit C++ ownership rules that out.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void HomeLibrary::setRules(HomeLibraryRules rules)
{
    // A rule left empty takes the library's own, so continueFor and upNextFor can call theirs
    // without checking. A caller may thus replace a single rule and leave the others unset.
    const HomeLibraryRules library = HomeLibraryRules::library();
    rules_ = std::move(rules);
    if (!rules_.suggestions) rules_.suggestions = library.suggestions;
    if (!rules_.continueWatching) rules_.continueWatching = library.continueWatching;
    if (!rules_.afterMovie) rules_.afterMovie = library.afterMovie;
    if (!rules_.afterEpisode) rules_.afterEpisode = library.afterEpisode;
}

// --- what the lock hides ---

bool HomeLibrary::restricted(const ChannelIndex& index) const
{
    // With no adult content in the index there is nothing to filter, so the lock alone does not
    // restrict.
    return home_.parental().locked() && index.hasAdultContent();
}

bool HomeLibrary::lockedAdult(const Channel& entry) const
{
    // An organized entry marked adult stays hidden whatever its category is called.
    const ChannelOrganizer& organizer = home_.controller().organizer();
    // With the organizer off, or no organization at hand, no entry counts as marked; the index's
    // own adult groups still apply in isHidden.
    if (!organizer.enabled()) return false;
    const LiveOrganizationPtr organization = organizer.organization();
    if (!organization) return false;
    const LiveEntryPtr organized = organization->entryOf(entry);
    return organized && organized->adult;
}

bool HomeLibrary::isHidden(const Channel& entry, const ChannelIndex& index) const
{
    if (!home_.parental().locked()) return false;
    // Two independent sources of the mark: the index's adult categories for every kind, then the
    // organizer's mark for live entries. The second is asked even when the index holds no adult
    // content.
    if (index.hasAdultContent() && index.isAdultChannel(entry)) return true;
    return entry.kind() == ContentKind::live && lockedAdult(entry);
}

bool HomeLibrary::isHiddenShow(const Series& series, const ChannelIndex& index) const
{
    if (!restricted(index)) return false;
    const QSet<QString>& adult = index.adultGroups();
    // A single adult group hides the show: one listed under both a drama group and an adult group
    // is hidden.
    return std::any_of(series.groups.begin(), series.groups.end(),
                       [&adult](const QString& group) { return adult.contains(group); });
}

// --- lists ---

std::optional<HomeLibrary::KeysToWarm> HomeLibrary::keysToWarm(const std::shared_ptr<ChannelIndex>& index,
                                                              const QString& source)
{
    const FavoriteBook& favorites = home_.library().favorites(source);
    const QList<HistoryEntry>& history = home_.library().history(source).entries();
    const QList<ViewEvent>& events = home_.controller().habits().log(source).events();
    // The index remembers every key it was given; a heavy library's thousands of favorites are
    // given once per index, later rebuilds give only what changed (books are replaced on a
    // change, never altered, so an unchanged list is the same storage).
    WarmedKeys& last = warmed_;
    // The weak pointer of a destroyed index locks to null, so a new index at the same address is
    // not taken for the old one.
    const bool sameIndex = last.index.lock() == index && last.source == source;
    const bool sameFavorites = sameIndex && favorites.isSameBook(last.favorites);
    const bool sameHistory = sameIndex && history.isSharedWith(last.history) && events.isSharedWith(last.events);
    // No value means that nothing changed since the last call, so the caller has nothing to give
    // the index.
    if (sameFavorites && sameHistory) return std::nullopt;

    KeysToWarm warm;
    if (!sameFavorites) {
        // A step exists only between books one key apart. For another index or source the old book
        // says nothing about what was given, so the whole book goes.
        const std::optional<FavoriteBook::Step> step = sameIndex ? favorites.stepFrom(last.favorites) : std::nullopt;
        // One star more or less: a removed key was given already. Otherwise the whole book (the
        // index drops the keys it was given already).
        if (!step)
            warm.favorites = favorites;
        else if (step->added && homeLibraryIsEntryKey(step->key))
            warm.keys.append(step->key);
    }
    // History and events are sent together when either changed: with 40 history lines and 60
    // events, one new event sends all 101 keys.
    if (!sameHistory) {
        for (const HistoryEntry& item : history)
            warm.keys.append(item.key);
        for (const ViewEvent& event : events)
            warm.keys.append(event.key);
    }
    // The next call measures its changes from this snapshot, so the returned keys must reach the
    // index: a dropped result is not offered again while the lists stay the same.
    last.index = index;
    last.source = source;
    last.favorites = favorites;
    last.history = history;
    last.events = events;
    return warm;
}

QStringList HomeLibrary::favoriteKeysToWarm(const FavoriteBook& favorites, QStringList keys)
{
    // Room for the largest case; show keys are skipped below, so fewer may be added.
    keys.reserve(keys.size() + favorites.size());
    for (const QString& key : favorites)
        if (homeLibraryIsEntryKey(key)) keys.append(key);
    return keys;
}

QList<ChannelPtr> HomeLibrary::favoriteEntries(const ChannelIndex& index, ContentKind kind) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return {};
    const FoundFavorites& found = favoritesFound(index, *source);
    const bool canHide = home_.parental().locked();
    const auto shown = [&](const FoundFavorite& one) {
        // An unfound key has a null entry and is left out, whatever kind its placeholder carries.
        return one.entry && one.kind == kind && !(canHide && isHidden(*one.entry, index));
    };
    const auto filtered = [&] {
        QList<ChannelPtr> entries;
        for (const FoundFavorite& one : found.entries)
            if (shown(one)) entries.append(one.entry);
        return entries;
    };
    // Under the lock the list is filtered anew on each call and the memo is left alone, so hidden
    // entries never enter or leave it by way of the lock.
    if (canHide) return filtered();

    // Nothing is hidden while the lock is off: the same lookups give the same list, and one key
    // more or less changes it by that key.
    FavoritesOfKind& memo = favoritesOfKind_[homeLibraryKindSlot(kind)];
    // The version rises whenever the looked-up answers may differ, so an equal version means the
    // same list.
    if (memo.version == found.version) return memo.entries;
    // The recorded change only leads from the previous version to this one. A memo at version 6
    // can be patched to 7; one still at 5 missed a change and is rebuilt.
    if (found.change && memo.version + 1 == found.version) {
        const FoundFavorites::Change& change = *found.change;
        bool applied = true;
        // A changed key of another kind, or one without an entry, does not touch this list; only
        // its version moves on.
        if (shown(change.entry)) {
            // Entries before the change's position are the same in both versions.
            qsizetype at = 0;
            for (qsizetype i = 0; i < change.at; ++i)
                if (shown(found.entries.at(i))) ++at;
            if (change.added)
                memo.entries.insert(at, change.entry.entry);
            else if (at < memo.entries.size() && memo.entries.at(at) == change.entry.entry)
                memo.entries.remove(at);
            else
                applied = false;
        }
        if (applied) {
            memo.version = found.version;
            return memo.entries;
        }
    }
    memo.entries = filtered();
    memo.version = found.version;
    return memo.entries;
}

const HomeLibrary::FoundFavorites& HomeLibrary::favoritesFound(const ChannelIndex& index,
                                                               const QString& source) const
{
    const FavoriteBook& book = home_.library().favorites(source);
    FoundFavorites& last = favoritesFound_;
    // Version 0 means nothing was looked up yet. The index must be owned by a shared_ptr:
    // otherwise weak_from_this is empty, this never matches and every call looks all keys up
    // again.
    const bool sameIndex = last.version != 0 && last.index.lock().get() == &index && last.source == source;
    // The index only learns keys: one it did not know may be found once it found more.
    const bool learned = sameIndex && last.missing > 0 && index.foundKeyCount() != last.foundKeys;
    // The same book over the same index, and nothing new to ask: the last answer stands.
    if (sameIndex && !learned && book.isSameBook(last.book)) return last;
    if (index.isBig() && index.foundKeyCount() == 0) {
        // A big index finds keys on a worker: before it found any, every key is unknown, and
        // a heavy library's thousands are not asked one by one.
        last.index = index.weak_from_this();
        last.source = source;
        last.book = book;
        last.foundKeys = 0;
        // Left empty on purpose: the size no longer matches the book's, so once the index has
        // found a key, `asked` is false and the full lookup below runs. A nonzero `missing` is
        // what lets `learned` notice that moment.
        last.entries.clear();
        last.missing = book.size();
        last.change.reset();
        ++last.version;
        return last;
    }
    // The entries stand for the book's keys one by one, unless they were never asked.
    const bool asked = last.entries.size() == last.book.size();
    const KeyLookup lookup = index.byKey();
    const auto look = [&lookup](const QString& key) {
        ChannelPtr entry = lookup(key);
        // A key without an entry gets live as a mere placeholder; readers must test the entry
        // before the kind.
        const ContentKind kind = entry ? entry->kind() : ContentKind::live;
        return FoundFavorite{std::move(entry), kind};
    };
    // Only an entry's key may be found later.
    const auto unknown = [](const QString& key, const FoundFavorite& found) {
        return !found.entry && homeLibraryIsEntryKey(key);
    };
    const std::optional<FavoriteBook::Step> step = sameIndex ? book.stepFrom(last.book) : std::nullopt;

    // The shortcut needs answers that line up with the old book, and a new book that is the same
    // or one key away. Anything else falls through to the full lookup.
    if (sameIndex && asked && (step || book.isSameBook(last.book))) {
        // A toggle adds one key or removes one: every other key keeps its answer where it stands.
        std::optional<FoundFavorites::Change> change;
        if (step) {
            // For an addition the position is where the key stands in the new book, for a removal
            // where it stood in the old one.
            FoundFavorites::Change one{step->added, step->position, {}};
            if (one.added) {
                one.entry = look(step->key);
                last.entries.insert(one.at, one.entry);
                if (unknown(step->key, one.entry)) ++last.missing;
            } else {
                // The removed answer is kept in the change, since favoriteEntries needs its kind
                // and entry to find what to drop.
                one.entry = last.entries.takeAt(one.at);
                if (unknown(step->key, one.entry)) --last.missing;
            }
            change = std::move(one);
        }
        if (learned) {
            // Only the keys it did not know are asked again.
            bool found = false;
            qsizetype missing = 0;
            // The walk pairs the book's keys with last.entries by position, so it has to come
            // after the step has brought the entries in line with the new book.
            auto key = book.begin();
            for (FoundFavorite& one : last.entries) {
                // Missing show keys are passed over: they are no entry's, so asking again could
                // not find them.
                if (!one.entry && unknown(*key, one)) {
                    one = look(*key);
                    if (one.entry)
                        found = true;
                    else
                        ++missing;
                }
                ++key;
            }
            last.missing = missing;
            last.foundKeys = index.foundKeyCount();
            // More than the one key changed.
            if (found) change.reset();
            // With the same book and nothing new found, the version stays, so the lists per kind
            // remain valid; only the counters have moved.
            if (!found && !step) return last;
        }
        last.book = book;
        // An empty change together with a raised version makes favoriteEntries rebuild rather than
        // patch.
        last.change = std::move(change);
        ++last.version;
        return last;
    }

    // The full lookup, for the first call, another index or source, a book more than one key away,
    // or keys that were never asked. It runs into a new list, which then replaces the old answers.
    QList<FoundFavorite> found;
    found.reserve(book.size());
    qsizetype missing = 0;
    for (const QString& key : book) {
        found.append(look(key));
        if (unknown(key, found.constLast())) ++missing;
    }
    // Held weakly, so that this memo does not keep a replaced index alive.
    last.index = index.weak_from_this();
    last.source = source;
    last.book = book;
    last.foundKeys = index.foundKeyCount();
    last.entries = std::move(found);
    last.missing = missing;
    last.change.reset();
    ++last.version;
    return last;
}

QList<SeriesPtr> HomeLibrary::favoriteShows(const ChannelIndex& index) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return {};
    const QHash<QString, SeriesPtr>& shows = index.showsByKey();
    QList<SeriesPtr> found;
    // Keeps the book's order. Keys of channels and movies are in the same book; they are not among
    // the shows and are skipped as null.
    for (const QString& key : home_.library().favorites(*source)) {
        const SeriesPtr series = shows.value(key);
        if (!series || isHiddenShow(*series, index)) continue;
        found.append(series);
    }
    return found;
}

QList<HomeHistoryRow> HomeLibrary::historyRows(const ChannelIndex& index, ContentKind kind) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return {};
    const QList<HistoryEntry>& history = home_.library().history(*source).entries();
    // Nothing is hidden while the lock is off: the same history over the same index, every key
    // found, gives the same rows.
    const bool canHide = home_.parental().locked();
    HistoryRowsOfKind& last = historyRows_[homeLibraryKindSlot(kind)];
    // An empty stored history marks the memo as unset, so an empty history is simply walked again.
    if (!canHide && !last.history.isEmpty() && history.isSharedWith(last.history) &&
        last.index.lock().get() == &index && last.source == *source)
        return last.rows;
    const KeyLookup lookup = index.byKey();
    QList<HomeHistoryRow> rows;
    bool everyKeyFound = true;
    for (const HistoryEntry& item : history) {
        const ChannelPtr entry = lookup(item.key);
        // Counts keys of every kind, since an entry not found yet could turn out to be of this
        // one.
        everyKeyFound = everyKeyFound && entry;
        if (!entry || entry->kind() != kind || isHidden(*entry, index)) continue;
        rows.append({item.key, entry, dateTimeOf(item.time)});
    }
    // Rows built under the lock may lack hidden entries, and a key unknown today may be found
    // later without the history changing. Neither result may be reused, so the memo is unset
    // instead.
    if (!canHide && everyKeyFound) {
        last.index = index.weak_from_this();
        last.source = *source;
        last.history = history;
        last.rows = rows;
    } else {
        last.history.clear();
    }
    return rows;
}

QList<ContinueItem> HomeLibrary::continueFor(const HomeView& view, const std::shared_ptr<ChannelIndex>& index,
                                             bool tall) const
{
    const std::optional<QString> source = home_.sourceId();
    // Only the unlocked "all" view of a tall layout gets the row, and the live tab none.
    if (!tall || !index || !source || view.kind != HomeViewKind::all || view.locked) return {};
    if (home_.tab() == HomeController::Tab::live) return {};
    const ContentKind kind = homeLibraryKindOfTab(home_.tab());
    const ChannelIndex& shown = *index;
    LibraryController& library = home_.library();
    const QString sourceId = *source;
    // The functions passed here borrow the index and the library by reference, so a rule may use
    // them during the call but must not keep them.
    return rules_.continueWatching(
        index->byKey(),
        [this, &shown, kind](const Channel& entry) { return entry.kind() != kind || isHidden(entry, shown); },
        library.history(sourceId).entries(),
        [&library, sourceId](const QString& key) { return library.progressOf(sourceId, key); },
        index->showOfEpisodeFunction());
}

std::optional<UpNext> HomeLibrary::upNextFor(const ChannelPtr& item, const std::shared_ptr<ChannelIndex>& index) const
{
    if (!index || !item || item->kind() == ContentKind::live) return std::nullopt;
    const std::optional<QString> source = home_.sourceId();
    const QList<HistoryEntry> history =
        source ? home_.library().history(*source).entries() : QList<HistoryEntry>();
    QSet<QString> watched;
    // Every key of the history goes in, whatever its kind and however much of it was watched.
    for (const HistoryEntry& line : history)
        watched.insert(line.key);
    const bool isRestricted = restricted(*index);
    const Catalog& catalog = index->catalog();

    if (item->kind() == ContentKind::movie) {
        const ChannelCategory* category = nullptr;
        // The first category with the movie's group name wins; without one, all the catalog's
        // movies stand in for it.
        for (const ChannelCategory& candidate : catalog.movieCategories) {
            if (candidate.name == item->group()) {
                category = &candidate;
                break;
            }
        }
        QList<ChannelPtr> list = category ? category->items : catalog.movies;
        // The list is a copy, so removing adult entries leaves the catalog as it was.
        if (isRestricted)
            list.removeIf([&index](const ChannelPtr& entry) { return index->isAdultChannel(*entry); });
        const QList<ChannelPtr>& pool = isRestricted ? index->moviesSafe() : catalog.movies;
        return rules_.afterMovie(list, item, pool, watched);
    }

    // An entry that belongs to no known show has nothing to follow it.
    const SeriesPtr series = index->showOfEpisode(*item);
    if (!series) return std::nullopt;
    QSet<QString> exclude;
    const KeyLookup lookup = index->byKey();
    for (const HistoryEntry& line : history) {
        const ChannelPtr entry = lookup(line.key);
        if (!entry || entry->kind() != ContentKind::series) continue;
        // Collects shows, not episodes: three watched episodes of one show give a single key. The
        // current show is in the set too once one of its episodes is in the history.
        if (const SeriesPtr watchedSeries = index->showOfEpisode(*entry))
            exclude.insert(showKey(watchedSeries->title));
    }
    QList<SeriesPtr> related;
    for (const SeriesPtr& candidate : isRestricted ? index->seriesSafe() : catalog.series)
        if (homeLibrarySharesGroup(*candidate, *series)) related.append(candidate);
    return rules_.afterEpisode(series, item, related, exclude);
}

int HomeLibrary::watchedCount(const Series& series) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return 0;
    const ProgressBook book = home_.library().progress(*source);
    // Without any progress the count is 0, which spares building a key for every episode.
    if (book.isEmpty()) return 0;
    QStringList keys;
    keys.reserve(series.episodes.size());
    for (const Episode& episode : series.episodes)
        keys.append(contentKey(*episode.channel));
    return book.completedCount(keys);
}

// --- favorites ---

bool HomeLibrary::isFavoriteChannel(const Channel& entry) const
{
    const std::optional<QString> source = home_.sourceId();
    // Without a source nothing is a favorite.
    return source && home_.library().isFavorite(*source, home_.keyOf(entry));
}

QCoro::Task<void> HomeLibrary::toggleFavoriteChannel(ChannelPtr entry)
{
    const std::optional<QString> source = home_.sourceId();
    // Nothing of this object is read after the wait, so it needs no guard pointer as
    // confirmClearHistory does.
    if (!source || !entry) co_return;
    QCoro::Task<bool> toggling = home_.library().toggleFavorite(*source, home_.keyOf(*entry));
    co_await std::move(toggling);
}

bool HomeLibrary::isFavoriteShow(const Series& series) const
{
    const std::optional<QString> source = home_.sourceId();
    // The key comes from the title alone, so two shows with the same title in one source share
    // their star.
    return source && home_.library().isFavorite(*source, showKey(series.title));
}

QCoro::Task<void> HomeLibrary::toggleFavoriteShow(SeriesPtr series)
{
    const std::optional<QString> source = home_.sourceId();
    if (!source || !series) co_return;
    QCoro::Task<bool> toggling = home_.library().toggleFavorite(*source, showKey(series->title));
    co_await std::move(toggling);
}

std::optional<FavoriteToggle> HomeLibrary::favoriteToggle(const ChannelPtr& entry, const ChannelIndex* index)
{
    const std::optional<QString> source = home_.sourceId();
    if (!entry || !source) return std::nullopt;
    const AppLocalizations& texts = home_.l10n();
    FavoriteToggle toggle;
    // An episode toggles its whole show, with labels that say so. Without an index the show cannot
    // be known, and the entry's own key is used.
    const SeriesPtr series = index ? index->showOfEpisode(*entry) : nullptr;
    if (series) {
        toggle.key = showKey(series->title);
        toggle.addLabel = texts.favoritesAddSeries();
        toggle.removeLabel = texts.favoritesRemoveSeries();
    } else {
        toggle.key = home_.keyOf(*entry);
        toggle.addLabel = texts.favoritesAdd();
        toggle.removeLabel = texts.favoritesRemove();
    }
    // The two functions may outlive the home, so they hold a guarded pointer and copies of the
    // source and key. They go on acting on this source even if another is chosen later, and
    // isFavorite reads the current state at each call.
    QPointer<LibraryController> library(&home_.library());
    const QString sourceId = *source;
    const QString key = toggle.key;
    toggle.isFavorite = [library, sourceId, key] { return library && library->isFavorite(sourceId, key); };
    toggle.toggle = [library, sourceId, key] {
        if (!library) return;
        startDetached(library->toggleFavorite(sourceId, key), QStringLiteral("No se pudo cambiar el favorito"));
    };
    return toggle;
}

// --- history ---

void HomeLibrary::removeFromHistory(const QString& key)
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return;
    // The removal runs on its own and may still be pending on return; callers must not count on
    // the entry being gone.
    startDetached(home_.library().removeFromHistory(*source, key),
                  QStringLiteral("No se pudo quitar del historial"));
}

QCoro::Task<bool> HomeLibrary::confirmClearHistory()
{
    const std::optional<QString> source = home_.sourceId();
    if (!source || home_.disposed()) co_return false;
    // The question can stay open while the screen is torn down, so both this object and the home
    // are checked again after the wait.
    QPointer<HomeLibrary> self(this);
    auto asking = home_.dialogs().askClearHistory();
    const std::optional<bool> answer = co_await std::move(asking);
    // Only a clear yes goes on; a no and a dialog closed without an answer both end here.
    if (!self || home_.disposed() || answer != true) co_return false;
    // The source asked about, even if another was chosen while the question was open.
    QPointer<ViewingHabitsController> habits(&home_.controller().habits());
    auto clearing = home_.library().clearHistory(*source);
    co_await std::move(clearing);
    // The history is already cleared by now, so the answer is true even though the viewing log can
    // no longer be reached.
    if (!habits) co_return true;
    auto forgetting = habits->clear(*source);
    co_await std::move(forgetting);
    co_return true;
}

void HomeLibrary::requestClearHistory()
{
    // For callers that cannot wait: the question and the clearing run on their own, and whether
    // anything was cleared is not reported back.
    startDetached(confirmClearHistory(), QStringLiteral("No se pudo borrar el historial"));
}
