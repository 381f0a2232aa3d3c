/*
 * Turns the home screen's views into a featured row and shelves of cards, and acts on the cards.
 * rebuild() makes the content from the views, hands it to the list models and then signals, so
 * listeners read finished models. The rows model changes its shelves in place, makes a shelf's
 * cards model on first request and puts off work for shelves out of sight. Card lists call back
 * into the gallery model to make their items, so the model must outlive them. Opening an item
 * either sets the detail item or starts playback through the home's selection.
 */
#include "app/screens/home/gallery_model.h"

#include <QQmlEngine>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "app/app/app_controller.h"
#include "app/library/library_controller.h"
#include "app/media_info/media_info_controller.h"
#include "app/parental/parental_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/selection_routine.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "core/epg/epg_guide.h"
#include "core/util/start_detached.h"

using namespace std::chrono;

namespace {

// The first three limits cut one after another: a view of 500 entries gives 30 items, the featured
// row takes the first 12 of them, and the featured pages the first 6 of those. The history limit
// counts per kind of content.
constexpr int galleryShelfLimit = 30;
constexpr int galleryFeaturedLimit = 12;
constexpr int galleryHeroPages = 6;
constexpr int galleryHistoryLimit = 40;

// What finds a shelf again across rebuilds.
QString galleryShelfKey(const GalleryRow& row)
{
    // A shelf with an id survives a new label as the same shelf. One without an id is known by its
    // label, and the prefix marks such keys apart from plain ids.
    return row.id.isEmpty() ? QStringLiteral("label|") + row.label : row.id;
}

} // namespace

// --- rows model ---

GalleryRowsModel::GalleryRowsModel(QObject* parent) : InPlaceListModel(parent) {}

// The cards models are made without a parent, so nothing else deletes them. Entries for shelves
// never asked for are null, which qDeleteAll accepts.
GalleryRowsModel::~GalleryRowsModel()
{
    qDeleteAll(models_);
    qDeleteAll(retired_);
}

// Brings the shelves to the new list with as few changes as the keys allow, so that a shelf that
// stays keeps its cards model. The order matters: finish old pending work, drop models retired
// last time, apply inserts and removals, then update the shelves that stayed.
void GalleryRowsModel::setRows(QList<GalleryRow> rows)
{
    // What the last change left for later is told first: the rows still stand where it put them.
    applyAllPending();
    // These models were taken out by the previous change and kept until now, so that delegates
    // still bound to them did not lose them in the middle of it. deleteLater() waits for the event
    // loop once more.
    for (GalleryItemListModel* model : std::as_const(retired_))
        model->deleteLater();
    retired_.clear();
    // Taken before rows_ changes, as both branches need the comparison with the old count.
    const bool countChanges = rows.size() != rows_.size();
    QStringList before;
    before.reserve(rows_.size());
    for (const GalleryRow& row : std::as_const(rows_))
        before.append(galleryShelfKey(row));
    QStringList after;
    after.reserve(rows.size());
    for (const GalleryRow& row : std::as_const(rows))
        after.append(galleryShelfKey(row));
    const std::optional<QList<ListChange>> steps = listChanges(before, after);
    // Without a list of steps the whole model is reset, and every cards model made so far is
    // retired instead of reused.
    if (!steps) {
        beginResetModel();
        rows_ = std::move(rows);
        for (GalleryItemListModel* model : std::as_const(models_))
            if (model) retired_.append(model);
        // A page of a big list has a thousand shelves, and a screen shows a few: a shelf's cards
        // model is made when it is first asked for.
        models_ = QList<GalleryItemListModel*>(rows_.size(), nullptr);
        endResetModel();
        if (countChanges) emit countChanged();
        return;
    }
    // Inserted shelves take their entry from this list, so they start without a cards model.
    const QList<GalleryItemListModel*> none(rows.size(), nullptr);
    applyListChanges(*steps, [&](const ListChange& step) {
        // The models must be collected before the step is applied, since their positions are those
        // of the list at this step.
        if (step.kind == ListChange::Kind::remove)
            for (qsizetype i = step.first; i <= step.last; ++i)
                if (models_.at(i)) retired_.append(models_.at(i));
        // Both lists take the same step, so that index i means the same shelf in rows_ and
        // models_.
        applyListChange(rows_, step, rows);
        applyListChange(models_, step, none);
    });
    if (countChanges) emit countChanged();
    // The shelves that stayed take their new fields and cards: those in sight now, the others
    // after.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Compared before the next assignment overwrites the old fields.
        const bool fieldsChange =
            rows_.at(i).label != rows.at(i).label || rows_.at(i).view != rows.at(i).view;
        rows_[i] = rows.at(i);
        // A shelf with the same fields and no cards model needs no work: itemsAt() will read the
        // new cards from rows_ when it makes the model.
        if (!fieldsChange && !models_.at(i)) continue;
        pending_.insert(i, fieldsChange);
        if (shown(i)) applyPending(i);
    }
    // The exchange lets only one timer be under way at a time, however often the rows are set
    // before it fires.
    if (!pending_.isEmpty() && !std::exchange(pendingQueued_, true))
        QTimer::singleShot(0, this, &GalleryRowsModel::applyNextPending);
}

// Takes the range of rows in sight and catches up on those at once. Two negative values mean that
// no range is known; every row then counts as shown and nothing stays pending.
void GalleryRowsModel::setShownRows(int first, int last)
{
    firstShown_ = first;
    lastShown_ = last;
    if (first < 0 && last < 0) applyAllPending();
    // Stops as soon as nothing is pending, so a long range costs nothing once all is applied.
    for (qsizetype row = std::max(0, first); row <= last && !pending_.isEmpty(); ++row)
        applyPending(row);
}

bool GalleryRowsModel::shown(qsizetype row) const
{
    return (firstShown_ < 0 && lastShown_ < 0) || (row >= firstShown_ && row <= lastShown_);
}

// Gives one shelf its new cards and announces changed fields. It does nothing for a row that is
// not pending, so callers may pass any row.
void GalleryRowsModel::applyPending(qsizetype row)
{
    const auto found = pending_.constFind(row);
    if (found == pending_.cend()) return;
    const bool fieldsChange = *found;
    // Removed before the signals below, so that a listener that calls back in does not apply the
    // same row twice.
    pending_.erase(found);
    if (GalleryItemListModel* model = models_.value(row)) model->setItems(rows_.at(row).items);
    if (fieldsChange) emit dataChanged(index(int(row)), index(int(row)), {labelRole, viewRole, Qt::DisplayRole});
}

void GalleryRowsModel::applyAllPending()
{
    // Each call removes the key it was given, which is what ends the loop.
    while (!pending_.isEmpty())
        applyPending(pending_.firstKey());
}

// Applies one shelf per turn of the event loop and then queues itself again, so a long page does
// not hold up the interface. It ends when nothing is pending.
void GalleryRowsModel::applyNextPending()
{
    // Cleared first, otherwise neither this method nor setRows() could queue the next turn.
    pendingQueued_ = false;
    if (pending_.isEmpty()) return;
    // The nearest to what the page shows first: the next to come into sight.
    const qsizetype from = std::max(0, firstShown_);
    qsizetype next = pending_.firstKey();
    // With row 10 first in sight and rows 3, 12 and 20 pending, the distances are 7, 2 and 10, so
    // 12 is next. On a tie the lower row stays.
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        if (std::abs(it.key() - from) < std::abs(next - from)) next = it.key();
    applyPending(next);
    if (!pending_.isEmpty() && !std::exchange(pendingQueued_, true))
        QTimer::singleShot(0, this, &GalleryRowsModel::applyNextPending);
}

// Makes the cards model of a shelf on first request and keeps it for later ones; a row out of
// range gives null. The caller does not own the model, and a later setRows() can retire it.
GalleryItemListModel* GalleryRowsModel::itemsAt(int row) const
{
    if (row < 0 || row >= models_.size()) return nullptr;
    GalleryItemListModel*& model = models_[row];
    if (!model) {
        model = new GalleryItemListModel();
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        // rows_ already holds the newest cards, even if the shelf's update is still pending, so a
        // model made now starts up to date.
        model->setItems(rows_.at(row).items);
    }
    return model;
}

int GalleryRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant GalleryRowsModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= rows_.size()) return {};
    const GalleryRow& row = rows_.at(index.row());
    switch (role) {
    case labelRole:
    case Qt::DisplayRole:
        return row.label;
    case viewRole:
        // -1 stands for a shelf that belongs to no view, such as the one for continuing.
        return row.view.value_or(-1);
    case itemsRole:
        // Reading this role or the poster role makes the shelf's cards model, so reading either
        // for all rows would undo the lazy making.
        return QVariant::fromValue<QObject*>(itemsAt(index.row()));
    case posterRole:
        return itemsAt(index.row())->poster();
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryRowsModel::roleNames() const
{
    return {{labelRole, "label"}, {viewRole, "view"}, {itemsRole, "items"}, {posterRole, "poster"}};
}

// --- gallery ---

GalleryModel::GalleryModel(HomeViewsModel& views, QObject* parent)
    : QObject(parent), views_(views), featured_(std::make_unique<GalleryItemListModel>()),
      featuredPages_(std::make_unique<GalleryItemListModel>()), rows_(std::make_unique<GalleryRowsModel>())
{
    // The QML engine must not delete this object or its models: they have C++ owners, and a second
    // delete would follow.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(featured_.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(featuredPages_.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(rows_.get(), QQmlEngine::CppOwnership);
}

GalleryModel::~GalleryModel() = default;

HomeController& GalleryModel::home() const
{
    return views_.home();
}

GalleryItemListModel* GalleryModel::featuredObject() const
{
    return featured_.get();
}

GalleryItemListModel* GalleryModel::featuredPagesObject() const
{
    return featuredPages_.get();
}

GalleryRowsModel* GalleryModel::rowsObject() const
{
    return rows_.get();
}

// Tells whether the chips handed out last still fit the shelves, comparing label and view of each
// in order. It is false until chips() has run once, so until then each rebuild() signals a change.
bool GalleryModel::chipsCurrent() const
{
    const QList<GalleryRow>& rows = rows_->rows();
    bool same = chipsOf_.has_value() && chipsOf_->size() == rows.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = chipsOf_->at(i).second == rows.at(i).view.value_or(-1) && chipsOf_->at(i).first == rows.at(i).label;
    return same;
}

QVariantList GalleryModel::chips() const
{
    // The same shelves give the same list.
    if (chipsCurrent()) return chips_;
    const QList<GalleryRow>& rows = rows_->rows();
    QVariantList chips;
    QList<std::pair<QString, int>> shelves;
    shelves.reserve(rows.size());
    for (const GalleryRow& row : rows) {
        // Shelves without a view are recorded too, although they give no chip, because
        // chipsCurrent() compares against all rows.
        shelves.append({row.label, row.view.value_or(-1)});
        if (row.view)
            chips.append(
                QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("view"), *row.view}});
    }
    chips_ = chips;
    chipsOf_ = std::move(shelves);
    return chips;
}

// Makes a card with progress for on-demand entries or the current programme for live ones. A null
// channel gives an empty item, not a null pointer.
GalleryItemPtr GalleryModel::itemOfChannel(const ChannelPtr& channel) const
{
    auto item = std::make_shared<GalleryItem>();
    if (!channel) return item;
    const bool live = channel->kind() == ContentKind::live;
    const AppController& controller = home().controller();
    if (!live) {
        if (const std::optional<WatchProgress> saved = home().progressOf(*channel)) {
            const auto position = duration_cast<milliseconds>(saved->position);
            const auto length = duration_cast<milliseconds>(saved->duration);
            // Progress shows only for something begun and not finished, and a length of zero would
            // divide by zero. 30 minutes of 120 give 0.25.
            if (!saved->completed && saved->position >= WatchProgress::startedAfter && length.count() > 0)
                item->progress = double(position.count()) / double(length.count());
            item->watched = saved->completed;
        }
    } else if (const EpgGuidePtr& guide = controller.guide()) {
        if (const std::optional<QString> id = guide->resolveChannelId(*channel)) {
            const EpgTime now = EpgTime::fromDateTime(controller.now());
            const std::optional<Programme> current = guide->currentAt(*id, now);
            const QString title = current ? current->title.trimmed() : QString();
            // A programme with a blank title counts as none, so the card gets neither a title nor
            // live progress.
            if (!title.isEmpty()) {
                const qint64 length = (current->stop.micros() - current->start.micros()) / 1'000'000;
                const qint64 elapsed = (now.micros() - current->start.micros()) / 1'000'000;
                // Whole seconds are compared: 900 of 3600 give 0.25. The clamp keeps a clock
                // slightly outside the programme within 0 to 1, and a programme without length
                // gives 0.
                item->liveProgress =
                    length > 0 ? std::clamp(double(elapsed) / double(length), 0.0, 1.0) : 0.0;
                // The title is left out when it would only repeat the channel's name.
                if (!current->fromChannelName && title != channel->name().trimmed()) item->nowTitle = title;
            }
        }
    }
    // Ratings and dates are looked up here for movies only; shows get theirs by title in
    // itemOfShow().
    if (channel->kind() == ContentKind::movie) {
        if (const std::optional<XtreamCategories>& categories = controller.categories()) {
            item->rating = categories->ratingOf(*channel);
            item->added = categories->addedOf(*channel);
        }
    }
    item->title = channel->name();
    item->logo = channel->logo();
    item->group = channel->group();
    item->isVod = !live;
    item->channel = channel;
    return item;
}

GalleryItemPtr GalleryModel::itemOfShow(const SeriesPtr& series,
                                        const std::optional<XtreamCategories>& categories) const
{
    auto item = std::make_shared<GalleryItem>();
    if (!series) return item;
    const int watched = home().homeLibrary().watchedCount(*series);
    const int episodes = int(series->episodes.size());
    // Both bounds are strict: 3 of 10 episodes give 0.3, while 0 or 10 of 10 set no progress. All
    // ten set the watched mark instead, which a show without episodes never gets.
    if (watched > 0 && watched < episodes) item->progress = double(watched) / double(episodes);
    item->watched = episodes >= 1 && watched >= episodes;
    if (categories) {
        item->rating = categories->ratingOfSeries(series->title);
        item->added = categories->addedOfSeries(series->title);
    }
    item->title = series->title;
    item->logo = series->logo;
    item->isVod = true;
    item->series = series;
    item->watchedEpisodes = watched;
    item->episodeCount = episodes;
    return item;
}

GalleryItemPtr GalleryModel::itemOfContinue(const ContinueItem& entry) const
{
    auto item = std::make_shared<GalleryItem>();
    item->title = entry.title;
    item->logo = entry.logo;
    item->channel = entry.entry;
    item->isVod = true;
    if (entry.progress) {
        const auto length = duration_cast<milliseconds>(entry.progress->duration);
        // A saved position without a length leaves the progress unset and avoids a division by
        // zero.
        if (length.count() > 0)
            item->progress = double(duration_cast<milliseconds>(entry.progress->position).count()) /
                             double(length.count());
    }
    return item;
}

// Makes the card list of a view from its history, its shows or its channels, in that order of
// preference. Items come from the callbacks, which hold a plain pointer to this model, so the list
// must not be used after the model is gone.
GalleryItems GalleryModel::itemsOfView(const HomeView& view, std::optional<int> limit) const
{
    const GalleryModel* self = this;
    GalleryItems items;
    if (view.history) {
        QList<ChannelPtr> entries;
        entries.reserve(view.history->size());
        for (const HomeHistoryRow& row : *view.history)
            entries.append(row.entry);
        items = GalleryItems::ofChannels(std::move(entries),
                                         [self](const ChannelPtr& c) { return self->itemOfChannel(c); });
    } else if (view.shows) {
        // The callback keeps its own copy, so all cards of this list use the categories as they
        // were when the list was made.
        const std::optional<XtreamCategories> categories = home().controller().categories();
        items = GalleryItems::ofShows(
            *view.shows, [self, categories](const SeriesPtr& s) { return self->itemOfShow(s, categories); });
    } else {
        items = GalleryItems::ofChannels(view.channels.value_or(QList<ChannelPtr>()),
                                         [self](const ChannelPtr& c) { return self->itemOfChannel(c); });
    }
    // Without a limit the whole view is returned, which is what the full grid asks for.
    return limit ? items.first(*limit) : items;
}

GalleryContent GalleryModel::galleryContent(const QList<HomeView>& views,
                                            const std::shared_ptr<ChannelIndex>& index) const
{
    GalleryContent content;
    if (!views.isEmpty()) {
        // The continue shelf is built from the first view, hence the test for an empty list above.
        const QList<ContinueItem> continuing = home().homeLibrary().continueFor(views.first(), index, true);
        if (!continuing.isEmpty()) {
            QList<GalleryItemPtr> items;
            items.reserve(continuing.size());
            for (const ContinueItem& entry : continuing)
                items.append(itemOfContinue(entry));
            // This shelf has no view, so it gets no chip; its fixed id lets it be found again even
            // if its label changes.
            content.rows.append({home().l10n().libraryContinueWatching(), GalleryItems::ofItems(items),
                                 std::nullopt, QStringLiteral("continue")});
        }
    }
    for (qsizetype i = 0; i < views.size(); ++i) {
        const HomeView& view = views.at(i);
        // Locked views add nothing, not even a label, to the shelves or the featured row.
        if (view.locked) continue;
        if (view.kind == HomeViewKind::favorites || view.kind == HomeViewKind::history) continue;
        const GalleryItems items = itemsOfView(view, galleryShelfLimit);
        if (items.isEmpty()) continue;
        switch (view.kind) {
        case HomeViewKind::all:
        case HomeViewKind::events:
            // If several views of these two kinds have items, the last one in the list becomes the
            // featured row. The stored number is the position among all views, skipped ones
            // included: with all, favorites and one group, the group keeps view 2.
            content.featured = GalleryRow{home().l10n().galleryFeatured(), items.first(galleryFeaturedLimit),
                                          int(i), view.id()};
            break;
        case HomeViewKind::group:
            content.rows.append({view.label, items, int(i), view.id()});
            break;
        case HomeViewKind::suggestions:
            // Put in front, so suggestions stand above the continue shelf that was added earlier.
            content.rows.prepend({view.label, items, int(i), view.id()});
            break;
        default:
            break;
        }
    }
    return content;
}

// Makes up to three shelves from the source's history, one per kind of content, in the order the
// history gives. Without a source there are none.
QList<GalleryRow> GalleryModel::historyRows(const ChannelIndex& index) const
{
    const std::optional<QString> source = home().sourceId();
    if (!source) return {};
    const QList<HistoryEntry> history = home().library().history(*source).entries();
    const KeyLookup lookup = index.byKey();
    const AppLocalizations& texts = home().l10n();
    const std::pair<QString, ContentKind> kinds[] = {{texts.homeTabLive(), ContentKind::live},
                                                     {texts.homeTabMovies(), ContentKind::movie},
                                                     {texts.homeTabSeries(), ContentKind::series}};
    const GalleryModel* self = this;
    QList<GalleryRow> rows;
    for (const auto& [label, kind] : kinds) {
        QList<ChannelPtr> entries;
        for (const HistoryEntry& line : history) {
            const ChannelPtr entry = lookup(line.key);
            // A line whose key is no longer in the index is skipped, as are entries of another
            // kind and hidden ones. None of these counts towards the limit of 40.
            if (!entry || entry->kind() != kind || home().homeLibrary().isHidden(*entry, index)) continue;
            entries.append(entry);
            if (entries.size() == galleryHistoryLimit) break;
        }
        if (entries.isEmpty()) continue;
        rows.append({label,
                     GalleryItems::ofChannels(entries,
                                              [self](const ChannelPtr& c) { return self->itemOfChannel(c); }),
                     std::nullopt, QStringLiteral("history|") + QString::number(int(kind))});
    }
    return rows;
}

// Reads the views and replaces everything the page shows. Both signals come after the models are
// filled, since listeners such as the grid proxy read back from here at once.
void GalleryModel::rebuild()
{
    // Another playlist: its detail page would play an entry of the previous one.
    if (detailItem_ && home().sourceIdText() != detailSource_) closeDetail();
    const QList<HomeView>& views = views_.views();
    const GalleryContent content = galleryContent(views, home().index());
    featuredRow_ = content.featured;
    // Without featured content the models are emptied, so no cards from the last build remain.
    featured_->setItems(content.featured ? content.featured->items : GalleryItems());
    featuredPages_->setItems(content.featured ? content.featured->items.first(galleryHeroPages)
                                              : GalleryItems());
    // Set to the first view of kind all, or left at -1 when there is none; the loop stops at the
    // first match.
    allView_ = -1;
    for (qsizetype i = 0; i < views.size() && allView_ < 0; ++i)
        if (views.at(i).kind == HomeViewKind::all) allView_ = int(i);
    rows_->setRows(content.rows);
    emit contentChanged();
    // Must follow setRows(), because chipsCurrent() compares the last chips with the new rows.
    if (!chipsCurrent()) emit chipsChanged();
}

// --- actions ---

void GalleryModel::openGalleryItem(const GalleryItemPtr& item, const GalleryItems& list)
{
    if (!item) return;
    // Movies and shows open the detail page instead of playing. The source is noted with the item,
    // so that rebuild() can close the page after a change of playlist.
    if (item->series || (item->channel && item->channel->kind() == ContentKind::movie)) {
        detailItem_ = item;
        detailSource_ = home().sourceIdText();
        emit detailChanged();
        return;
    }
    if (!item->channel) return;
    // Set before the selection, so the zap list already belongs to this shelf or grid when the
    // channel is selected.
    home().setZapList(list.liveChannels());
    home().selection().select(item->channel);
}

void GalleryModel::closeDetail()
{
    // Returns early when nothing is open, so detailChanged is not sent without a change.
    if (!detailItem_) return;
    detailItem_.reset();
    emit detailChanged();
}

void GalleryModel::toggleFavoriteItem(const GalleryItemPtr& item)
{
    if (!item) return;
    if (item->series) {
        // The toggle runs detached and this method does not wait for it; the text goes along as
        // its error message. Cards made by itemOfShow() carry no channel, so the two branches do
        // not overlap.
        startDetached(home().homeLibrary().toggleFavoriteShow(item->series),
                      QStringLiteral("No se pudo cambiar el favorito"));
    } else if (item->channel) {
        startDetached(home().homeLibrary().toggleFavoriteChannel(item->channel),
                      QStringLiteral("No se pudo cambiar el favorito"));
    }
}

void GalleryModel::organizeItem(const GalleryItemPtr& item)
{
    // The pages ask only while the organize scope carries the organizer's action; the dialog
    // itself shows nothing for a channel the organizer has no entry for.
    if (item && item->channel && !item->series && !item->isVod)
        home().selection().organizeChannel(item->channel, true);
}

bool GalleryModel::isFavoriteItem(const GalleryItemPtr& item) const
{
    if (!item) return false;
    if (item->series) return home().homeLibrary().isFavoriteShow(*item->series);
    if (item->channel) return home().homeLibrary().isFavoriteChannel(*item->channel);
    return false;
}

// Collects cards for titles like the given movie or show. It returns an empty list without an
// index, an item or media details, and also for live channels.
QList<GalleryItemPtr> GalleryModel::similarItems(const GalleryItemPtr& item) const
{
    const std::shared_ptr<ChannelIndex> index = home().index();
    MediaInfoController* media = home().mediaInfo();
    if (!index || !item || !media) return {};
    // Under restriction the candidates come from the index's reduced lists, so hidden titles
    // cannot turn up as suggestions.
    const bool restrict = home().homeLibrary().restricted(*index);
    QList<GalleryItemPtr> items;
    if (item->series) {
        // A reference into the index, not a copy; the local shared pointer keeps the index alive
        // while it is read.
        const QList<SeriesPtr>& pool = restrict ? index->seriesSafe() : index->catalog().series;
        const std::optional<XtreamCategories> categories = home().controller().categories();
        for (const SeriesPtr& series : media->similarShows(item->series, pool))
            items.append(itemOfShow(series, categories));
    } else if (item->channel && item->channel->kind() == ContentKind::movie) {
        const QList<ChannelPtr>& pool = restrict ? index->moviesSafe() : index->catalog().movies;
        for (const ChannelPtr& movie : media->similarMovies(item->channel, pool))
            items.append(itemOfChannel(movie));
    }
    return items;
}

void GalleryModel::warmSimilar(const GalleryItemPtr& item)
{
    const std::shared_ptr<ChannelIndex> index = home().index();
    MediaInfoController* media = home().mediaInfo();
    if (!index || !item || !media || !item->channel || item->channel->kind() != ContentKind::movie) return;
    // The pool is chosen by the same rule as in similarItems(), so that both work on the same
    // candidates. A change to one belongs in the other.
    const QList<ChannelPtr>& pool = home().homeLibrary().restricted(*index) ? index->moviesSafe() : index->catalog().movies;
    media->warmSimilarMovies(item->channel, pool);
}

bool GalleryModel::panelHasRatings() const
{
    const std::optional<XtreamCategories>& categories = home().controller().categories();
    // One rated movie or show is enough. The grid proxy uses the answer to decide whether to offer
    // sorting by rating.
    return categories && (categories->movieRatings().size() > 0 || !categories->seriesRatings().isEmpty());
}

bool GalleryModel::panelHasAdded() const
{
    const std::optional<XtreamCategories>& categories = home().controller().categories();
    return categories && (categories->movieAdded().size() > 0 || !categories->seriesAdded().isEmpty());
}

void GalleryModel::open(QObject* list, int row)
{
    // Pages pass the list as a plain object, and a null or another type ends here without effect.
    // The whole list goes along because its live channels become the zap list.
    if (auto* model = qobject_cast<GalleryItemListModel*>(list))
        openGalleryItem(model->itemAt(row), model->items());
}

void GalleryModel::toggleFavorite(QObject* list, int row)
{
    if (auto* model = qobject_cast<GalleryItemListModel*>(list)) toggleFavoriteItem(model->itemAt(row));
}

void GalleryModel::organize(QObject* list, int row)
{
    if (auto* model = qobject_cast<GalleryItemListModel*>(list)) organizeItem(model->itemAt(row));
}

bool GalleryModel::isFavorite(QObject* list, int row) const
{
    auto* model = qobject_cast<GalleryItemListModel*>(list);
    // An object that is not a cards list answers false, like an item that is not a favorite.
    return model && isFavoriteItem(model->itemAt(row));
}
