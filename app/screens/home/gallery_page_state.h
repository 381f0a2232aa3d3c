#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "app/loading/playlist_phase.h"
#include "app/screens/home/home_view.h"

class AppLocalizations;
class GalleryModel;
class GalleryRowsModel;
Q_MOC_INCLUDE("app/screens/home/gallery_model.h")
class HomeController;

// Which page the gallery shows, first match wins in this order.
enum class GalleryPage { error, loading, detail, history, guide, grid, front };

QString galleryPageName(GalleryPage page);

// What decides the gallery's page: the playlist's phase, whether views and an index exist, the
// tab, the page flags and the detail item.
struct GalleryPageInputs {
    PlaylistPhase phase = PlaylistPhase::idle;
    bool viewsExist = false;
    bool hasIndex = false;
    bool liveTab = true;
    bool showGrid = false;
    bool showHistory = false;
    bool showGuide = false;
    bool hasDetail = false;

    bool loaded() const { return phase == PlaylistPhase::loaded && viewsExist; }
    // The flags as they count: each page needs a loaded list, the guide the live tab too.
    bool gridInEffect() const { return showGrid && loaded(); }
    bool historyInEffect() const { return showHistory && loaded(); }
    bool guideInEffect() const { return showGuide && liveTab && loaded(); }
};

GalleryPage galleryPageOf(const GalleryPageInputs& inputs);

// The header's title: the detail page names its kind, the history and guide pages themselves,
// every other page the tab (the grid page's own title row names the view).
QString galleryPageTitle(GalleryPage page, int tab, bool detailIsSeries, const AppLocalizations& l10n);

struct GalleryGridTexts {
    QString empty;
    QString noMatch;
    bool operator==(const GalleryGridTexts&) const = default;
};
// The full-category page's texts by view kind and tab (0 live, 1 movies, 2 series).
GalleryGridTexts galleryGridTexts(HomeViewKind kind, int tab, const AppLocalizations& l10n);
// The front page's text when it has nothing to show.
QString galleryFrontEmptyText(int tab, const AppLocalizations& l10n);

// The bottom bar's selected destination: 4 history, 3 favorites, else the tab.
int galleryBarIndex(const GalleryPageInputs& inputs, int tab, std::optional<HomeViewKind> gridKind);
// The key of the selected rail entry, or "" ("rail-live", "rail-guide", "rail-search", ...).
QString galleryRailSelected(const GalleryPageInputs& inputs, int tab, std::optional<HomeViewKind> gridKind);

// The gallery's page flags over the home's state: which page shows, the navigation's selection,
// the header's title and back action, the pages' keys and texts, and the operations that move
// between pages (tabs, the full-category page behind the PIN of a locked view, history, guide,
// one level back). The detail item is the gallery model's. The window's size comes from the
// screen; nothing here draws.
class GalleryPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen owns the gallery's page state")
    Q_PROPERTY(QString page READ pageName NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool showGrid READ showGrid NOTIFY changed)
    Q_PROPERTY(bool showHistory READ showHistory NOTIFY changed)
    Q_PROPERTY(bool showGuide READ showGuide NOTIFY changed)
    Q_PROPERTY(bool gridSearch READ gridSearch NOTIFY changed)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int barIndex READ barIndex NOTIFY changed)
    Q_PROPERTY(QString railSelected READ railSelected NOTIFY changed)
    Q_PROPERTY(int gridView READ gridView NOTIFY changed)
    Q_PROPERTY(QString gridViewLabel READ gridViewLabel NOTIFY changed)
    Q_PROPERTY(bool gridLocked READ gridLocked NOTIFY changed)
    Q_PROPERTY(bool gridStartsSearching READ gridStartsSearching NOTIFY changed)
    Q_PROPERTY(QString gridEmptyText READ gridEmptyText NOTIFY changed)
    Q_PROPERTY(QString gridNoMatchText READ gridNoMatchText NOTIFY changed)
    Q_PROPERTY(QString frontEmptyText READ frontEmptyText NOTIFY changed)
    Q_PROPERTY(QString historyEmptyText READ historyEmptyText NOTIFY changed)
    // The history page's shelves (a GalleryRowsModel), filled while the page shows.
    Q_PROPERTY(GalleryRowsModel* historyRows READ historyRowsObject CONSTANT)
    Q_PROPERTY(QString frontKey READ frontKey NOTIFY changed)
    Q_PROPERTY(QString historyKey READ historyKey NOTIFY changed)
    Q_PROPERTY(QString guideKey READ guideKey NOTIFY changed)
    Q_PROPERTY(QString gridKey READ gridKey NOTIFY changed)
    Q_PROPERTY(QString gridScrollKey READ gridScrollKey NOTIFY changed)
    Q_PROPERTY(QString lockedListKey READ lockedListKey NOTIFY changed)
    Q_PROPERTY(QString detailKey READ detailKey NOTIFY changed)
    // Inputs from the screen.
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY changed)
    Q_PROPERTY(bool television READ television WRITE setTelevision NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool guideEntry READ guideEntry NOTIFY changed)

public:
    // The rail from this available width; below it the bottom bar and the compact header.
    static constexpr qreal railMinWidth = 720;
    // The guide entry needs a window whose shorter side reaches this, outside TV mode.
    static constexpr qreal guideMinSide = 600;

    explicit GalleryPageState(HomeController& home, QObject* parent = nullptr);
    ~GalleryPageState() override;

    GalleryPageInputs inputs() const;
    GalleryPage page() const { return galleryPageOf(inputs()); }
    QString pageName() const { return galleryPageName(page()); }
    bool loaded() const { return inputs().loaded(); }
    bool showGrid() const { return showGrid_; }
    bool showHistory() const { return showHistory_; }
    bool showGuide() const { return showGuide_; }
    bool gridSearch() const { return gridSearch_; }
    bool hasDetail() const;
    bool canGoBack() const;
    QString title() const;
    int barIndex() const;
    QString railSelected() const;
    // The current view index, clamped to the views; -1 without views.
    int gridView() const;
    std::optional<HomeViewKind> gridKind() const;
    QString gridViewLabel() const;
    bool gridLocked() const;
    bool gridStartsSearching() const;
    QString gridEmptyText() const;
    QString gridNoMatchText() const;
    QString frontEmptyText() const;
    QString historyEmptyText() const;
    GalleryRowsModel* historyRowsObject() const;
    GalleryRowsModel& historyRows() const { return *historyRows_; }
    QString frontKey() const;
    QString historyKey() const;
    QString guideKey() const;
    QString gridKey() const;
    QString gridScrollKey() const;
    QString lockedListKey() const;
    QString detailKey() const;

    qreal availableWidth() const { return availableWidth_; }
    void setAvailableWidth(qreal width);
    qreal windowWidth() const { return windowWidth_; }
    void setWindowWidth(qreal width);
    qreal windowHeight() const { return windowHeight_; }
    void setWindowHeight(qreal height);
    bool television() const { return television_; }
    void setTelevision(bool television);
    bool wide() const { return availableWidth_ >= railMinWidth; }
    bool guideEntry() const;

    // --- operations ---
    // Another tab: every page flag off, no detail, its first view.
    Q_INVOKABLE void gotoTab(int tab);
    // The first view of a kind ("all", "favorites", ...) on the full-category page; the all
    // view opens searching. Nothing without such a view.
    QCoro::Task<void> openFullKind(HomeViewKind kind);
    // The view at a position on the full-category page, after the PIN when it is locked.
    QCoro::Task<void> openFullView(int position, bool search = false);
    Q_INVOKABLE void requestOpenFullKind(const QString& kind);
    Q_INVOKABLE void requestOpenFullView(int position, bool search = false);
    Q_INVOKABLE void showGuidePage();
    Q_INVOKABLE void showHistoryPage();
    // The bottom bar's destination (0 to 4).
    Q_INVOKABLE void chooseDestination(int index);
    // The header's back: the detail page, else the history or guide page, else the grid page.
    Q_INVOKABLE void headerBack();
    // A back request: one level off and true; false on the front page, where the enclosing
    // screen handles it.
    Q_INVOKABLE bool back();

signals:
    void changed();

private:
    GalleryModel& gallery() const;
    void onHomeChanged();
    void update();
    static QCoro::Task<void> openFullViewTask(QPointer<GalleryPageState> self, int position, bool search);

    HomeController& home_;
    mutable QPointer<GalleryModel> gallery_;
    std::unique_ptr<GalleryRowsModel> historyRows_;
    bool showGrid_ = false;
    bool showHistory_ = false;
    bool showGuide_ = false;
    bool gridSearch_ = false;
    qreal availableWidth_ = 1280;
    qreal windowWidth_ = 1280;
    qreal windowHeight_ = 800;
    bool television_ = false;
};
