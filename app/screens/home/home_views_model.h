#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/screens/home/home_view.h"
#include "app/widgets/in_place_list_model.h"
#include "core/epg/epg_guide.h"
#include "core/lists/channel_index.h"

class ContinueRowModel;
Q_MOC_INCLUDE("app/screens/home/continue_row_model.h")
class GalleryModel;
Q_MOC_INCLUDE("app/screens/home/gallery_model.h")
class HomeController;

// The views of the home's current tab, derived at every rebuild from the shown playlist's index
// and the selected source's library: the category list of the classic view and the shelves,
// chips and pages of the gallery. Rows are the views (id, kind, label, count, icon, locked,
// special, and which list element shows them); listModel() gives each view's entries as a
// model of its own, kept across rebuilds by view id. What the views hold of the library
// (favorites, history, suggestions, what the parental lock hides) comes from the home's
// HomeLibrary.
class HomeViewsModel : public InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(QObject* currentList READ currentList NOTIFY currentChanged)
    Q_PROPERTY(GalleryModel* gallery READ galleryObject CONSTANT)
    // The continue-watching cards of the current view; the classic list area says whether it is
    // tall enough to show them.
    Q_PROPERTY(ContinueRowModel* continueRow READ continueRow CONSTANT)
    Q_PROPERTY(bool listTall READ listTall WRITE setListTall NOTIFY listTallChanged)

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

    // The scheduled events announced in channel names, earliest first; none without a guide or
    // events.
    std::optional<LibraryCategory<ChannelPtr>> eventsCategory(const std::shared_ptr<ChannelIndex>& index);

    ListChoice listFor(const HomeView& view) const;
    QString listKey(int position) const;
    // Asks for the PIN of a locked view; a correct one unlocks and the home rebuilds.
    QCoro::Task<void> unlockView(int position);

    // Row state of the list models.
    bool isSelected(const Channel& entry) const;
    bool isPlaying(const Channel& entry) const;

    ContinueRowModel* continueRow() const { return continueRow_.get(); }
    bool listTall() const { return listTall_; }
    void setListTall(bool tall);

    // A minute went by: what shows the time follows it (the history's lines, the programme
    // running now on the gallery's live cards) without building the views again.
    void timePassed();

    // The gallery's cards and pages; asking for it keeps its front page current.
    GalleryModel& gallery();
    GalleryModel* galleryObject();

    // --- QML ---
    // The entries of the view at a position: a HomeChannelListModel, HomeSeriesListModel or
    // HomeHistoryListModel that keeps its rows while its view's list stays the same.
    Q_INVOKABLE QObject* listModel(int position);
    // The fields of the view at a position by role name ({} past the end).
    Q_INVOKABLE QVariantMap viewAt(int position) const;
    Q_INVOKABLE void requestUnlock(int position);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void currentChanged();
    void listTallChanged();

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
    // Turns the views into these by removing, moving and inserting rows; false, changing
    // nothing, when that cannot be done.
    bool changeViewsInPlace(const QList<HomeView>& views);
    void updateListModel(QObject* model, const HomeView& view);
    void refreshRowState();
    void onPlayerChanged();
    void refreshContinueRow();
    HomeView groupView(const QString& label, std::optional<QList<ChannelPtr>> channels,
                       std::optional<QList<SeriesPtr>> shows, int size, bool isRestricted,
                       const ChannelIndex& index) const;

    HomeController& home_;
    QList<HomeView> views_;
    std::optional<QList<HomeView>> pending_;
    EventsCache events_;
    // One list model per view id, kept while the view exists.
    QHash<QString, QPointer<QObject>> listModels_;
    bool watchingPlayer_ = false;
    QString playingUrl_;
    std::unique_ptr<GalleryModel> gallery_;
    std::unique_ptr<ContinueRowModel> continueRow_;
    bool listTall_ = false;
    int continuePosition_ = -2;
    bool galleryWanted_ = false;
    // The view whose channels the classic zap list holds.
    int zapPosition_ = -2;
};
