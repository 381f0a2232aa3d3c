#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/stores/key_value_store.h"
#include "core/library/watch_progress.h"

// Favorites, watch history and watch progress per playlist source, kept in the store
// ("library_favorites", "library_history", "library_progress"). Until the library's stored
// forms exist this keeps everything in memory for the life of the process and saves nothing;
// the screens already use it as they will then. Operations that record are virtual so that
// tests can watch them.
class LibraryController : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype historyCap = 100;

    explicit LibraryController(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);
    ~LibraryController() override;

    KeyValueStore& store() const { return *store_; }
    // The time of history lines; the system's clock unless a test sets one.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Newest first.
    QStringList favorites(const QString& sourceId) const;
    bool isFavorite(const QString& sourceId, const QString& key) const;
    virtual QCoro::Task<void> toggleFavorite(QString sourceId, QString key);

    // Newest first, one line per key, at most historyCap.
    QList<HistoryItem> history(const QString& sourceId) const;
    virtual QCoro::Task<void> recordWatched(QString sourceId, QString key);
    // Drops the key's history line and its progress; notifies only when something went.
    virtual QCoro::Task<void> removeFromHistory(QString sourceId, QString key);
    // Drops the source's whole history and progress; notifies only when there was something.
    virtual QCoro::Task<void> clearHistory(QString sourceId);

    std::optional<WatchProgress> progressOf(const QString& sourceId, const QString& key) const;
    ProgressBook progressBook(const QString& sourceId) const;
    // Nothing for a zero duration. Notifies only when what a screen shows changes: untouched,
    // each 5 % step of the watched share, completed.
    virtual QCoro::Task<void> recordProgress(QString sourceId, QString key, std::chrono::microseconds duration,
                                             bool ended, bool force, std::chrono::microseconds position);
    // Writes progress recorded but not written yet.
    virtual QCoro::Task<void> flushProgress();

signals:
    void changed();

private:
    struct SourceBooks {
        QStringList favorites;
        QList<HistoryItem> history;
        ProgressBook progress;
    };

    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

    std::shared_ptr<KeyValueStore> store_;
    std::function<QDateTime()> clock_;
    QHash<QString, SourceBooks> books_;
};
