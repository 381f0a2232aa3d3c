#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "app/screens/home/favorite_toggle.h"
#include "app/screens/home/home_library_rules.h"
#include "app/screens/home/home_view.h"
#include "core/library/favorite_book.h"
#include "core/library/viewing_log.h"
#include "core/library/watch_history.h"
#include "core/lists/channel_index.h"

class HomeController;

// What the home's lists, preview and player ask of the selected source's library per entry:
// favorites, history, continue watching, up next, watched counts, and clearing the history
// after asking. Nothing here is kept: every answer reads the library as it is now.
//
// While the parental lock is on, an entry of an adult group, or one whose organized entry is
// adult, is hidden from favorites, history, events, suggestions and the library's rules.
class HomeLibrary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home controller")

public:
    explicit HomeLibrary(HomeController& home, QObject* parent = nullptr);

    HomeController& home() const { return home_; }
    const HomeLibraryRules& rules() const { return rules_; }
    // Missing rules keep the library's.
    void setRules(HomeLibraryRules rules);

    // --- what the parental lock hides ---
    // The lock is on and the index knows adult groups.
    bool restricted(const ChannelIndex& index) const;
    bool isHidden(const Channel& entry, const ChannelIndex& index) const;
    bool isHiddenShow(const Series& series, const ChannelIndex& index) const;

    // The library's keys (favorites, history, viewing habits) an index has not been given yet
    // by this home: all of them for another index, then only what changed. None when nothing
    // changed since the last call. A whole book of favorites is handed as it is: a heavy
    // library's thousands are sorted out off the calling thread (favoriteKeysToWarm).
    struct KeysToWarm {
        QStringList keys;
        FavoriteBook favorites; // every key of it but series' is to be given too
    };
    std::optional<KeysToWarm> keysToWarm(const std::shared_ptr<ChannelIndex>& index, const QString& source);
    // `keys` and the keys of the favorites an index can find (a series' key is no entry's).
    static QStringList favoriteKeysToWarm(const FavoriteBook& favorites, QStringList keys);

    // --- lists ---
    // Favorites and history of the current source, of one kind (live, movie or series).
    QList<ChannelPtr> favoriteEntries(const ChannelIndex& index, ContentKind kind) const;
    QList<SeriesPtr> favoriteShows(const ChannelIndex& index) const;
    QList<HomeHistoryRow> historyRows(const ChannelIndex& index, ContentKind kind) const;
    // Continue-watching items above the all view of the movies and series tabs.
    QList<ContinueItem> continueFor(const HomeView& view, const std::shared_ptr<ChannelIndex>& index,
                                    bool tall) const;
    // What comes after a movie or an episode; none for live entries and without an index.
    std::optional<UpNext> upNextFor(const ChannelPtr& item, const std::shared_ptr<ChannelIndex>& index) const;
    int watchedCount(const Series& series) const;

    // --- favorites ---
    bool isFavoriteChannel(const Channel& entry) const;
    QCoro::Task<void> toggleFavoriteChannel(ChannelPtr entry);
    bool isFavoriteShow(const Series& series) const;
    QCoro::Task<void> toggleFavoriteShow(SeriesPtr series);
    // The star of the preview area: the series' for an episode of a known series.
    std::optional<FavoriteToggle> favoriteToggle(const ChannelPtr& entry, const ChannelIndex* index);

    // --- history ---
    void removeFromHistory(const QString& key);
    // Asks through the home's dialogs; on yes clears the source's history and progress, then its
    // viewing habits (favorites stay). True when it cleared.
    QCoro::Task<bool> confirmClearHistory();
    Q_INVOKABLE void requestClearHistory();

private:
    bool lockedAdult(const Channel& entry) const;
    struct FoundFavorite {
        ChannelPtr entry; // null when the index knows no entry under the key
        ContentKind kind = ContentKind::live;
    };
    // The last favorites looked up in an index, one entry (or null) per key: a rebuild after a
    // toggle looks up only the key that changed, not the thousands a heavy user starred, and
    // changes the kept lists by that key alone.
    struct FoundFavorites {
        // One key added or removed at a position, from the version before.
        struct Change {
            bool added = false;
            qsizetype at = 0;
            FoundFavorite entry;
        };
        std::weak_ptr<const ChannelIndex> index;
        QString source;
        FavoriteBook book;
        QList<FoundFavorite> entries; // one per key of the book; held here alone, so a change edits it in place
        qsizetype missing = 0;        // entries' keys the index did not know
        qsizetype foundKeys = 0;      // the index's foundKeyCount() when they were asked
        quint64 version = 0;          // counts the changes of entries
        std::optional<Change> change; // the last one, when it was one key
    };
    const FoundFavorites& favoritesFound(const ChannelIndex& index, const QString& source) const;

    // The favorites of one kind last answered while nothing was hidden, and the version of the
    // lookups they came from: the same version gives the same list, the next one applies its
    // change.
    struct FavoritesOfKind {
        quint64 version = 0; // 0: none
        QList<ChannelPtr> entries;
    };
    // The history rows of one kind last answered while nothing was hidden, every key found: the
    // same history over the same index gives the same rows.
    struct HistoryRowsOfKind {
        std::weak_ptr<const ChannelIndex> index;
        QString source;
        QList<HistoryEntry> history;
        QList<HomeHistoryRow> rows;
    };

    // What keysToWarm last answered from (held, so unchanged lists are the same storage).
    struct WarmedKeys {
        std::weak_ptr<const ChannelIndex> index;
        QString source;
        FavoriteBook favorites;
        QList<HistoryEntry> history;
        QList<ViewEvent> events;
    };

    HomeController& home_;
    HomeLibraryRules rules_;
    WarmedKeys warmed_;
    mutable FoundFavorites favoritesFound_;
    mutable FavoritesOfKind favoritesOfKind_[3];
    mutable HistoryRowsOfKind historyRows_[3];
};
