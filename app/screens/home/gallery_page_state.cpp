/*
 * Picks the page the gallery shows and derives its title, keys, texts and selected entries from
 * the home's state and three show flags. The free functions only map their arguments, while
 * GalleryPageState collects those arguments in inputs() as one snapshot. The operations change the
 * flags, close an open detail and end in update(), which refills the history rows when they are
 * showing and then emits changed. Opening a view is asynchronous, because the home may ask for a
 * PIN first, and the flags change only once the choice is accepted.
 */
#include "app/screens/home/gallery_page_state.h"

#include <QQmlEngine>
#include <QtGlobal>

#include <algorithm>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_dialogs.h"
#include "core/util/start_detached.h"

// The switch has no default, so the empty string is returned only for a value outside the listed
// pages.
QString galleryPageName(GalleryPage page)
{
    switch (page) {
    case GalleryPage::error:
        return QStringLiteral("error");
    case GalleryPage::loading:
        return QStringLiteral("loading");
    case GalleryPage::detail:
        return QStringLiteral("detail");
    case GalleryPage::history:
        return QStringLiteral("history");
    case GalleryPage::guide:
        return QStringLiteral("guide");
    case GalleryPage::grid:
        return QStringLiteral("grid");
    case GalleryPage::front:
        return QStringLiteral("front");
    }
    return {};
}

// The first match wins, so the order is the stacking of the pages. With hasDetail and showHistory
// both set the detail shows, and closing it uncovers the history. Error and loading come before
// everything, so the flags may stay set while a playlist loads and take effect again afterwards.
GalleryPage galleryPageOf(const GalleryPageInputs& in)
{
    if (in.phase == PlaylistPhase::error) return GalleryPage::error;
    if (in.phase == PlaylistPhase::idle || in.phase == PlaylistPhase::loading) return GalleryPage::loading;
    if (in.hasDetail) return GalleryPage::detail;
    if (in.showHistory && in.hasIndex) return GalleryPage::history;
    if (in.guideInEffect()) return GalleryPage::guide;
    if (in.gridInEffect()) return GalleryPage::grid;
    return GalleryPage::front;
}

namespace {

// Any tab other than 1 and 2 counts as live.
QString galleryPageTabName(int tab, const AppLocalizations& l10n)
{
    switch (tab) {
    case 1:
        return l10n.homeTabMovies();
    case 2:
        return l10n.homeTabSeries();
    default:
        return l10n.homeTabLive();
    }
}

} // namespace

// The front, grid, loading and error pages take the tab's name; detailIsSeries matters only for
// the detail page.
QString galleryPageTitle(GalleryPage page, int tab, bool detailIsSeries, const AppLocalizations& l10n)
{
    switch (page) {
    case GalleryPage::detail:
        return detailIsSeries ? l10n.homeTabSeries() : l10n.homeTabMovies();
    case GalleryPage::history:
        return l10n.categoryHistory();
    case GalleryPage::guide:
        return l10n.guideModeGuideTooltip();
    default:
        return galleryPageTabName(tab, l10n);
    }
}

// The no-match text depends on the tab alone, the empty text on the kind first. Favorites on tab 1
// give favoritesEmptyMovies with libraryNoMovieMatches; history has one empty text for all tabs;
// the remaining kinds share the front page's text.
GalleryGridTexts galleryGridTexts(HomeViewKind kind, int tab, const AppLocalizations& l10n)
{
    const QString noMatch = tab == 1   ? l10n.libraryNoMovieMatches()
                            : tab == 2 ? l10n.libraryNoSeriesMatches()
                                       : l10n.homeNoChannelMatches();
    if (kind == HomeViewKind::history) return {l10n.libraryHistoryEmpty(), noMatch};
    if (kind == HomeViewKind::favorites) {
        const QString empty = tab == 1   ? l10n.favoritesEmptyMovies()
                              : tab == 2 ? l10n.favoritesEmptySeries()
                                         : l10n.favoritesEmptyChannels();
        return {empty, noMatch};
    }
    return {galleryFrontEmptyText(tab, l10n), noMatch};
}

QString galleryFrontEmptyText(int tab, const AppLocalizations& l10n)
{
    return tab == 1 ? l10n.libraryNoMovies() : tab == 2 ? l10n.libraryNoSeries() : l10n.galleryEmptyLive();
}

// Uses the numbering chooseDestination() takes: 0 to 2 are the tabs, 3 favorites, 4 history. The
// guide and grids of other kinds keep the tab's own entry, so the all view opened from tab 1 still
// gives 1.
int galleryBarIndex(const GalleryPageInputs& in, int tab, std::optional<HomeViewKind> gridKind)
{
    if (in.historyInEffect()) return 4;
    // An empty gridKind compares unequal to every kind, so having no view falls through to the
    // tab.
    if (in.gridInEffect() && gridKind == HomeViewKind::favorites) return 3;
    return std::clamp(tab, 0, 2);
}

QString galleryRailSelected(const GalleryPageInputs& in, int tab, std::optional<HomeViewKind> gridKind)
{
    if (in.guideInEffect()) return QStringLiteral("rail-guide");
    if (in.historyInEffect()) return QStringLiteral("rail-history");
    if (in.gridInEffect()) {
        if (gridKind == HomeViewKind::favorites) return QStringLiteral("rail-favorites");
        if (gridKind == HomeViewKind::all) return QStringLiteral("rail-search");
        // A grid of another kind selects nothing in the rail, whereas the bar keeps its tab
        // selected.
        return {};
    }
    switch (tab) {
    case 1:
        return QStringLiteral("rail-movies");
    case 2:
        return QStringLiteral("rail-series");
    default:
        return QStringLiteral("rail-live");
    }
}

GalleryPageState::GalleryPageState(HomeController& home, QObject* parent)
    : QObject(parent), home_(home), historyRows_(std::make_unique<GalleryRowsModel>())
{
    connect(&home_, &HomeController::changed, this, &GalleryPageState::onHomeChanged);
}

GalleryPageState::~GalleryPageState() = default;

// Fetched on first use and then kept, so detailChanged is connected once and not at each call.
GalleryModel& GalleryPageState::gallery() const
{
    if (!gallery_) {
        gallery_ = &home_.views().gallery();
        connect(gallery_, &GalleryModel::detailChanged, this, &GalleryPageState::changed);
    }
    return *gallery_;
}

GalleryPageInputs GalleryPageState::inputs() const
{
    GalleryPageInputs in;
    // A disposed home yields the default inputs, before its controller or views are touched.
    if (home_.disposed()) return in;
    in.phase = home_.controller().phase();
    // The views are counted only once there is an index; the && keeps that order.
    in.viewsExist = home_.hasIndex() && home_.views().count() > 0;
    in.hasIndex = home_.hasIndex();
    in.liveTab = home_.tab() == HomeController::Tab::live;
    in.showGrid = showGrid_;
    in.showHistory = showHistory_;
    in.showGuide = showGuide_;
    in.hasDetail = hasDetail();
    return in;
}

bool GalleryPageState::hasDetail() const
{
    return gallery().hasDetail();
}

// Tests the same four conditions as back(), so it is true exactly when back() would close
// something. A change to one needs the same change in the other.
bool GalleryPageState::canGoBack() const
{
    const GalleryPageInputs in = inputs();
    return in.hasDetail || in.gridInEffect() || in.historyInEffect() || in.guideInEffect();
}

QString GalleryPageState::title() const
{
    const GalleryItemPtr& item = gallery().detailItem();
    return galleryPageTitle(page(), home_.tabValue(), item && item->series, home_.l10n());
}

int GalleryPageState::barIndex() const
{
    return galleryBarIndex(inputs(), home_.tabValue(), gridKind());
}

QString GalleryPageState::railSelected() const
{
    return galleryRailSelected(inputs(), home_.tabValue(), gridKind());
}

// Gives the current view's position, or -1 without views. The index is clamped because it may lie
// beyond the list: with 5 views, an index of 7 gives 4. The early return also keeps std::clamp
// from getting an upper bound of -1, below its lower one, which is undefined.
int GalleryPageState::gridView() const
{
    const int count = home_.hasIndex() ? home_.views().count() : 0;
    if (count == 0) return -1;
    return std::clamp(home_.viewIndex(), 0, count - 1);
}

std::optional<HomeViewKind> GalleryPageState::gridKind() const
{
    const int position = gridView();
    if (position < 0) return std::nullopt;
    return home_.views().views().at(position).kind;
}

QString GalleryPageState::gridViewLabel() const
{
    const int position = gridView();
    return position < 0 ? QString() : home_.views().views().at(position).label;
}

bool GalleryPageState::gridLocked() const
{
    const int position = gridView();
    return position >= 0 && home_.views().views().at(position).locked;
}

// gridSearch_ keeps its value until the next openFullView(), so the kind is checked too: another
// view made current in the meantime does not start searching.
bool GalleryPageState::gridStartsSearching() const
{
    return gridSearch_ && gridKind() == HomeViewKind::all;
}

QString GalleryPageState::gridEmptyText() const
{
    // Without a view the texts are those of the all view.
    return galleryGridTexts(gridKind().value_or(HomeViewKind::all), home_.tabValue(), home_.l10n()).empty;
}

QString GalleryPageState::gridNoMatchText() const
{
    return galleryGridTexts(gridKind().value_or(HomeViewKind::all), home_.tabValue(), home_.l10n()).noMatch;
}

QString GalleryPageState::frontEmptyText() const
{
    return galleryFrontEmptyText(home_.tabValue(), home_.l10n());
}

QString GalleryPageState::historyEmptyText() const
{
    return home_.l10n().libraryHistoryEmpty();
}

GalleryRowsModel* GalleryPageState::historyRowsObject() const
{
    // The unique_ptr owns this parentless model; C++ ownership keeps the QML engine from deleting
    // it as garbage.
    QQmlEngine::setObjectOwnership(historyRows_.get(), QQmlEngine::CppOwnership);
    return historyRows_.get();
}

QString GalleryPageState::frontKey() const
{
    return QStringLiteral("portada-") + home_.sourceIdText() + QLatin1Char('-') + home_.tabName();
}

// Holds no source, unlike the front's key, so the history of a tab has the same key for every
// source.
QString GalleryPageState::historyKey() const
{
    return QStringLiteral("historial-") + home_.tabName();
}

QString GalleryPageState::guideKey() const
{
    return QStringLiteral("guide-") + home_.sourceIdText();
}

// Ends in the view's position, so it changes when another position becomes current: position 2
// ends in "-2", and no view in "--1".
QString GalleryPageState::gridKey() const
{
    return QStringLiteral("grid-") + home_.sourceIdText() + QLatin1Char('-') + home_.tabName() +
           QLatin1Char('-') + QString::number(gridView());
}

// Ends in the view's id instead of its position, so a view that moves in the list keeps its key as
// long as its id stays.
QString GalleryPageState::gridScrollKey() const
{
    const int position = gridView();
    const QString id = position < 0 ? QString() : home_.views().views().at(position).id();
    return QStringLiteral("grid-") + home_.sourceIdText() + QLatin1Char('-') + home_.tabName() +
           QLatin1Char('-') + id;
}

QString GalleryPageState::lockedListKey() const
{
    return home_.views().listKey(gridView());
}

// A series is told apart by its title, a channel by its url; without a detail the key is empty.
QString GalleryPageState::detailKey() const
{
    const GalleryItemPtr& item = gallery().detailItem();
    if (!item) return {};
    if (item->series) return QStringLiteral("detail-") + item->series->title;
    return QStringLiteral("detail-") + (item->channel ? item->channel->url() : QString());
}

void GalleryPageState::setAvailableWidth(qreal width)
{
    // A repeated size, within floating-point tolerance, emits nothing, so bindings on changed are
    // not run again for it. The two setters below do the same.
    if (qFuzzyCompare(availableWidth_, width)) return;
    availableWidth_ = width;
    emit changed();
}

void GalleryPageState::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(windowWidth_, width)) return;
    windowWidth_ = width;
    emit changed();
}

void GalleryPageState::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(windowHeight_, height)) return;
    windowHeight_ = height;
    emit changed();
}

void GalleryPageState::setTelevision(bool television)
{
    if (television_ == television) return;
    television_ = television;
    emit changed();
}

// The shorter side decides, so rotating the window gives the same answer: at 1280 by 700 it is 700
// that must reach guideMinSide. A television skips the size test but not the other two.
bool GalleryPageState::guideEntry() const
{
    return wide() && loaded() && (television_ || std::min(windowWidth_, windowHeight_) >= guideMinSide);
}

// --- operations ---

void GalleryPageState::gotoTab(int tab)
{
    // Cleared before the tab changes, so if setTab() makes the home signal, onHomeChanged() no
    // longer finds the old page's flags.
    showGrid_ = showHistory_ = showGuide_ = false;
    gallery().closeDetail();
    home_.setTab(HomeController::Tab(std::clamp(tab, 0, 2)));
    update();
}

// Opens the first view of that kind, or does nothing when the tab has none. The views are searched
// before the first suspension and only the position is handed on, so no reference to the list is
// used after the wait.
QCoro::Task<void> GalleryPageState::openFullKind(HomeViewKind kind)
{
    if (home_.disposed() || !home_.hasIndex()) co_return;
    const QList<HomeView>& views = home_.views().views();
    const auto found =
        std::find_if(views.begin(), views.end(), [kind](const HomeView& v) { return v.kind == kind; });
    if (found == views.end()) co_return;
    auto opening = openFullView(int(found - views.begin()), kind == HomeViewKind::all);
    co_await std::move(opening);
}

// Not a coroutine itself: it hands over a QPointer, so the task can tell whether this object was
// destroyed while it waited.
QCoro::Task<void> GalleryPageState::openFullView(int position, bool search)
{
    return openFullViewTask(QPointer<GalleryPageState>(this), position, search);
}

QCoro::Task<void> GalleryPageState::openFullViewTask(QPointer<GalleryPageState> self, int position,
                                                     bool search)
{
    if (!self || self->home_.disposed() || !self->home_.hasIndex()) co_return;
    // The home's category choice: the PIN for a locked view, then the view becomes the current one.
    auto choosing = self->home_.chooseCategory(position);
    const bool chosen = co_await std::move(choosing);
    // The wait can outlast the page or the home, so both are checked again. A refused choice
    // returns here with the flags and any open detail untouched.
    if (!chosen || !self || self->home_.disposed()) co_return;
    self->gridSearch_ = search;
    self->showGrid_ = true;
    self->showHistory_ = self->showGuide_ = false;
    self->gallery().closeDetail();
    self->update();
    self->home_.markDirty();
}

// Finds the kind by comparing homeViewKindName() of each candidate, so the names are defined in
// one place. A name that matches none does nothing.
void GalleryPageState::requestOpenFullKind(const QString& kind)
{
    for (const HomeViewKind candidate :
         {HomeViewKind::all, HomeViewKind::events, HomeViewKind::favorites, HomeViewKind::history,
          HomeViewKind::suggestions, HomeViewKind::group})
        if (homeViewKindName(candidate) == kind) {
            startDetached(openFullKind(candidate), QStringLiteral("No se pudo abrir la vista"));
            return;
        }
}

void GalleryPageState::requestOpenFullView(int position, bool search)
{
    startDetached(openFullView(position, search), QStringLiteral("No se pudo abrir la vista"));
}

// The guide belongs to the live tab, so opening it from another tab switches there, and going back
// does not restore the earlier tab.
void GalleryPageState::showGuidePage()
{
    if (home_.tab() != HomeController::Tab::live) home_.setTab(HomeController::Tab::live);
    showGuide_ = true;
    showHistory_ = showGrid_ = false;
    gallery().closeDetail();
    update();
}

void GalleryPageState::showHistoryPage()
{
    showHistory_ = true;
    showGuide_ = showGrid_ = false;
    gallery().closeDetail();
    update();
}

// An index outside 0 to 4 is ignored, and 3 does nothing until loaded() holds. Favorites go
// through the asynchronous opening, so the page may change later than this call returns.
void GalleryPageState::chooseDestination(int index)
{
    if (index >= 0 && index <= 2) {
        gotoTab(index);
    } else if (index == 3) {
        if (loaded()) requestOpenFullKind(QStringLiteral("favorites"));
    } else if (index == 4) {
        showHistoryPage();
    }
}

// Undoes one layer per call: a detail opened over the history takes one call to reach the history
// and another to reach the front. It tests the flags themselves, where back() tests what is in
// effect, so a flag whose page is not in effect is cleared here too.
void GalleryPageState::headerBack()
{
    if (hasDetail()) {
        gallery().closeDetail();
    } else if (showHistory_ || showGuide_) {
        showHistory_ = showGuide_ = false;
    } else if (showGrid_) {
        showGrid_ = false;
    } else {
        return;
    }
    update();
}

// Closes the topmost layer and returns true, or returns false with nothing changed, so the caller
// can handle the key itself.
bool GalleryPageState::back()
{
    const GalleryPageInputs in = inputs();
    if (in.hasDetail) {
        gallery().closeDetail();
    } else if (in.historyInEffect()) {
        showHistory_ = false;
    } else if (in.guideInEffect()) {
        showGuide_ = false;
    } else if (in.gridInEffect()) {
        showGrid_ = false;
    } else {
        return false;
    }
    update();
    return true;
}

void GalleryPageState::onHomeChanged()
{
    // The grid page plays through its own view's channels (none for series).
    if (home_.gallery() && !home_.disposed() && page() == GalleryPage::grid) {
        const int position = gridView();
        // Set again at each home change, since the current view or its channels may be different
        // by then.
        home_.setZapList(home_.views().views().at(position).channels);
    }
    update();
}

// The history rows are filled before changed is emitted, so whoever reacts to the signal reads the
// new ones. Off the history page the model keeps its last rows.
void GalleryPageState::update()
{
    // Only while the gallery shows: asking for its model keeps it rebuilding.
    if (showHistory_ && !home_.disposed() && home_.gallery() && home_.hasIndex() &&
        page() == GalleryPage::history)
        historyRows_->setRows(gallery().historyRows(*home_.index()));
    emit changed();
}
