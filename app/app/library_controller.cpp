/*
 * Keeps favorites, history and progress in one in-memory hash keyed by source id. Reads go through
 * value or constFind, so asking about an unknown source adds no entry, while toggling or recording
 * creates it through the index operator. The coroutines await nothing, so a change and its signal
 * are complete when the call returns.
 */
#include "app/app/library_controller.h"

#include <cmath>

namespace {

// What a progress badge shows: untouched, the 5 % step of the watched share, or completed.
int libraryShownState(const std::optional<WatchProgress>& progress)
{
    if (!progress || progress->isUntouched()) return -1;
    if (progress->completed) return 100;
    // A share of 0.37 gives 7.4 and so step 7, the same as 0.39, while 0.41 gives 8. Completed is
    // 100 and untouched -1, both outside the steps 0 to 20 of a share between 0 and 1.
    return int(std::floor(progress->fraction() * 20));
}

} // namespace

LibraryController::LibraryController(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
}

LibraryController::~LibraryController() = default;

QStringList LibraryController::favorites(const QString& sourceId) const
{
    return books_.value(sourceId).favorites;
}

bool LibraryController::isFavorite(const QString& sourceId, const QString& key) const
{
    const auto found = books_.constFind(sourceId);
    return found != books_.constEnd() && found->favorites.contains(key);
}

QCoro::Task<void> LibraryController::toggleFavorite(QString sourceId, QString key)
{
    QStringList& favorites = books_[sourceId].favorites;
    // removeOne tells whether the key was there, so one call both tests and removes.
    if (!favorites.removeOne(key)) favorites.prepend(key);
    emit changed();
    co_return;
}

QList<HistoryItem> LibraryController::history(const QString& sourceId) const
{
    return books_.value(sourceId).history;
}

QCoro::Task<void> LibraryController::recordWatched(QString sourceId, QString key)
{
    QList<HistoryItem>& history = books_[sourceId].history;
    // Dropping the old line first keeps one line per key and moves a title watched again to the
    // front.
    history.removeIf([&key](const HistoryItem& item) { return item.key == key; });
    history.prepend(HistoryItem{key, now().toUTC()});
    while (history.size() > historyCap)
        history.removeLast();
    emit changed();
    co_return;
}

QCoro::Task<void> LibraryController::removeFromHistory(QString sourceId, QString key)
{
    const auto found = books_.find(sourceId);
    if (found == books_.end()) co_return;
    // Both removals run before the test below; joined in one condition, a removed history line
    // would leave the progress in place.
    const bool fromHistory =
        found->history.removeIf([&key](const HistoryItem& item) { return item.key == key; }) > 0;
    const bool fromProgress = found->progress.remove(key);
    if (fromHistory || fromProgress) emit changed();
}

QCoro::Task<void> LibraryController::clearHistory(QString sourceId)
{
    const auto found = books_.find(sourceId);
    if (found == books_.end() || (found->history.isEmpty() && found->progress.isEmpty())) co_return;
    found->history.clear();
    found->progress = ProgressBook();
    emit changed();
}

std::optional<WatchProgress> LibraryController::progressOf(const QString& sourceId, const QString& key) const
{
    const auto found = books_.constFind(sourceId);
    if (found == books_.constEnd()) return std::nullopt;
    return found->progress.valueOf(key);
}

ProgressBook LibraryController::progressBook(const QString& sourceId) const
{
    return books_.value(sourceId).progress;
}

QCoro::Task<void> LibraryController::recordProgress(QString sourceId, QString key,
                                                    std::chrono::microseconds duration, bool ended, bool,
                                                    std::chrono::microseconds position)
{
    if (duration.count() <= 0) co_return;
    ProgressBook& book = books_[sourceId].progress;
    // Copied before record replaces it, as the comparison below needs the old state.
    const std::optional<WatchProgress> previous = book.valueOf(key);
    const WatchProgress next = WatchProgress::observe(duration, ended, now(), position, previous);
    book.record(key, next);
    // The progress is already recorded here even when no signal follows.
    if (libraryShownState(previous) != libraryShownState(next)) emit changed();
}

QCoro::Task<void> LibraryController::flushProgress()
{
    co_return;
}
