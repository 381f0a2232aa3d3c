/*
 * Holds favourites, watch history and progress in memory, one book per source, and mirrors each
 * kind to its own setting in the key-value store. The constructor reads the three settings;
 * afterwards reads come from memory. A change replaces the source's book, announces it with
 * `changed` where it shows, and then writes the whole kind for all sources. Frequent progress
 * updates are held back between saves and marked dirty until `flushProgress` or the next due save
 * writes them.
 */
#include "app/library/library_controller.h"

#include <cmath>

#include "core/library/library_json.h"

namespace {

// What a progress badge shows: untouched, the 5 % step of the watched share, or completed.
int libraryShownState(const std::optional<WatchProgress>& progress)
{
    if (!progress || progress->isUntouched()) return -1;
    if (progress->completed) return 100;
    // Steps run from 0 to 20, so 100 for completed cannot clash with one. A share of 0.37 gives
    // 7.4 and 0.39 gives 7.8, both step 7, so moving between them changes nothing on screen.
    return int(std::floor(progress->fraction() * 20));
}

// The pointer leads into the list and holds only until the list is next changed. Null means the
// source has no book.
template <typename Book>
const Book* libraryBookOf(const QList<std::pair<QString, Book>>& books, const QString& id)
{
    for (const auto& [source, book] : books)
        if (source == id) return &book;
    return nullptr;
}

template <typename Book>
const Book& libraryValueOf(const QList<std::pair<QString, Book>>& books, const QString& id)
{
    // One shared empty book per type lets the getters return a reference for an unknown source
    // without adding an entry.
    static const Book empty;
    const Book* book = libraryBookOf(books, id);
    return book ? *book : empty;
}

// Replaces the source's book, or adds it at the end.
template <typename Book> void libraryPut(QList<std::pair<QString, Book>>& books, const QString& id, Book book)
{
    for (auto& [source, held] : books) {
        if (source == id) {
            held = std::move(book);
            return;
        }
    }
    books.append({id, std::move(book)});
}

template <typename Book> bool libraryDrop(QList<std::pair<QString, Book>>& books, const QString& id)
{
    // True when a book was there to remove.
    return books.removeIf([&id](const std::pair<QString, Book>& one) { return one.first == id; }) > 0;
}

// One setting: an object from source id to book. Malformed text gives nothing for this setting.
template <typename Book> QList<std::pair<QString, Book>> libraryRead(const KeyValueStore& store, const char* key)
{
    QList<std::pair<QString, Book>> books;
    const std::optional<QString> text = store.getString(QString::fromLatin1(key));
    if (!text) return books;
    // Going through `libraryPut` keeps source ids unique: if one is delivered twice, the later
    // book replaces the earlier.
    forEachLibrarySource(*text, [&books](const QString& source, const simdjson::dom::element& value) {
        libraryPut(books, source, Book::fromJson(value));
    });
    return books;
}

// Starts the write at once (so a closing program waits for it) and swallows its failure.
QCoro::Task<void> libraryStore(std::shared_ptr<KeyValueStore> store, QString key, QString text)
{
    try {
        QCoro::Task<void> writing = store->setString(std::move(key), std::move(text));
        co_await std::move(writing);
    } catch (const std::exception&) {
        // Memory keeps the change; the next write of this kind carries it.
    }
}

QCoro::Task<void> libraryRemoveSetting(std::shared_ptr<KeyValueStore> store, QString key)
{
    // A failure ends here so that `clearAll` still goes on to the remaining settings.
    try {
        QCoro::Task<void> removing = store->remove(std::move(key));
        co_await std::move(removing);
    } catch (const std::exception&) {
    }
}

} // namespace

LibraryController::LibraryController(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
    // The store is dereferenced at once, so it must not be null.
    favoritesBySource_ = libraryRead<FavoriteBook>(*store_, favoritesKey);
    historyBySource_ = libraryRead<WatchHistory>(*store_, historyKey);
    progressBySource_ = libraryRead<ProgressBook>(*store_, progressKey);
}

LibraryController::~LibraryController() = default;

// The reference leads into the list or to the shared empty book. Code that changes the list, or
// waits in between, should work on a copy, as the methods below do.
const ProgressBook& LibraryController::progress(const QString& sourceId) const
{
    return libraryValueOf(progressBySource_, sourceId);
}

std::optional<WatchProgress> LibraryController::progressOf(const QString& sourceId, const QString& key) const
{
    const ProgressBook* book = libraryBookOf(progressBySource_, sourceId);
    return book ? book->valueOf(key) : std::nullopt;
}

const WatchHistory& LibraryController::history(const QString& sourceId) const
{
    return libraryValueOf(historyBySource_, sourceId);
}

const FavoriteBook& LibraryController::favorites(const QString& sourceId) const
{
    return libraryValueOf(favoritesBySource_, sourceId);
}

bool LibraryController::isFavorite(const QString& sourceId, const QString& key) const
{
    const FavoriteBook* book = libraryBookOf(favoritesBySource_, sourceId);
    return book && book->contains(key);
}

QCoro::Task<void> LibraryController::recordProgress(QString sourceId, QString key,
                                                    std::chrono::microseconds duration, bool finished,
                                                    bool force, std::chrono::microseconds position)
{
    // Without a positive duration there is no share to compute, so nothing is recorded, not even
    // with `force`.
    if (duration.count() <= 0) co_return;
    const QDateTime at = now();
    const ProgressBook book = progress(sourceId);
    // The earlier value is needed twice: `observe` builds on it, and the badge comparison below
    // decides by it whether to signal.
    const std::optional<WatchProgress> previous = book.valueOf(key);
    const WatchProgress next = WatchProgress::observe(duration, finished, at, position, previous);
    libraryPut(progressBySource_, sourceId, book.record(key, next));
    // Set before the throttle, so an update that is not written now is still picked up by
    // `flushProgress`.
    progressDirty_ = true;
    // Playback reports often; signalling only when the badge would look different spares listeners
    // needless refreshes.
    if (libraryShownState(previous) != libraryShownState(next)) emit changed();
    // A clock set back counts as time passed: progress is not held back for as long.
    const qint64 sinceSave = lastProgressSave_ ? lastProgressSave_->msecsTo(at) : 0;
    // The first save is due at once. After that a save is due when the interval has passed or the
    // clock has gone backwards.
    const bool due = !lastProgressSave_ || sinceSave < 0 ||
                     sinceSave >= std::chrono::milliseconds(progressSaveInterval).count();
    // The new value is already in memory at this point; only the write is postponed.
    if (!force && !due) co_return;
    QCoro::Task<void> writing = writeProgress();
    co_await std::move(writing);
}

QCoro::Task<void> LibraryController::flushProgress()
{
    // Nothing was recorded since the last write began, so there is nothing to save.
    if (!progressDirty_) co_return;
    QCoro::Task<void> writing = writeProgress();
    co_await std::move(writing);
}

QCoro::Task<void> LibraryController::recordWatched(QString sourceId, QString key)
{
    // History is written on each call, without the interval that progress has.
    libraryPut(historyBySource_, sourceId, history(sourceId).record(key, now()));
    emit changed();
    QCoro::Task<void> writing = writeHistory();
    co_await std::move(writing);
}

QCoro::Task<bool> LibraryController::toggleFavorite(QString sourceId, QString key)
{
    // The local copy also supplies the return value, so the caller learns the state this call
    // produced even if another toggle happens while the write is pending.
    const FavoriteBook book = favorites(sourceId).toggle(key);
    libraryPut(favoritesBySource_, sourceId, book);
    emit changed();
    QCoro::Task<void> writing = writeFavorites();
    co_await std::move(writing);
    co_return book.contains(key);
}

QCoro::Task<void> LibraryController::clearHistory(QString sourceId)
{
    // Asked before the books are dropped, since it decides below whether the progress setting
    // needs writing as well.
    const bool hadProgress = !progress(sourceId).isEmpty();
    if (history(sourceId).isEmpty() && !hadProgress) co_return;
    libraryDrop(historyBySource_, sourceId);
    libraryDrop(progressBySource_, sourceId);
    emit changed();
    // The history write is already under way when the progress write is awaited, so the two can
    // overlap. Awaiting both means the task ends after the later one.
    QCoro::Task<void> historyWrite = writeHistory();
    if (hadProgress) {
        QCoro::Task<void> progressWrite = writeProgress();
        co_await std::move(progressWrite);
    }
    co_await std::move(historyWrite);
}

QCoro::Task<void> LibraryController::removeFromHistory(QString sourceId, QString key)
{
    const WatchHistory before = history(sourceId);
    const WatchHistory after = before.remove(key);
    // An unchanged size means the key was not in the history. The method then leaves without a
    // signal or a write, and progress stored under that key stays.
    if (after.size() == before.size()) co_return;
    libraryPut(historyBySource_, sourceId, after);
    const ProgressBook book = progress(sourceId);
    const bool hadProgress = book.valueOf(key).has_value();
    // Progress goes together with the history entry, before the signal, so listeners see both
    // changes at once.
    if (hadProgress) libraryPut(progressBySource_, sourceId, book.remove(key));
    emit changed();
    QCoro::Task<void> historyWrite = writeHistory();
    if (hadProgress) {
        QCoro::Task<void> progressWrite = writeProgress();
        co_await std::move(progressWrite);
    }
    co_await std::move(historyWrite);
}

QCoro::Task<void> LibraryController::clearAll()
{
    favoritesBySource_.clear();
    historyBySource_.clear();
    progressBySource_.clear();
    // Otherwise a later `flushProgress` would write an empty progress setting back after its
    // removal.
    progressDirty_ = false;
    emit changed();
    // A copy in the coroutine's own frame keeps the store alive across the waits, without reaching
    // through the controller again.
    std::shared_ptr<KeyValueStore> store = store_;
    for (const char* key : {favoritesKey, historyKey, progressKey}) {
        QCoro::Task<void> removing = libraryRemoveSetting(store, QString::fromLatin1(key));
        co_await std::move(removing);
    }
}

QCoro::Task<void> LibraryController::writeProgress()
{
    // Cleared before the write starts, so progress recorded while it runs marks the book dirty
    // again and is not lost to the next flush.
    progressDirty_ = false;
    // The interval is counted from the start of a write, and flushes and forced saves restart it
    // too.
    lastProgressSave_ = now();
    // The setting's text is built here, at the call, so later changes in memory do not affect a
    // write in progress.
    return libraryStore(store_, QString::fromLatin1(progressKey), librarySettingText(progressBySource_));
}

QCoro::Task<void> LibraryController::writeHistory()
{
    return libraryStore(store_, QString::fromLatin1(historyKey), librarySettingText(historyBySource_));
}

QCoro::Task<void> LibraryController::writeFavorites()
{
    return libraryStore(store_, QString::fromLatin1(favoritesKey), librarySettingText(favoritesBySource_));
}
