/*
 * Builds all that a title's detail page shows and carries out its actions. Inputs come from the
 * followed gallery or are set directly; a new title key restarts the page's state, and each change
 * leads to a rebuild that fills the cached fields and two list models and then signals once.
 * Series details and cast photos load in detached coroutines. These carry the generation they
 * started under, so an answer for an earlier title is dropped.
 */
#include "app/screens/home/detail/detail_page_model.h"

#include <QQmlEngine>
#include <QTimer>

#include "app/media_info/media_info_controller.h"
#include "app/media_info/person_photos.h"
#include "app/media_info/series_detail_loader.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/channel_ref.h"
#include "app/screens/home/detail/detail_episodes_model.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/gallery/gallery_tile_size.h"
#include "app/screens/home/info_pane_texts.h"
#include "app/screens/home/selection_routine.h"
#include "app/screens/home/home_controller.h"
#include "core/models/series.h"
#include "core/player/playback_time.h"
#include "core/util/safe_image_url.h"
#include "core/util/start_detached.h"

namespace {

QString detailPageKeyOf(const GalleryItem& item)
{
    // The key decides whether new inputs mean another title. A series goes by its title, so a
    // rebuilt series object with the same title keeps the chosen season and the loaded details.
    if (item.series) return QStringLiteral("detail-") + item.series->title;
    return QStringLiteral("detail-") + (item.channel ? item.channel->url() : item.title);
}

} // namespace

DetailPageModel::DetailPageModel(QObject* parent)
    : QObject(parent), similar_(std::make_unique<GalleryItemListModel>()),
      episodes_(std::make_unique<DetailEpisodesModel>())
{
    // QML may take ownership of a parentless object that a method returns to it; these two belong
    // to the unique_ptrs and would otherwise risk being deleted twice.
    QQmlEngine::setObjectOwnership(similar_.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(episodes_.get(), QQmlEngine::CppOwnership);
}

DetailPageModel::~DetailPageModel() = default;

// --- inputs ---

void DetailPageModel::setInputs(DetailPageInputs inputs)
{
    // Both keys are taken before the move, which replaces the old item and empties the new inputs.
    const QString oldKey = inputs_.item ? detailPageKeyOf(*inputs_.item) : QString();
    const QString newKey = inputs.item ? detailPageKeyOf(*inputs.item) : QString();
    inputs_ = std::move(inputs);
    watch(inputs_.mediaInfo, gallery_ ? &gallery_->home() : nullptr);
    // The state starts over before the refresh, so the build does not mix the new title with the
    // season, details or photos of the old one.
    if (newKey != oldKey) startState();
    refresh();
}

void DetailPageModel::watch(MediaInfoController* mediaInfo, QObject* home)
{
    // Inputs are set again on each detail change of the gallery; without this test the connections
    // would be torn down and remade every time.
    if (watchedMedia_ == mediaInfo && watchedHome_ == home && !connections_.isEmpty()) return;
    watchedMedia_ = mediaInfo;
    watchedHome_ = home;
    // The old connections go first, or a replaced controller would go on triggering refreshes
    // here.
    for (const QMetaObject::Connection& connection : std::as_const(connections_)) disconnect(connection);
    connections_.clear();
    if (mediaInfo) connections_ << connect(mediaInfo, &MediaInfoController::changed, this, &DetailPageModel::refresh);
    if (auto* state = qobject_cast<HomeController*>(home))
        connections_ << connect(state, &HomeController::changed, this, &DetailPageModel::refresh);
}

QObject* DetailPageModel::galleryObject() const
{
    return gallery_.data();
}

void DetailPageModel::setGalleryObject(QObject* gallery)
{
    setGallery(qobject_cast<GalleryModel*>(gallery));
}

void DetailPageModel::setGallery(GalleryModel* gallery)
{
    if (gallery == gallery_) return;
    // Without this, detail changes of the previous gallery would still make the page follow.
    disconnect(galleryConnection_);
    gallery_ = gallery;
    if (gallery) {
        galleryConnection_ = connect(gallery, &GalleryModel::detailChanged, this, &DetailPageModel::followGallery);
        // The home is held weakly because this function stays stored here and may be called after
        // the home is gone; the work is then dropped.
        setAfterFrame([home = QPointer<HomeController>(&gallery->home())](std::function<void()> work) {
            if (home) home->afterFrame(std::move(work));
        });
    }
    emit galleryChanged();
    followGallery();
}

void DetailPageModel::followGallery()
{
    // With no gallery the inputs stay as they are, so the page goes on showing its last title.
    if (!gallery_) return;
    GalleryModel* gallery = gallery_;
    // A closed page keeps showing its title until it is taken away.
    GalleryItemPtr item = gallery->detailItem() ? gallery->detailItem() : inputs_.item;
    HomeController& home = gallery->home();
    // The callbacks below are stored in inputs_ and can outlive both objects. Each tests its weak
    // pointer first and otherwise does nothing or returns an empty answer.
    QPointer<HomeController> state(&home);
    QPointer<GalleryModel> owner(gallery);
    DetailPageInputs inputs;
    inputs.item = std::move(item);
    inputs.mediaInfo = home.mediaInfo();
    inputs.seriesDetails = &home.seriesDetails();
    inputs.photos = &home.personPhotos();
    inputs.select = [state](const ChannelPtr& entry) {
        if (state && entry) state->selection().select(entry);
    };
    inputs.progressOf = [state](const Channel& entry) -> std::optional<WatchProgress> {
        return state ? state->progressOf(entry) : std::nullopt;
    };
    inputs.isFavorite = [owner](const GalleryItemPtr& it) { return owner && owner->isFavoriteItem(it); };
    inputs.toggleFavorite = [owner](const GalleryItemPtr& it) {
        if (owner) owner->toggleFavoriteItem(it);
    };
    inputs.similar = [owner](const GalleryItemPtr& it) {
        return owner ? owner->similarItems(it) : QList<GalleryItemPtr>();
    };
    inputs.open = [owner](const GalleryItemPtr& it) {
        if (owner) owner->openGalleryItem(it, GalleryItems());
    };
    inputs.warm = [owner](const GalleryItemPtr& it) {
        if (owner) owner->warmSimilar(it);
    };
    setInputs(std::move(inputs));
}

void DetailPageModel::setLanguage(const QString& language)
{
    if (language == language_) return;
    language_ = language;
    refresh();
}

void DetailPageModel::setLocalizations(std::function<const AppLocalizations&()> l10n)
{
    l10n_ = std::move(l10n);
    refresh();
}

void DetailPageModel::setAfterFrame(std::function<void(std::function<void()>)> afterFrame)
{
    afterFrame_ = std::move(afterFrame);
}

const AppLocalizations& DetailPageModel::l10n() const
{
    // The function is called on each use and its result is not kept, so texts follow a change of
    // language at the next build.
    return l10n_ ? l10n_() : currentL10n();
}

// --- state ---

void DetailPageModel::startState()
{
    // Makes every running task and scheduled start of the previous title stale, since they compare
    // their own number with this one.
    ++generation_;
    selectedSeason_ = inputs_.item ? detailFirstSeason(*inputs_.item) : std::nullopt;
    seriesDetail_.reset();
    requestedSeriesId_.reset();
    photos_.clear();
    // Cleared together with the photos, so a name shared with the previous title is asked for
    // again.
    photosAsked_.clear();
    scheduleStart();
}

void DetailPageModel::scheduleStart()
{
    QPointer<DetailPageModel> self(this);
    const quint64 generation = generation_;
    auto work = [self, generation] {
        // By the time this runs the page may be gone, closed or showing another title; if three
        // titles are opened in quick succession, only the last one's work goes ahead.
        if (!self || self->generation_ != generation || !self->inputs_.item) return;
        const ChannelPtr probe = self->probe();
        if (!probe) return;
        // Holds the item on its own, because the calls below may lead to new inputs.
        const GalleryItemPtr item = self->inputs_.item;
        if (self->inputs_.mediaInfo) self->inputs_.mediaInfo->ensure(probe, item->series);
        // The page is tested once more, as the call before it runs code outside this class.
        if (self && self->inputs_.warm) self->inputs_.warm(item);
    };
    if (afterFrame_)
        afterFrame_(std::move(work));
    else
        QTimer::singleShot(0, this, std::move(work));
}

ChannelPtr DetailPageModel::probe() const
{
    return inputs_.item ? detailProbe(*inputs_.item) : nullptr;
}

ChannelPtr DetailPageModel::primary() const
{
    return inputs_.item ? detailPrimary(*inputs_.item, selectedSeason_, inputs_.progressOf) : nullptr;
}

void DetailPageModel::requestSeries(const std::optional<MediaInfo>& info)
{
    if (!isSeries() || !info || !info->seriesId || info->seriesId->isEmpty()) return;
    const ChannelPtr entry = probe();
    // Each refresh comes through here, so the id asked for last is remembered and one load is
    // started for it, not one for every change signal.
    if (!entry || requestedSeriesId_ == info->seriesId) return;
    requestedSeriesId_ = info->seriesId;
    // The panel is derived from the stream address of the probe entry; an address that yields none
    // ends the request, and the page does without series details.
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(entry->url());
    if (!panel || !inputs_.seriesDetails) return;
    startDetached(seriesTask(this, generation_, inputs_.seriesDetails, *panel, *info->seriesId),
                  QStringLiteral("No se pudo cargar la serie"));
}

// All parameters are values, so the coroutine's frame owns them while it is suspended; references
// could dangle once the caller has returned.
QCoro::Task<void> DetailPageModel::seriesTask(QPointer<DetailPageModel> self, quint64 generation,
                                              QPointer<SeriesDetailLoader> loader, XtreamApi panel,
                                              QString seriesId)
{
    std::optional<SeriesDetail> detail;
    if (!loader) co_return;
    try {
        auto loading = loader->load(panel, seriesId);
        std::optional<SeriesDetail> answer = co_await std::move(loading);
        detail = std::move(answer);
    } catch (...) {
        // A failed load ends quietly and leaves the page with what it already shows.
        co_return;
    }
    // Checked after the wait, during which the page may have been deleted or moved on to another
    // title.
    if (!detail || !self || self->generation_ != generation) co_return;
    self->seriesDetail_ = std::move(detail);
    // A full rebuild is needed, since the details feed both the cast and the episode rows.
    self->refresh();
}

void DetailPageModel::requestPhotos()
{
    if (!inputs_.photos) return;
    for (const QString& name : std::as_const(castNames_)) {
        // Marked before the task starts, so the rebuilds that follow do not ask again for a name
        // that is pending or had no photo.
        if (photosAsked_.contains(name)) continue;
        photosAsked_.insert(name);
        startDetached(photoTask(this, generation_, inputs_.photos, name),
                      QStringLiteral("No se pudo cargar la foto"));
    }
}

QCoro::Task<void> DetailPageModel::photoTask(QPointer<DetailPageModel> self, quint64 generation,
                                             QPointer<PersonPhotos> photos, QString name)
{
    std::optional<QString> photo;
    if (!photos) co_return;
    try {
        auto asking = photos->photoOf(name);
        std::optional<QString> answer = co_await std::move(asking);
        photo = std::move(answer);
    } catch (...) {
        co_return;
    }
    if (!self || self->generation_ != generation) co_return;
    const std::optional<QString> safe = safeImageUrl(photo);
    if (!safe) co_return;
    self->photos_.insert(name, *safe);
    // A signal is enough here: castChips() reads photos_ directly, so nothing has to be rebuilt.
    emit self->changed();
}

// --- building ---

void DetailPageModel::refresh()
{
    // An answer that arrives while a build runs (a loader answering at once) builds again after it.
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    build();
    refreshing_ = false;
    // However many calls came in during the build, they fold into one more; the flag is cleared
    // first so that the next build can set it again.
    if (refreshAgain_) {
        refreshAgain_ = false;
        refresh();
    }
}

void DetailPageModel::build()
{
    const AppLocalizations& texts = l10n();
    const GalleryItemPtr& item = inputs_.item;
    // Without a title both list models are emptied too, so their rows do not keep showing the last
    // one.
    if (!item) {
        result_ = {};
        primary_.reset();
        similar_->setItems(GalleryItems());
        episodes_->setRows({});
        emit changed();
        return;
    }
    const SeriesPtr series = item->series;
    const ChannelPtr probeEntry = probe();
    result_ = probeEntry && inputs_.mediaInfo ? inputs_.mediaInfo->lookup(probeEntry, series)
                                              : MediaInfoResult{MediaInfoStatus::unsupported, std::nullopt};
    // A reference into result_. It stays good to the end of the build because a refresh arriving
    // meanwhile is put off and cannot replace result_.
    const std::optional<MediaInfo>& info = result_.info;
    if (series) requestSeries(info);

    pageKey_ = detailPageKeyOf(*item);
    kindLabel_ = series ? texts.homeKindSeries() : texts.homeKindMovie();
    poster_ = infoFirstUrl(info ? info->image : std::nullopt, item->logo).value_or(QString());
    // The loaded rating wins, and the item's own fills in when the info has none.
    rating_ = info && info->rating ? info->rating : item->rating;
    const std::optional<InfoMetaLine> meta = info ? infoMetaLine(texts, *info) : std::nullopt;
    metaText_ = meta ? meta->texts : QString();
    // Cleared first, so a film that follows a series shows no counts. Two seasons with 16 episodes
    // give both counts joined by the dot; a series without season numbers gives the episode count
    // alone.
    countsText_.clear();
    if (series) {
        QStringList counts;
        const QList<qint64> seasons = series->seasons();
        if (!seasons.isEmpty()) counts << texts.librarySeasonCount(seasons.size());
        counts << texts.libraryEpisodeCount(series->episodes.size());
        countsText_ = counts.join(QStringLiteral(" · "));
    }
    watchedText_ = item->watchedEpisodes > 0 ? texts.libraryWatchedCount(item->watchedEpisodes) : QString();
    genres_ = info ? info->genres : QStringList();
    plot_ = info ? info->plot : QString();
    director_ = info ? info->director.trimmed() : QString();

    // Depends on the chosen season and has to come before the progress, which is looked up for
    // this very entry.
    primary_ = primary();
    const std::optional<WatchProgress> progress =
        primary_ && inputs_.progressOf ? inputs_.progressOf(*primary_) : std::nullopt;
    // Progress alone is not enough: an entry that is not in progress gets fraction 0, no resume
    // text and the plain play label.
    resumable_ = progress && progress->isInProgress();
    resumeFraction_ = resumable_ ? progress->fraction() : 0;
    resumeText_ = resumable_ ? texts.libraryProgressOf(formatPlaybackTime(progress->position),
                                                       formatPlaybackTime(progress->duration))
                             : QString();
    playLabel_ = resumable_ ? texts.upNextContinue() : texts.playerPlay();
    favorite_ = inputs_.isFavorite && inputs_.isFavorite(item);
    favoriteAddTooltip_ = series ? texts.favoritesAddSeries() : texts.favoritesAdd();
    favoriteRemoveTooltip_ = series ? texts.favoritesRemoveSeries() : texts.favoritesRemove();

    std::optional<QString> cast = info ? info->cast : std::nullopt;
    // The series details fill in only for a missing or blank cast, which is why their arrival
    // rebuilds the page.
    if ((!cast || cast->trimmed().isEmpty()) && seriesDetail_) cast = seriesDetail_->cast;
    castNames_ = detailCastNames(cast.value_or(QString()));
    // The credit label serves as a heading here, so "Cast:" becomes "Cast".
    castHeading_ = texts.homeCreditCast().remove(QLatin1Char(':')).trimmed();
    // Must follow castNames_, which it walks through.
    requestPhotos();

    similar_->setItems(GalleryItems::ofItems(inputs_.similar ? inputs_.similar(item) : QList<GalleryItemPtr>()));

    episodesHeading_.clear();
    if (series) {
        // The count is the heading for up to one season; from two on it stays empty and
        // seasonChips() offers the choice instead.
        if (series->seasons().size() <= 1) episodesHeading_ = texts.libraryEpisodeCount(series->episodes.size());
        buildEpisodes(*series);
    } else {
        episodes_->setRows({});
    }
    emit changed();
}

void DetailPageModel::buildEpisodes(const Series& series)
{
    const AppLocalizations& texts = l10n();
    QList<DetailEpisodeRow> rows;
    for (const Episode& episode : detailEpisodeRows(series, selectedSeason_)) {
        // An episode without a channel cannot be played, so it gets no row.
        if (!episode.channel) continue;
        DetailEpisodeRow row;
        row.entry = episode.channel;
        row.number = episode.episode;
        const std::optional<EpisodeInfo> info =
            seriesDetail_ ? detailEpisodeInfo(*seriesDetail_, episode) : std::nullopt;
        row.heading = episode.episode ? texts.libraryEpisode(*episode.episode) : episode.channel->name();
        // A title from the info wins. Without one, an episode numbered 3 and named "Pilot" has the
        // number as heading and "Pilot" as title, while an unnumbered one already has its name as
        // heading and keeps the title empty so as not to repeat it.
        if (info && info->title && !info->title->trimmed().isEmpty())
            row.title = info->title->trimmed();
        else if (episode.episode)
            row.title = episode.channel->name();
        if (info) {
            row.plot = info->plot.value_or(QString()).trimmed();
            row.image = safeImageUrl(info->image).value_or(QString());
            row.rating = info->rating;
        }
        const std::optional<WatchProgress> progress =
            inputs_.progressOf ? inputs_.progressOf(*episode.channel) : std::nullopt;
        // Without progress the row keeps its defaults, and hasProgress tells that apart from a
        // real position of 0.
        if (progress) {
            row.hasProgress = true;
            row.completed = progress->completed;
            row.positionMs = std::chrono::duration_cast<std::chrono::milliseconds>(progress->position).count();
            row.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(progress->duration).count();
            row.inProgress = progress->isInProgress();
            row.fraction = progress->fraction();
        }
        rows.append(std::move(row));
    }
    // The model compares entries: a rebuild of the same season updates rows in place, and another
    // season resets them.
    episodes_->setRows(std::move(rows));
}

// --- shown ---

QString DetailPageModel::ratingText() const
{
    return rating_ ? galleryRatingText(*rating_) : QString();
}

QColor DetailPageModel::ratingColor() const
{
    return rating_ ? galleryRatingColor(*rating_) : QColor(Qt::transparent);
}

QVariant DetailPageModel::primaryEntry() const
{
    return primary_ ? QVariant::fromValue(ChannelRef(primary_)) : QVariant();
}

QVariantList DetailPageModel::castChips() const
{
    QVariantList chips;
    for (const QString& name : castNames_)
        chips.append(QVariantMap{{QStringLiteral("name"), name},
                                 {QStringLiteral("initials"), detailCastInitials(name)},
                                 {QStringLiteral("photo"), photos_.value(name)}});
    return chips;
}

GalleryItemListModel* DetailPageModel::similarObject() const
{
    return similar_.get();
}

bool DetailPageModel::hasSimilar() const
{
    return similar_->count() > 0;
}

QVariantList DetailPageModel::seasonChips() const
{
    QVariantList chips;
    const SeriesPtr series = show();
    if (!series) return chips;
    const QList<qint64> seasons = series->seasons();
    // One season leaves nothing to choose, so chips start at two.
    if (seasons.size() <= 1) return chips;
    const AppLocalizations& texts = l10n();
    for (qint64 season : seasons)
        chips.append(QVariantMap{{QStringLiteral("number"), season},
                                 {QStringLiteral("label"), texts.librarySeason(season)},
                                 {QStringLiteral("selected"), selectedSeason_ == season}});
    return chips;
}

QObject* DetailPageModel::episodesObject() const
{
    return episodes_.get();
}

// --- actions ---

void DetailPageModel::play()
{
    // Worked out afresh instead of taken from primary_, so progress made since the last build
    // counts.
    const ChannelPtr entry = primary();
    if (entry && inputs_.select) inputs_.select(entry);
}

void DetailPageModel::toggleFavorite()
{
    if (!inputs_.item || !inputs_.toggleFavorite) return;
    inputs_.toggleFavorite(inputs_.item);
    // Reads the favourite state back through isFavorite instead of flipping the flag here.
    refresh();
}

void DetailPageModel::chooseSeason(qint64 season)
{
    // With no season selected the comparison is false for any number, so the first choice is
    // accepted.
    if (!isSeries() || selectedSeason_ == season) return;
    selectedSeason_ = season;
    // The season changes the primary entry as well as the rows, so the play label and resume state
    // are rebuilt too.
    refresh();
}

void DetailPageModel::playEpisode(int row)
{
    if (row < 0 || row >= episodes_->count() || !inputs_.select) return;
    // Copies the pointer, as selecting may rebuild the rows and would leave a reference into them
    // dangling.
    const ChannelPtr entry = episodes_->rows().at(row).entry;
    if (entry) inputs_.select(entry);
}

void DetailPageModel::openSimilar(int row)
{
    if (row < 0 || row >= similar_->count() || !inputs_.open) return;
    // Opening replaces this page's title; the item is held until the call is over.
    const GalleryItemPtr item = similar_->itemAt(row);
    inputs_.open(item);
}
