#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "app/platform/app_clock.h"
#include "app/stores/key_value_store.h"
#include "core/library/favorite_book.h"
#include "core/library/watch_history.h"
#include "core/library/watch_progress.h"

// Favorites, watch history and watch progress per playlist source, read from the store when
// made and kept there as three settings, each a JSON object from source id to that source's
// book. History and favorites are written on every change; progress at the first record of the
// run, on a forced record, on a flush, and otherwise at most every 30 s. A write that fails is
// dropped: memory keeps the change and the next write of that kind carries it. Operations that
// change something are virtual so that tests can watch them.
class LibraryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
public:
    static constexpr const char* favoritesKey = "library_favorites";
    static constexpr const char* historyKey = "library_history";
    static constexpr const char* progressKey = "library_progress";
    static constexpr std::chrono::seconds progressSaveInterval{30};

    explicit LibraryController(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);
    ~LibraryController() override;

    KeyValueStore& store() const { return *store_; }
    // The system's local time unless a test sets another clock.
    void setClock(AppClock clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    // Empty values for a source with nothing kept. A change replaces the books, never alters
    // them: keep a copy (cheap) to hold one across a change.
    const ProgressBook& progress(const QString& sourceId) const;
    std::optional<WatchProgress> progressOf(const QString& sourceId, const QString& key) const;
    const WatchHistory& history(const QString& sourceId) const;
    const FavoriteBook& favorites(const QString& sourceId) const;
    bool isFavorite(const QString& sourceId, const QString& key) const;

    // One observation of a playing movie or episode; nothing at all for a duration of 0. Notifies
    // only when what a screen shows changes: untouched, each 5 % step, completed.
    virtual QCoro::Task<void> recordProgress(QString sourceId, QString key,
                                             std::chrono::microseconds duration, bool finished, bool force,
                                             std::chrono::microseconds position);
    // Writes progress recorded but not written yet.
    virtual QCoro::Task<void> flushProgress();
    virtual QCoro::Task<void> recordWatched(QString sourceId, QString key);
    // True when the key is now a favorite.
    virtual QCoro::Task<bool> toggleFavorite(QString sourceId, QString key);
    // Forgets the source's history and progress.
    virtual QCoro::Task<void> clearHistory(QString sourceId);
    // Forgets one history line and that key's progress; nothing when the key has no line.
    virtual QCoro::Task<void> removeFromHistory(QString sourceId, QString key);
    // Forgets every source's library and removes the three settings.
    virtual QCoro::Task<void> clearAll();

signals:
    void changed();

private:
    template <typename Book> using BySource = QList<std::pair<QString, Book>>;

    QCoro::Task<void> writeProgress();
    QCoro::Task<void> writeHistory();
    QCoro::Task<void> writeFavorites();

    std::shared_ptr<KeyValueStore> store_;
    AppClock clock_ = appClock();
    BySource<FavoriteBook> favoritesBySource_;
    BySource<WatchHistory> historyBySource_;
    BySource<ProgressBook> progressBySource_;
    std::optional<QDateTime> lastProgressSave_;
    bool progressDirty_ = false;
};
