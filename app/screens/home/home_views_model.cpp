#include "app/screens/home/home_views_model.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <algorithm>

#include "app/app/app_controller.h"
#include "app/app/channel_organizer.h"
#include "app/app/library_controller.h"
#include "app/app/parental_controller.h"
#include "app/app/viewing_habits_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/clear_history_dialog.h"
#include "app/screens/home/gallery/gallery_model.h"
#include "app/screens/home/home_channel_list_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_dialogs.h"
#include "app/screens/home/home_history_list_model.h"
#include "app/screens/home/home_series_list_model.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

namespace {

ContentKind homeViewsKindOfTab(HomeController::Tab tab)
{
    switch (tab) {
    case HomeController::Tab::live:
        return ContentKind::live;
    case HomeController::Tab::movies:
        return ContentKind::movie;
    case HomeController::Tab::series:
        return ContentKind::series;
    }
    return ContentKind::live;
}

bool homeViewsSharesGroup(const Series& a, const Series& b)
{
    for (const QString& group : a.groups)
        if (b.groups.contains(group)) return true;
    return false;
}

} // namespace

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

HomeViewsModel::HomeViewsModel(HomeController& home, QObject* parent)
    : QAbstractListModel(parent), home_(home), rules_(HomeLibraryRules::library())
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    connect(&home_, &HomeController::changed, this, &HomeViewsModel::onHomeChanged);
    gallery_ = std::make_unique<GalleryModel>(*this);
}

HomeViewsModel::~HomeViewsModel()
{
    for (const QPointer<QObject>& model : std::as_const(listModels_))
        delete model.data();
}

void HomeViewsModel::setRules(HomeLibraryRules rules)
{
    const HomeLibraryRules library = HomeLibraryRules::library();
    rules_ = std::move(rules);
    if (!rules_.suggestions) rules_.suggestions = library.suggestions;
    if (!rules_.continueWatching) rules_.continueWatching = library.continueWatching;
    if (!rules_.afterMovie) rules_.afterMovie = library.afterMovie;
    if (!rules_.afterEpisode) rules_.afterEpisode = library.afterEpisode;
}

std::function<QStringList(const HomeController&, const ChannelIndex&)> HomeViewsModel::viewIdsBuilder()
{
    QPointer<HomeViewsModel> self(this);
    return [self](const HomeController&, const ChannelIndex& index) {
        return self ? self->viewIdsFor(index) : QStringList();
    };
}

// --- building ---

QStringList HomeViewsModel::viewIdsFor(const ChannelIndex& index)
{
    std::shared_ptr<ChannelIndex> shared = home_.index();
    if (shared.get() != &index) return {};
    QList<HomeView> built = buildViews(shared);
    QStringList ids;
    ids.reserve(built.size());
    for (const HomeView& view : std::as_const(built))
        ids.append(view.id());
    pending_ = std::move(built);
    return ids;
}

bool HomeViewsModel::restricted(const ChannelIndex& index) const
{
    return home_.parental().locked() && index.hasAdultContent();
}

bool HomeViewsModel::lockedAdult(const Channel& entry) const
{
    // An organized entry marked adult stays hidden whatever its category is called.
    const ChannelOrganizer& organizer = home_.controller().organizer();
    if (!organizer.enabled()) return false;
    const LiveOrganizationPtr organization = organizer.organization();
    if (!organization) return false;
    const LiveEntryPtr organized = organization->entryOf(entry);
    return organized && organized->adult;
}

bool HomeViewsModel::isHidden(const Channel& entry, const ChannelIndex& index) const
{
    if (!home_.parental().locked()) return false;
    if (index.hasAdultContent() && index.isAdultChannel(entry)) return true;
    return entry.kind() == ContentKind::live && lockedAdult(entry);
}

bool HomeViewsModel::isHiddenShow(const Series& series, const ChannelIndex& index) const
{
    if (!restricted(index)) return false;
    const QSet<QString>& adult = index.adultGroups();
    return std::any_of(series.groups.begin(), series.groups.end(),
                       [&adult](const QString& group) { return adult.contains(group); });
}

std::optional<LibraryCategory<ChannelPtr>>
HomeViewsModel::eventsCategory(const std::shared_ptr<ChannelIndex>& index)
{
    const EpgGuidePtr guide = home_.controller().guide();
    if (!guide || !index) return std::nullopt;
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
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    events_.guide = guide;
    events_.index = index;
    events_.indexAddress = index.get();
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

QList<ChannelPtr> HomeViewsModel::favoriteEntries(const ChannelIndex& index, ContentKind kind) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return {};
    const KeyLookup lookup = index.byKey();
    QList<ChannelPtr> entries;
    for (const QString& key : home_.library().favorites(*source).keys()) {
        const ChannelPtr entry = lookup(key);
        if (!entry || entry->kind() != kind || isHidden(*entry, index)) continue;
        entries.append(entry);
    }
    return entries;
}

QList<SeriesPtr> HomeViewsModel::favoriteShows(const ChannelIndex& index) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return {};
    const QHash<QString, SeriesPtr>& shows = index.showsByKey();
    QList<SeriesPtr> found;
    for (const QString& key : home_.library().favorites(*source).keys()) {
        const SeriesPtr series = shows.value(key);
        if (!series || isHiddenShow(*series, index)) continue;
        found.append(series);
    }
    return found;
}

QList<HomeHistoryRow> HomeViewsModel::historyRows(const ChannelIndex& index, ContentKind kind) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return {};
    const KeyLookup lookup = index.byKey();
    QList<HomeHistoryRow> rows;
    for (const HistoryEntry& item : home_.library().history(*source).entries()) {
        const ChannelPtr entry = lookup(item.key);
        if (!entry || entry->kind() != kind || isHidden(*entry, index)) continue;
        rows.append({item.key, entry, dateTimeOf(item.time)});
    }
    return rows;
}

HomeView HomeViewsModel::groupView(const QString& label, std::optional<QList<ChannelPtr>> channels,
                                   std::optional<QList<SeriesPtr>> shows, int size, bool isRestricted,
                                   const ChannelIndex& index) const
{
    HomeView view;
    view.kind = HomeViewKind::group;
    view.label = label;
    view.locked = isRestricted && index.adultGroups().contains(label);
    view.fixedCount = size;
    if (view.locked) {
        if (channels) channels = QList<ChannelPtr>();
        if (shows) shows = QList<SeriesPtr>();
    }
    view.channels = std::move(channels);
    view.shows = std::move(shows);
    return view;
}

QList<HomeView> HomeViewsModel::buildViews(const std::shared_ptr<ChannelIndex>& shared)
{
    QList<HomeView> views;
    if (!shared) return views;
    const ChannelIndex& index = *shared;
    const AppLocalizations& texts = home_.l10n();
    const bool isRestricted = restricted(index);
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
        view.history = historyRows(index, kind);
        return view;
    };

    switch (home_.tab()) {
    case HomeController::Tab::live: {
        const auto& categories = index.live();
        if (categories.isEmpty()) break;
        HomeView all;
        all.label = categories.first().label;
        all.channels = isRestricted ? index.liveSafe() : categories.first().items;
        views.append(std::move(all));

        if (const std::optional<LibraryCategory<ChannelPtr>> events = eventsCategory(shared)) {
            // Filtered only while something can be hidden; otherwise the cached list itself.
            QList<ChannelPtr> shown = events->items;
            if (home_.parental().locked())
                shown.removeIf([&](const ChannelPtr& entry) { return isHidden(*entry, index); });
            if (!shown.isEmpty()) {
                HomeView view;
                view.kind = HomeViewKind::events;
                view.label = texts.categoryEvents();
                view.channels = std::move(shown);
                views.append(std::move(view));
            }
        }

        HomeView favorites = favoritesView(texts.categoryFavoritesChannels());
        favorites.channels = favoriteEntries(index, ContentKind::live);
        views.append(std::move(favorites));
        views.append(historyView(ContentKind::live));

        if (source) {
            const KeyLookup lookup = index.byKey();
            QList<ChannelPtr> suggested = rules_.suggestions(
                home_.controller().habits(), *source, [lookup](const QString& key) { return lookup(key); },
                [this, &index](const Channel& entry) { return isHidden(entry, index); });
            if (!suggested.isEmpty()) {
                HomeView view;
                view.kind = HomeViewKind::suggestions;
                view.label = texts.categorySuggestions();
                view.channels = std::move(suggested);
                views.append(std::move(view));
            }
        }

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
        favorites.channels = favoriteEntries(index, ContentKind::movie);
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
        favorites.shows = favoriteShows(index);
        views.append(std::move(favorites));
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
        if (favorites && (!view.channels || view.channels->isEmpty()))
            return empty(texts.favoritesEmptyChannels());
        return {Panel::channels, {}, view.kind == HomeViewKind::events};
    case HomeController::Tab::movies:
        if (view.channels && !view.channels->isEmpty()) return {Panel::movies, {}, false};
        return empty(favorites ? texts.favoritesEmptyMovies() : texts.libraryNoMovies());
    }
    return empty({});
}

QString HomeViewsModel::listKey(int position) const
{
    return home_.sourceIdText() + QLatin1Char('-') + home_.tabName() + QLatin1Char('-') +
           QString::number(position);
}

QList<ContinueItem> HomeViewsModel::continueFor(const HomeView& view,
                                                const std::shared_ptr<ChannelIndex>& index, bool tall) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!tall || !index || !source || view.kind != HomeViewKind::all || view.locked) return {};
    if (home_.tab() == HomeController::Tab::live) return {};
    const ContentKind kind = homeViewsKindOfTab(home_.tab());
    const ChannelIndex& shown = *index;
    LibraryController& library = home_.library();
    const QString sourceId = *source;
    return rules_.continueWatching(
        index->byKey(),
        [this, &shown, kind](const Channel& entry) { return entry.kind() != kind || isHidden(entry, shown); },
        library.history(sourceId).entries(),
        [&library, sourceId](const QString& key) { return library.progressOf(sourceId, key); },
        index->showOfEpisodeFunction());
}

std::optional<UpNext> HomeViewsModel::upNextFor(const ChannelPtr& item,
                                                const std::shared_ptr<ChannelIndex>& index) const
{
    if (!index || !item || item->kind() == ContentKind::live) return std::nullopt;
    const std::optional<QString> source = home_.sourceId();
    const QList<HistoryEntry> history =
        source ? home_.library().history(*source).entries() : QList<HistoryEntry>();
    QSet<QString> watched;
    for (const HistoryEntry& line : history)
        watched.insert(line.key);
    const bool isRestricted = restricted(*index);
    const Catalog& catalog = index->catalog();

    if (item->kind() == ContentKind::movie) {
        const ChannelCategory* category = nullptr;
        for (const ChannelCategory& candidate : catalog.movieCategories) {
            if (candidate.name == item->group()) {
                category = &candidate;
                break;
            }
        }
        QList<ChannelPtr> list = category ? category->items : catalog.movies;
        if (isRestricted)
            list.removeIf([&index](const ChannelPtr& entry) { return index->isAdultChannel(*entry); });
        const QList<ChannelPtr>& pool = isRestricted ? index->moviesSafe() : catalog.movies;
        return rules_.afterMovie(list, item, pool, watched);
    }

    const SeriesPtr series = index->showOfEpisode(*item);
    if (!series) return std::nullopt;
    QSet<QString> exclude;
    const KeyLookup lookup = index->byKey();
    for (const HistoryEntry& line : history) {
        const ChannelPtr entry = lookup(line.key);
        if (!entry || entry->kind() != ContentKind::series) continue;
        if (const SeriesPtr watchedSeries = index->showOfEpisode(*entry))
            exclude.insert(showKey(watchedSeries->title));
    }
    QList<SeriesPtr> related;
    for (const SeriesPtr& candidate : isRestricted ? index->seriesSafe() : catalog.series)
        if (homeViewsSharesGroup(*candidate, *series)) related.append(candidate);
    return rules_.afterEpisode(series, item, related, exclude);
}

int HomeViewsModel::watchedCount(const Series& series) const
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return 0;
    const ProgressBook book = home_.library().progress(*source);
    if (book.isEmpty()) return 0;
    QStringList keys;
    keys.reserve(series.episodes.size());
    for (const Episode& episode : series.episodes)
        keys.append(contentKey(*episode.channel));
    return book.completedCount(keys);
}

// --- favorites ---

bool HomeViewsModel::isFavoriteChannel(const Channel& entry) const
{
    const std::optional<QString> source = home_.sourceId();
    return source && home_.library().isFavorite(*source, home_.keyOf(entry));
}

QCoro::Task<void> HomeViewsModel::toggleFavoriteChannel(ChannelPtr entry)
{
    const std::optional<QString> source = home_.sourceId();
    if (!source || !entry) co_return;
    QCoro::Task<bool> toggling = home_.library().toggleFavorite(*source, home_.keyOf(*entry));
    co_await std::move(toggling);
}

bool HomeViewsModel::isFavoriteShow(const Series& series) const
{
    const std::optional<QString> source = home_.sourceId();
    return source && home_.library().isFavorite(*source, showKey(series.title));
}

QCoro::Task<void> HomeViewsModel::toggleFavoriteShow(SeriesPtr series)
{
    const std::optional<QString> source = home_.sourceId();
    if (!source || !series) co_return;
    QCoro::Task<bool> toggling = home_.library().toggleFavorite(*source, showKey(series->title));
    co_await std::move(toggling);
}

std::optional<FavoriteToggle> HomeViewsModel::favoriteToggle(const ChannelPtr& entry,
                                                             const ChannelIndex* index)
{
    const std::optional<QString> source = home_.sourceId();
    if (!entry || !source) return std::nullopt;
    const AppLocalizations& texts = home_.l10n();
    FavoriteToggle toggle;
    const SeriesPtr series = index ? index->showOfEpisode(*entry) : nullptr;
    if (series) {
        toggle.key = showKey(series->title);
        toggle.addLabel = texts.favoritesAddSeries();
        toggle.removeLabel = texts.favoritesRemoveSeries();
    } else {
        toggle.key = home_.keyOf(*entry);
        toggle.addLabel = texts.favoritesAdd();
        toggle.removeLabel = texts.favoritesRemove();
    }
    QPointer<LibraryController> library(&home_.library());
    const QString sourceId = *source;
    const QString key = toggle.key;
    toggle.isFavorite = [library, sourceId, key] { return library && library->isFavorite(sourceId, key); };
    toggle.toggle = [library, sourceId, key] {
        if (!library) return;
        startDetached(library->toggleFavorite(sourceId, key),
                      QStringLiteral("No se pudo cambiar el favorito"));
    };
    return toggle;
}

// --- history and the lock ---

void HomeViewsModel::removeFromHistory(const QString& key)
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) return;
    startDetached(home_.library().removeFromHistory(*source, key),
                  QStringLiteral("No se pudo quitar del historial"));
}

QCoro::Task<bool> HomeViewsModel::confirmClearHistory(QQuickItem* context)
{
    const std::optional<QString> source = home_.sourceId();
    if (!source) co_return false;
    if (!context) context = qobject_cast<QQuickItem*>(home_.parent());
    QPointer<HomeViewsModel> self(this);
    auto asking = showClearHistoryDialog(context);
    const std::optional<bool> answer = co_await std::move(asking);
    if (!self || home_.disposed() || answer != true) co_return false;
    // The library first, then the viewing habits; favorites stay.
    QPointer<ViewingHabitsController> habits(&home_.controller().habits());
    auto clearing = home_.library().clearHistory(*source);
    co_await std::move(clearing);
    if (!habits) co_return true;
    auto forgetting = habits->clear(*source);
    co_await std::move(forgetting);
    co_return true;
}

QCoro::Task<void> HomeViewsModel::unlockView(int position)
{
    if (position < 0 || position >= views_.size() || !views_.at(position).locked) co_return;
    const QString message = home_.l10n().parentalPinForCategory(views_.at(position).label);
    auto asking = home_.dialogs().askForPin(home_.parental(), message);
    co_await std::move(asking);
}

void HomeViewsModel::requestUnlock(int position)
{
    startDetached(unlockView(position), QStringLiteral("No se pudo desbloquear la vista"));
}

void HomeViewsModel::requestClearHistory(QQuickItem* context)
{
    startDetached(confirmClearHistory(context), QStringLiteral("No se pudo borrar el historial"));
}

// --- row state ---

bool HomeViewsModel::isSelected(const Channel& entry) const
{
    const ChannelPtr& selected = home_.selected();
    return selected && (selected.get() == &entry || selected->url() == entry.url());
}

bool HomeViewsModel::isPlaying(const Channel& entry) const
{
    return !playingUrl_.isEmpty() && playingUrl_ == entry.url();
}

void HomeViewsModel::onPlayerChanged()
{
    PlayerController& player = home_.player();
    const ChannelPtr current = player.current();
    const QString url = current && player.isActiveOn(*current) ? current->url() : QString();
    if (url == playingUrl_) return;
    playingUrl_ = url;
    refreshRowState();
}

void HomeViewsModel::onHomeChanged()
{
    if (!watchingPlayer_ && !home_.disposed()) {
        watchingPlayer_ = true;
        connect(&home_.player(), &PlayerController::changed, this, &HomeViewsModel::onPlayerChanged);
    }
    const bool rebuilt = pending_.has_value();
    if (pending_) {
        QList<HomeView> views = std::move(*pending_);
        pending_.reset();
        applyViews(std::move(views));
    } else if (!home_.hasIndex() && !views_.isEmpty()) {
        applyViews({});
    } else {
        refreshRowState();
        emit currentChanged();
    }
    // The classic view zaps through its current view's channels, taken at each rebuild and
    // when another view is chosen; the gallery sets its own.
    const int current = currentIndex();
    if (!home_.gallery() && (rebuilt || current != zapPosition_)) {
        home_.setZapList(current >= 0 ? views_.at(current).channels : std::nullopt);
        zapPosition_ = current;
    }
}

void HomeViewsModel::applyViews(QList<HomeView> views)
{
    bool sameIds = views.size() == views_.size();
    for (qsizetype i = 0; sameIds && i < views.size(); ++i)
        sameIds = views.at(i).id() == views_.at(i).id();
    const bool countChanges = views.size() != views_.size();
    if (sameIds) {
        views_ = std::move(views);
        if (!views_.isEmpty()) emit dataChanged(index(0), index(int(views_.size()) - 1));
    } else {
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
            if (it.value()) it.value()->deleteLater();
            it = listModels_.erase(it);
            continue;
        }
        updateListModel(it.value(), views_.at(*found));
        ++it;
    }
    if (countChanges) emit countChanged();
    emit currentChanged();
    // The front page only while the gallery shows or was asked for.
    if (home_.gallery() || galleryWanted_) gallery_->rebuild();
}

GalleryModel& HomeViewsModel::gallery()
{
    if (!galleryWanted_) {
        galleryWanted_ = true;
        gallery_->rebuild();
    }
    return *gallery_;
}

QObject* HomeViewsModel::galleryObject()
{
    return &gallery();
}

void HomeViewsModel::updateListModel(QObject* model, const HomeView& view)
{
    if (auto* channels = qobject_cast<HomeChannelListModel*>(model))
        channels->setList(view.channels.value_or(QList<ChannelPtr>()));
    else if (auto* shows = qobject_cast<HomeSeriesListModel*>(model))
        shows->setList(view.shows.value_or(QList<SeriesPtr>()));
    else if (auto* history = qobject_cast<HomeHistoryListModel*>(model))
        history->setList(view.history.value_or(QList<HomeHistoryRow>()));
}

void HomeViewsModel::refreshRowState()
{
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
    if (views_.isEmpty()) return -1;
    return std::clamp(home_.viewIndex(), 0, int(views_.size()) - 1);
}

QObject* HomeViewsModel::currentList()
{
    return listModel(currentIndex());
}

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
        kept->deleteLater();
    }
    QObject* model = nullptr;
    if (view.history)
        model = new HomeHistoryListModel(*this);
    else if (view.shows)
        model = new HomeSeriesListModel(*this);
    else
        model = new HomeChannelListModel(*this);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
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
