/*
 * Builds the views of the home's current tab and keeps them as rows, with a row model for each
 * view whose list was asked for. The work has two steps: the builder handed to the home builds the
 * views, answers their ids and parks them in pending_; the home's changed signal then applies
 * them, so rows do not change in the middle of a build. Applying keeps rows whose ids stay, gives
 * the kept row models their new lists and rebuilds the gallery if it is in use. A changed signal
 * with nothing parked mostly refreshes row state.
 */
#include "app/screens/home/home_views_model.h"

#include <QQmlEngine>

#include <algorithm>

#include "app/app/app_controller.h"
#include "app/organize/channel_organizer.h"
#include "app/library/library_controller.h"
#include "app/parental/parental_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/continue_row_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_channel_list_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_dialogs.h"
#include "app/screens/home/home_history_list_model.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_series_list_model.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

QString HomeViewsModel::panelName(Panel panel)
{
    switch (panel) {
    case Panel::locked:
        return QStringLiteral("locked");
    case Panel::history:
        return QStringLiteral("history");
    case Panel::series:
        return QStringLiteral("series");
    case Panel::channels:
        return QStringLiteral("channels");
    case Panel::movies:
        return QStringLiteral("movies");
    case Panel::empty:
        return QStringLiteral("empty");
    }
    return {};
}

HomeViewsModel::HomeViewsModel(HomeController& home, QObject* parent) : InPlaceListModel(parent), home_(home)
{
    // Objects without a parent that an invokable method returns to QML may be claimed by its
    // garbage collector; this keeps their lifetime in C++.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    connect(&home_, &HomeController::changed, this, &HomeViewsModel::onHomeChanged);
    gallery_ = std::make_unique<GalleryModel>(*this);
    continueRow_ = std::make_unique<ContinueRowModel>(*this);
    QQmlEngine::setObjectOwnership(continueRow_.get(), QQmlEngine::CppOwnership);
}

HomeViewsModel::~HomeViewsModel()
{
    // The row models are made without a parent, so they are deleted here. One already gone is a
    // null pointer, and deleting null does nothing.
    for (const QPointer<QObject>& model : std::as_const(listModels_))
        delete model.data();
}

std::function<QStringList(const HomeController&, const ChannelIndex&)> HomeViewsModel::viewIdsBuilder()
{
    // The returned function may outlive this model; it then answers no ids.
    QPointer<HomeViewsModel> self(this);
    return [self](const HomeController&, const ChannelIndex& index) {
        return self ? self->viewIdsFor(index) : QStringList();
    };
}

// --- building ---

QStringList HomeViewsModel::viewIdsFor(const ChannelIndex& index)
{
    std::shared_ptr<ChannelIndex> shared = home_.index();
    // buildViews needs the shared pointer, so the index asked about must be the one the home holds
    // now. For another one no ids are given and pending_ stays as it was.
    if (shared.get() != &index) return {};
    QList<HomeView> built = buildViews(shared);
    QStringList ids;
    ids.reserve(built.size());
    for (const HomeView& view : std::as_const(built))
        ids.append(view.id());
    // Parked until onHomeChanged. A second build before that replaces the first, so only the
    // latest is applied.
    pending_ = std::move(built);
    return ids;
}

std::optional<LibraryCategory<ChannelPtr>>
HomeViewsModel::eventsCategory(const std::shared_ptr<ChannelIndex>& index)
{
    const EpgGuidePtr guide = home_.controller().guide();
    if (!guide || !index) return std::nullopt;
    // The address alone is not enough, since a new index could be allocated where a destroyed one
    // was; the weak pointer would then be expired and lock to null. A cached "no events" is
    // answered from here too, without another walk.
    if (events_.guide == guide && events_.indexAddress == index.get() && events_.index.lock() == index)
        return events_.category;

    // One walk over the live channels per guide and index: the first event announced in each
    // channel's name.
    QList<std::pair<ChannelPtr, EpgTime>> found;
    for (const ChannelPtr& channel : index->catalog().live) {
        const std::optional<QString> id = guide->resolveChannelId(*channel);
        if (!id) continue;
        for (const Programme& programme : guide->programmesFor(*id)) {
            if (!programme.fromChannelName) continue;
            found.append({channel, programme.start});
            break;
        }
    }
    // Stable, so channels whose events start at the same time keep the catalog's order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    events_.guide = guide;
    events_.index = index;
    events_.indexAddress = index.get();
    // Cleared first, so a walk that finds nothing is remembered as none and not as the events of
    // the former guide.
    events_.category.reset();
    if (!found.isEmpty()) {
        LibraryCategory<ChannelPtr> category{home_.l10n().categoryEvents(), {}};
        category.items.reserve(found.size());
        for (const auto& [channel, start] : std::as_const(found))
            category.items.append(channel);
        events_.category = std::move(category);
    }
    return events_.category;
}

// Makes the view of one category. The callers pass either channels or shows, and the size of the
// full category.
HomeView HomeViewsModel::groupView(const QString& label, std::optional<QList<ChannelPtr>> channels,
                                   std::optional<QList<SeriesPtr>> shows, int size, bool isRestricted,
                                   const ChannelIndex& index) const
{
    HomeView view;
    view.kind = HomeViewKind::group;
    view.label = label;
    view.locked = isRestricted && index.adultGroups().contains(label);
    // Set from the full size before the list is emptied: a locked group of 120 entries counts 120
    // and holds none.
    view.fixedCount = size;
    if (view.locked) {
        // Replaced by an empty list rather than cleared: listModel chooses the type of row model
        // by which list is present, so a locked series group must still have shows.
        if (channels) channels = QList<ChannelPtr>();
        if (shows) shows = QList<SeriesPtr>();
    }
    view.channels = std::move(channels);
    view.shows = std::move(shows);
    return view;
}

// Builds the current tab from its categories, the first being the whole tab. The order is all,
// then events (live), favorites, history, suggestions (live) and the groups. Favorites and history
// are added even when empty, since listFor has a text for that; events and suggestions only with
// something in them. A tab without categories gives no views.
QList<HomeView> HomeViewsModel::buildViews(const std::shared_ptr<ChannelIndex>& shared)
{
    QList<HomeView> views;
    if (!shared) return views;
    const ChannelIndex& index = *shared;
    const AppLocalizations& texts = home_.l10n();
    const HomeLibrary& library = home_.homeLibrary();
    const bool isRestricted = library.restricted(index);
    const std::optional<QString> source = home_.sourceId();

    const auto favoritesView = [](QString label) {
        HomeView view;
        view.kind = HomeViewKind::favorites;
        view.label = std::move(label);
        return view;
    };
    const auto historyView = [&](ContentKind kind) {
        HomeView view;
        view.kind = HomeViewKind::history;
        view.label = texts.categoryHistory();
        view.history = library.historyRows(index, kind);
        return view;
    };

    switch (home_.tab()) {
    case HomeController::Tab::live: {
        const auto& categories = index.live();
        if (categories.isEmpty()) break;
        HomeView all;
        all.label = categories.first().label;
        // Under the restriction the index's own filtered list is used, so nothing is filtered
        // here; otherwise the view shares the category's list.
        all.channels = isRestricted ? index.liveSafe() : categories.first().items;
        views.append(std::move(all));

        if (const std::optional<LibraryCategory<ChannelPtr>> events = eventsCategory(shared)) {
            // Filtered only while something can be hidden; otherwise the cached list itself.
            QList<ChannelPtr> shown = events->items;
            // Tests the lock itself, not isRestricted: an entry can be hidden because its
            // organized entry is adult even where the index knows no adult groups. Removing
            // detaches this copy, so the cached category keeps its full list for when the lock is
            // off.
            if (home_.parental().locked())
                shown.removeIf([&](const ChannelPtr& entry) { return library.isHidden(*entry, index); });
            if (!shown.isEmpty()) {
                HomeView view;
                view.kind = HomeViewKind::events;
                // Asked again rather than taken from the cached category, whose label dates from
                // when it was built.
                view.label = texts.categoryEvents();
                view.channels = std::move(shown);
                views.append(std::move(view));
            }
        }

        HomeView favorites = favoritesView(texts.categoryFavoritesChannels());
        favorites.channels = library.favoriteEntries(index, ContentKind::live);
        views.append(std::move(favorites));
        views.append(historyView(ContentKind::live));

        // Suggestions are made per source, so without a selected one the rule is not called.
        if (source) {
            const KeyLookup lookup = index.byKey();
            // The hidden test refers to this call's index, so the rule must not keep it after
            // returning.
            QList<ChannelPtr> suggested = library.rules().suggestions(
                home_.controller().habits(), *source, [lookup](const QString& key) { return lookup(key); },
                [&library, &index](const Channel& entry) { return library.isHidden(entry, index); });
            if (!suggested.isEmpty()) {
                HomeView view;
                view.kind = HomeViewKind::suggestions;
                view.label = texts.categorySuggestions();
                view.channels = std::move(suggested);
                views.append(std::move(view));
            }
        }

        // Starts at 1, because category 0 is already the all view.
        for (qsizetype i = 1; i < categories.size(); ++i) {
            const LibraryCategory<ChannelPtr>& category = categories.at(i);
            views.append(groupView(category.label, category.items, std::nullopt, int(category.items.size()),
                                   isRestricted, index));
        }
        break;
    }
    case HomeController::Tab::movies: {
        const auto& categories = index.movies();
        if (categories.isEmpty()) break;
        HomeView all;
        all.label = categories.first().label;
        all.channels = isRestricted ? index.moviesSafe() : categories.first().items;
        views.append(std::move(all));
        HomeView favorites = favoritesView(texts.categoryFavoritesMovies());
        favorites.channels = library.favoriteEntries(index, ContentKind::movie);
        views.append(std::move(favorites));
        views.append(historyView(ContentKind::movie));
        for (qsizetype i = 1; i < categories.size(); ++i) {
            const LibraryCategory<ChannelPtr>& category = categories.at(i);
            views.append(groupView(category.label, category.items, std::nullopt, int(category.items.size()),
                                   isRestricted, index));
        }
        break;
    }
    case HomeController::Tab::series: {
        const auto& categories = index.series();
        if (categories.isEmpty()) break;
        HomeView all;
        all.label = categories.first().label;
        all.shows = isRestricted ? index.seriesSafe() : categories.first().items;
        views.append(std::move(all));
        HomeView favorites = favoritesView(texts.categoryFavoritesSeries());
        favorites.shows = library.favoriteShows(index);
        views.append(std::move(favorites));
        // These are rows of watched entries, not of series, so on this tab the history view has
        // its history list set and no shows.
        views.append(historyView(ContentKind::series));
        for (qsizetype i = 1; i < categories.size(); ++i) {
            const LibraryCategory<SeriesPtr>& category = categories.at(i);
            views.append(groupView(category.label, std::nullopt, category.items, int(category.items.size()),
                                   isRestricted, index));
        }
        break;
    }
    }
    return views;
}

// --- what the lists show ---

HomeViewsModel::ListChoice HomeViewsModel::listFor(const HomeView& view) const
{
    const AppLocalizations& texts = home_.l10n();
    const auto empty = [](QString text) { return ListChoice{Panel::empty, std::move(text), false}; };
    if (view.locked) return {Panel::locked, {}, false};
    if (view.kind == HomeViewKind::history) {
        if (view.history && !view.history->isEmpty()) return {Panel::history, {}, false};
        return empty(texts.libraryHistoryEmpty());
    }
    const bool favorites = view.kind == HomeViewKind::favorites;
    switch (home_.tab()) {
    case HomeController::Tab::series:
        if (view.shows && !view.shows->isEmpty()) return {Panel::series, {}, false};
        return empty(favorites ? texts.favoritesEmptySeries() : texts.libraryNoSeries());
    case HomeController::Tab::live:
        // On the live tab only favorites have an empty text; other views get the channels panel
        // even without entries.
        if (favorites && (!view.channels || view.channels->isEmpty()))
            return empty(texts.favoritesEmptyChannels());
        return {Panel::channels, {}, view.kind == HomeViewKind::events};
    case HomeController::Tab::movies:
        if (view.channels && !view.channels->isEmpty()) return {Panel::movies, {}, false};
        return empty(favorites ? texts.favoritesEmptyMovies() : texts.libraryNoMovies());
    }
    return empty({});
}

// Joins source, tab and position, so s1, live and 2 give "s1-live-2". It follows the position, not
// the view's id: a view that moves gets another key.
QString HomeViewsModel::listKey(int position) const
{
    return home_.sourceIdText() + QLatin1Char('-') + home_.tabName() + QLatin1Char('-') +
           QString::number(position);
}

// --- the lock ---

QCoro::Task<void> HomeViewsModel::unlockView(int position)
{
    if (position < 0 || position >= views_.size() || !views_.at(position).locked) co_return;
    // Worded before the wait, since views_ may be replaced while the dialog is open. Nothing of
    // this object is used after it.
    const QString message = home_.l10n().parentalPinForCategory(views_.at(position).label);
    auto asking = home_.dialogs().askForPin(home_.parental(), message);
    // The answer is not read here. A view's locked field is set when it is built, so the view
    // opens with a later rebuild.
    co_await std::move(asking);
}

void HomeViewsModel::requestUnlock(int position)
{
    startDetached(unlockView(position), QStringLiteral("No se pudo desbloquear la vista"));
}

// --- row state ---

bool HomeViewsModel::isSelected(const Channel& entry) const
{
    const ChannelPtr& selected = home_.selected();
    // The address match is the quick one; the url also recognizes the same entry when a reload
    // made a new object for it.
    return selected && (selected.get() == &entry || selected->url() == entry.url());
}

bool HomeViewsModel::isPlaying(const Channel& entry) const
{
    // Without the empty test, an entry with no url would count as playing while nothing plays.
    return !playingUrl_.isEmpty() && playingUrl_ == entry.url();
}

void HomeViewsModel::onPlayerChanged()
{
    PlayerController& player = home_.player();
    const ChannelPtr current = player.current();
    const QString url = current && player.isActiveOn(*current) ? current->url() : QString();
    // The player also reports changes that leave the playing entry alone; those stop here instead
    // of refreshing all the row models.
    if (url == playingUrl_) return;
    playingUrl_ = url;
    refreshRowState();
}

void HomeViewsModel::onHomeChanged()
{
    // Connected once, at the first change of a home that is not disposed. Without the flag each
    // change would add a connection, and one player signal would run the slot many times.
    if (!watchingPlayer_ && !home_.disposed()) {
        watchingPlayer_ = true;
        connect(&home_.player(), &PlayerController::changed, this, &HomeViewsModel::onPlayerChanged);
    }
    // Remembered now because pending_ is emptied below, and the zap list and the cards still need
    // to know.
    const bool rebuilt = pending_.has_value();
    if (pending_) {
        QList<HomeView> views = std::move(*pending_);
        // Emptied before applying, so a changed signal arriving during applyViews does not find
        // the moved-out list and apply it.
        pending_.reset();
        applyViews(std::move(views));
    } else if (!home_.hasIndex() && !views_.isEmpty()) {
        // The home lost its index: the old rows go, since their entries belong to it.
        applyViews({});
    } else {
        refreshRowState();
        // The home may have chosen another view without rebuilding, so the current one is
        // announced even though the rows stay.
        emit currentChanged();
    }
    // The classic view zaps through its current view's channels, taken at each rebuild and
    // when another view is chosen; the gallery sets its own.
    const int current = currentIndex();
    if (!home_.gallery() && (rebuilt || current != zapPosition_)) {
        // Views of series and of history have no channels, so they hand over no zap list, as does
        // having no view at all.
        home_.setZapList(current >= 0 ? views_.at(current).channels : std::nullopt);
        zapPosition_ = current;
    }
    // The cards follow the library at each rebuild, and the view chosen.
    if (!home_.gallery() && (rebuilt || current != continuePosition_)) {
        continuePosition_ = current;
        refreshContinueRow();
    }
}

// Takes over a finished build: first the rows, then the row models, then the signals, so whoever
// reacts to the signals finds both up to date.
void HomeViewsModel::applyViews(QList<HomeView> views)
{
    // Compared before the rows change, while both sizes are known.
    const bool countChanges = views.size() != views_.size();
    if (!changeViewsInPlace(views)) {
        beginResetModel();
        views_ = std::move(views);
        endResetModel();
    }

    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < views_.size(); ++i)
        positions.insert(views_.at(i).id(), i);
    for (auto it = listModels_.begin(); it != listModels_.end();) {
        const auto found = positions.constFind(it.key());
        if (!it.value() || found == positions.cend()) {
            // Deleted later, not at once, because QML items may still be using the model while
            // this signal is handled.
            if (it.value()) it.value()->deleteLater();
            it = listModels_.erase(it);
            continue;
        }
        // A kept model is given its new list rather than replaced, so it can decide for itself
        // whether its rows change.
        updateListModel(it.value(), views_.at(*found));
        ++it;
    }
    if (countChanges) emit countChanged();
    emit currentChanged();
    // The front page only while the gallery shows or was asked for.
    if (home_.gallery() || galleryWanted_) gallery_->rebuild();
}

bool HomeViewsModel::changeViewsInPlace(const QList<HomeView>& views)
{
    // Views that stay keep their rows, and the items that show them (a later organization, say,
    // changes the categories under the ones that stay): only views that come or go are
    // inserted or removed (or take the place of one that goes), and one that stays but moved
    // goes and comes. Repeated ids reset the list.
    QStringList before;
    before.reserve(views_.size());
    for (const HomeView& view : std::as_const(views_))
        before.append(view.id());
    QStringList after;
    after.reserve(views.size());
    for (const HomeView& view : views)
        after.append(view.id());
    // No moves: the sidebar's filter would take one as a reset.
    const std::optional<QList<ListChange>> steps = listChanges(before, after, 0, ListMoves::none);
    if (!steps) return false;
    // From all, favorites, history, group|A to all, favorites, history, group|B, only the last row
    // is touched and the first three keep their items.
    applyListChanges(*steps, [&](const ListChange& step) { applyListChange(views_, step, views); });
    // Those that stay take their new fields.
    views_ = views;
    if (!views_.isEmpty()) emit dataChanged(index(0), index(int(views_.size()) - 1));
    return true;
}

// The first request builds the front page and marks it as wanted; from then on applyViews rebuilds
// it even while the classic view shows. Until then the classic view does not pay for it.
GalleryModel& HomeViewsModel::gallery()
{
    if (!galleryWanted_) {
        galleryWanted_ = true;
        gallery_->rebuild();
    }
    return *gallery_;
}

GalleryModel* HomeViewsModel::galleryObject()
{
    return &gallery();
}

// Hands a view's list to the model by the model's type. If the view has no list of that type, as
// when "favorites" stays across a change from live to series, the model gets an empty one, and
// listModel replaces it when next asked.
void HomeViewsModel::updateListModel(QObject* model, const HomeView& view)
{
    if (auto* channels = qobject_cast<HomeChannelListModel*>(model))
        channels->setList(view.channels.value_or(QList<ChannelPtr>()));
    else if (auto* shows = qobject_cast<HomeSeriesListModel*>(model))
        shows->setList(view.shows.value_or(QList<SeriesPtr>()));
    else if (auto* history = qobject_cast<HomeHistoryListModel*>(model))
        history->setList(view.history.value_or(QList<HomeHistoryRow>()));
}

void HomeViewsModel::setListTall(bool tall)
{
    if (tall == listTall_) return;
    listTall_ = tall;
    emit listTallChanged();
    // The choice of cards takes the height into account, so they are worked out again.
    refreshContinueRow();
}

void HomeViewsModel::refreshContinueRow()
{
    const int current = currentIndex();
    if (current < 0 || home_.disposed()) {
        // Without a view, or once the home is disposed, the cards are cleared and the library is
        // not asked.
        continueRow_->setItems({});
        return;
    }
    continueRow_->setItems(home_.homeLibrary().continueFor(views_.at(current), home_.index(), listTall_));
}

// Works on the views as last applied: history rows are announced again, and the gallery is rebuilt
// only if it is in use and a guide is loaded.
void HomeViewsModel::timePassed()
{
    if (home_.disposed()) return;
    for (const QPointer<QObject>& model : std::as_const(listModels_))
        if (auto* history = qobject_cast<HomeHistoryListModel*>(model)) history->refreshState();
    if ((home_.gallery() || galleryWanted_) && home_.controller().guide()) gallery_->rebuild();
}

void HomeViewsModel::refreshRowState()
{
    continueRow_->refreshState();
    // A model deleted meanwhile is a null pointer that matches none of the casts; its entry is
    // dropped at the next applyViews.
    for (const QPointer<QObject>& model : std::as_const(listModels_)) {
        if (auto* channels = qobject_cast<HomeChannelListModel*>(model))
            channels->refreshState();
        else if (auto* shows = qobject_cast<HomeSeriesListModel*>(model))
            shows->refreshState();
        else if (auto* history = qobject_cast<HomeHistoryListModel*>(model))
            history->refreshState();
    }
}

// --- QML ---

int HomeViewsModel::currentIndex() const
{
    // Needed before the clamp, whose upper bound would be -1, below the lower one. With five views
    // a home index of 7 gives 4; the home's own index is left as it is.
    if (views_.isEmpty()) return -1;
    return std::clamp(home_.viewIndex(), 0, int(views_.size()) - 1);
}

QObject* HomeViewsModel::currentList()
{
    return listModel(currentIndex());
}

// Answers the row model of a view, made at the first request and then kept under the view's id, so
// asking again gives the same object while the type of list stays.
QObject* HomeViewsModel::listModel(int position)
{
    if (position < 0 || position >= views_.size()) return nullptr;
    const HomeView& view = views_.at(position);
    const QString id = view.id();
    if (QObject* kept = listModels_.value(id)) {
        // A view whose id stayed but whose kind of list changed (another tab) gets a new model.
        const bool fits = view.history ? qobject_cast<HomeHistoryListModel*>(kept) != nullptr
                          : view.shows ? qobject_cast<HomeSeriesListModel*>(kept) != nullptr
                                       : qobject_cast<HomeChannelListModel*>(kept) != nullptr;
        if (fits) return kept;
        // The insert below overwrites this entry, so the old model is not found again while it
        // waits to be deleted.
        kept->deleteLater();
    }
    QObject* model = nullptr;
    // The same order of tests as above; if the two differed, a kept model would never fit and each
    // call would make another. A view with no list gets an empty channel model.
    if (view.history)
        model = new HomeHistoryListModel(*this);
    else if (view.shows)
        model = new HomeSeriesListModel(*this);
    else
        model = new HomeChannelListModel(*this);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    // Filled before it is returned, so its first reader already finds the rows.
    updateListModel(model, view);
    listModels_.insert(id, model);
    return model;
}

int HomeViewsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(views_.size());
}

QVariant HomeViewsModel::data(const QModelIndex& index, int role) const
{
    // Also covers an invalid index, whose row is -1.
    if (index.row() < 0 || index.row() >= views_.size()) return {};
    const HomeView& view = views_.at(index.row());
    switch (role) {
    case idRole:
        return view.id();
    case kindRole:
        return homeViewKindName(view.kind);
    case labelRole:
    case Qt::DisplayRole:
        return view.label;
    case countRole:
        return view.count();
    case iconRole:
        return homeSidebarEntry(view).icon;
    case lockedRole:
        return view.locked;
    case specialRole:
        return homeSidebarEntry(view).special;
    case panelRole:
        // Depends on the home's tab as well as on the view, so it is worked out at each read and
        // not stored with the row.
        return panelName(listFor(view).panel);
    case emptyTextRole:
        return listFor(view).emptyText;
    case listKeyRole:
        return listKey(index.row());
    default:
        return {};
    }
}

QVariantMap HomeViewsModel::viewAt(int position) const
{
    QVariantMap fields;
    if (position < 0 || position >= views_.size()) return fields;
    const QHash<int, QByteArray> names = roleNames();
    // Goes through the named roles, so one added to roleNames and data() appears here too. The map
    // is a snapshot and does not follow later changes; a position out of range gives an empty one.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        fields.insert(QString::fromUtf8(it.value()), data(index(position), it.key()));
    return fields;
}

QHash<int, QByteArray> HomeViewsModel::roleNames() const
{
    return {{idRole, "viewId"},       {kindRole, "kind"},   {labelRole, "label"},
            {countRole, "count"},     {iconRole, "icon"},   {lockedRole, "locked"},
            {specialRole, "special"}, {panelRole, "panel"}, {emptyTextRole, "emptyText"},
            {listKeyRole, "listKey"}};
}
