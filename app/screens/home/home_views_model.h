#pragma once

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/screens/home/favorite_toggle.h"
#include "app/screens/home/home_library_rules.h"
#include "app/screens/home/home_view.h"
#include "core/epg/epg_guide.h"
#include "core/lists/channel_index.h"

class GalleryModel;
class HomeController;
class QQuickItem;

// The views of the home's current tab, derived at every rebuild from the shown playlist's index
// and the selected source's library: the category list of the classic view and the shelves,
// chips and pages of the gallery. Rows are the views (id, kind, label, count, icon, locked,
// special, and which list element shows them); listModel() gives each view's entries as a
// model of its own, kept across rebuilds by view id. It also answers what the lists, the
// preview and the player ask per entry: favorites, continue watching, up next, watched counts,
// and clearing the history.
//
// While the parental lock is on, an entry of an adult group, or one whose organized entry is
// adult, is hidden from favorites, history, events, suggestions and the library's rules.
class HomeViewsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(QObject* currentList READ currentList NOTIFY currentChanged)
    Q_PROPERTY(QObject* gallery READ galleryObject CONSTANT)

public:
    enum Role {
        idRole = Qt::UserRole + 1,
        kindRole,
        labelRole,
        countRole,
        iconRole,
        lockedRole,
        specialRole,
        panelRole,     // see panelName
        emptyTextRole, // the text of an empty list, or ""
        listKeyRole,   // source id, tab name and position joined by "-"
    };

    // The list element of a view.
    enum class Panel { locked, history, series, channels, movies, empty };
    struct ListChoice {
        Panel panel = Panel::empty;
        QString emptyText; // for Panel::empty
        bool events = false;
    };
    static QString panelName(Panel panel);

    explicit HomeViewsModel(HomeController& home, QObject* parent = nullptr);
    ~HomeViewsModel() override;

    HomeController& home() const { return home_; }
    // Missing rules keep the library's.
    void setRules(HomeLibraryRules rules);
    // What the home controller calls at each rebuild: builds the views, answers their ids.
    std::function<QStringList(const HomeController&, const ChannelIndex&)> viewIdsBuilder();

    // --- the views ---
    // The views of the current tab for an index (the events category is cached per guide and
    // index).
    QList<HomeView> buildViews(const std::shared_ptr<ChannelIndex>& index);
    // The views of the last rebuild.
    const QList<HomeView>& views() const { return views_; }
    int count() const { return int(views_.size()); }
    int currentIndex() const;
    QObject* currentList();
    QList<HomeSidebarEntry> sidebarEntries() const { return homeSidebarEntries(views_); }

    // The lock is on and the index knows adult groups.
    bool restricted(const ChannelIndex& index) const;
    bool isHidden(const Channel& entry, const ChannelIndex& index) const;
    bool isHiddenShow(const Series& series, const ChannelIndex& index) const;
    // The scheduled events announced in channel names, earliest first; none without a guide or
    // events.
    std::optional<LibraryCategory<ChannelPtr>> eventsCategory(const std::shared_ptr<ChannelIndex>& index);
    // Favorites and history of the current source, of one kind (live, movie or series).
    QList<ChannelPtr> favoriteEntries(const ChannelIndex& index, ContentKind kind) const;
    QList<SeriesPtr> favoriteShows(const ChannelIndex& index) const;
    QList<HomeHistoryRow> historyRows(const ChannelIndex& index, ContentKind kind) const;

    ListChoice listFor(const HomeView& view) const;
    QString listKey(int position) const;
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
    // Asks in the common dialog over `context` (none: the home's screen); on yes clears the
    // source's history and progress, then its viewing habits. True when it cleared.
    QCoro::Task<bool> confirmClearHistory(QQuickItem* context = nullptr);
    // Asks for the PIN of a locked view; a correct one unlocks and the home rebuilds.
    QCoro::Task<void> unlockView(int position);

    // Row state of the list models.
    bool isSelected(const Channel& entry) const;
    bool isPlaying(const Channel& entry) const;

    // The gallery's cards and pages; asking for it keeps its front page current.
    GalleryModel& gallery();
    QObject* galleryObject();

    // --- QML ---
    // The entries of the view at a position: a HomeChannelListModel, HomeSeriesListModel or
    // HomeHistoryListModel that keeps its rows while its view's list stays the same.
    Q_INVOKABLE QObject* listModel(int position);
    // The fields of the view at a position by role name ({} past the end).
    Q_INVOKABLE QVariantMap viewAt(int position) const;
    Q_INVOKABLE void requestUnlock(int position);
    Q_INVOKABLE void requestClearHistory(QQuickItem* context = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void currentChanged();

private:
    struct EventsCache {
        EpgGuidePtr guide;
        std::weak_ptr<const ChannelIndex> index;
        const ChannelIndex* indexAddress = nullptr;
        std::optional<LibraryCategory<ChannelPtr>> category;
    };

    QStringList viewIdsFor(const ChannelIndex& index);
    void onHomeChanged();
    void applyViews(QList<HomeView> views);
    void updateListModel(QObject* model, const HomeView& view);
    void refreshRowState();
    void onPlayerChanged();
    bool lockedAdult(const Channel& entry) const;
    HomeView groupView(const QString& label, std::optional<QList<ChannelPtr>> channels,
                       std::optional<QList<SeriesPtr>> shows, int size, bool isRestricted,
                       const ChannelIndex& index) const;

    HomeController& home_;
    HomeLibraryRules rules_;
    QList<HomeView> views_;
    std::optional<QList<HomeView>> pending_;
    EventsCache events_;
    // One list model per view id, kept while the view exists.
    QHash<QString, QPointer<QObject>> listModels_;
    bool watchingPlayer_ = false;
    QString playingUrl_;
    std::unique_ptr<GalleryModel> gallery_;
    bool galleryWanted_ = false;
    // The view whose channels the classic zap list holds.
    int zapPosition_ = -2;
};
