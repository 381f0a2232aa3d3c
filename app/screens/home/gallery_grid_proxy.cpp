/*
 * Turns one view's cards into the list that a grid shows, by searching and then sorting them. A
 * change of gallery, view, query or sort ends in refresh(), which works on positions in the source
 * list, hands the picked items to the shown model and then places the information panel again.
 * Searches and orders are remembered by list identity, size and query, so a rebuild over the same
 * list can reuse them. The focused item is kept apart from the panel's row, because rows move
 * whenever the shown list changes.
 */
#include "app/screens/home/gallery_grid_proxy.h"

#include <QQmlEngine>

#include <algorithm>
#include <tuple>

#include "app/app/app_controller.h"
#include "app/media_info/media_info_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/channel_ref.h"
#include "app/screens/home/gallery/gallery_grid_layout.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/home_controller.h"
#include "core/lists/channel_index.h"
#include "core/models/text_rules.h"

namespace {

// The empty and no-match texts of a full-category page by view kind and tab.
std::pair<QString, QString> galleryGridTexts(const AppLocalizations& texts, HomeViewKind kind,
                                             HomeController::Tab tab)
{
    QString noMatch;
    QString empty;
    switch (tab) {
    case HomeController::Tab::live:
        noMatch = texts.homeNoChannelMatches();
        empty = kind == HomeViewKind::favorites ? texts.favoritesEmptyChannels() : texts.galleryEmptyLive();
        break;
    case HomeController::Tab::movies:
        noMatch = texts.libraryNoMovieMatches();
        empty = kind == HomeViewKind::favorites ? texts.favoritesEmptyMovies() : texts.libraryNoMovies();
        break;
    case HomeController::Tab::series:
        noMatch = texts.libraryNoSeriesMatches();
        empty = kind == HomeViewKind::favorites ? texts.favoritesEmptySeries() : texts.libraryNoSeries();
        break;
    }
    // History has one empty text for all tabs, so it replaces the one chosen above; the no-match
    // text still follows the tab.
    if (kind == HomeViewKind::history) empty = texts.libraryHistoryEmpty();
    return {empty, noMatch};
}

} // namespace

GalleryGridProxy::GalleryGridProxy(QObject* parent)
    : QObject(parent), shown_(std::make_unique<GalleryItemListModel>())
{
    // The unique_ptr deletes this model, so the QML engine must not take it over when a page reads
    // it.
    QQmlEngine::setObjectOwnership(shown_.get(), QQmlEngine::CppOwnership);
}

GalleryGridProxy::~GalleryGridProxy() = default;

QObject* GalleryGridProxy::galleryObject() const
{
    return gallery_.data();
}

void GalleryGridProxy::setGalleryObject(QObject* gallery)
{
    auto* model = qobject_cast<GalleryModel*>(gallery);
    if (model == gallery_) return;
    // The old gallery must stop reaching refreshFromGallery() before the pointer moves on, or its
    // rebuilds would still refresh this grid.
    if (gallery_) disconnect(gallery_, nullptr, this, nullptr);
    gallery_ = model;
    if (gallery_)
        connect(gallery_, &GalleryModel::contentChanged, this, &GalleryGridProxy::refreshFromGallery);
    refreshFromGallery();
}

void GalleryGridProxy::setView(int view)
{
    if (view == view_) return;
    view_ = view;
    refreshFromGallery();
}

// Builds a fresh Source from the gallery's present state and passes it to setSource(). Without a
// gallery it does nothing, so a source given directly through setSource() is left alone.
void GalleryGridProxy::refreshFromGallery()
{
    if (!gallery_) return;
    HomeController& home = gallery_->home();
    const QList<HomeView>& views = home.views().views();
    Source source;
    source.index = home.index();
    source.offerRating = gallery_->panelHasRatings();
    source.offerRecent = gallery_->panelHasAdded();
    // The key function is stored in source_ and can be called after the gallery is gone, so it
    // holds a guarded pointer. It asks for the categories at each call instead of keeping a
    // pointer to them.
    QPointer<GalleryModel> gallery = gallery_;
    source.keys = galleryGridPanelKeys([gallery]() -> const XtreamCategories* {
        if (!gallery) return nullptr;
        const std::optional<XtreamCategories>& categories = gallery->home().controller().categories();
        return categories ? &*categories : nullptr;
    });
    if (!views.isEmpty()) {
        // A view number past the end reads the last view: 7 with five views reads index 4. view_
        // itself keeps the 7, so it applies again once there are enough views.
        const HomeView& view = views.at(std::clamp(view_, 0, int(views.size()) - 1));
        source.items = gallery_->itemsOfView(view);
        source.title = view.label;
        source.viewId = view.id();
        std::tie(source.emptyText, source.noMatchText) = galleryGridTexts(home.l10n(), view.kind, home.tab());
    }
    setSource(std::move(source));
}

void GalleryGridProxy::setSource(Source source)
{
    // Compared before the move below, while source_ still holds the old values.
    const bool labels = source.title != source_.title || source.viewId != source_.viewId ||
                        source.offerRating != source_.offerRating ||
                        source.offerRecent != source_.offerRecent;
    source_ = std::move(source);
    refresh();
    // With a gallery the signal goes out even for equal labels, since the gallery, home and media
    // properties share it. It follows refresh(), so its listeners already find the new shown list.
    if (labels || gallery_) emit sourceChanged();
}

void GalleryGridProxy::setQuery(const QString& query)
{
    if (query == query_) return;
    query_ = query;
    emit queryChanged();
    // Only a changed needle searches again: going from "News" to "News " changes the query but
    // leaves the needle at "news". queryChanged has gone out by then, because the text as typed
    // did change.
    const QString needle = lowerCased(trimText(query));
    if (needle == needle_) return;
    needle_ = needle;
    refresh();
}

void GalleryGridProxy::setSort(GalleryGridSort sort)
{
    if (sort == sort_) return;
    sort_ = sort;
    emit sortChanged();
    refresh();
}

// The address of the list's data stands for the list: copies of a QList share it until one is
// modified. Null means the items rest on neither a channel list nor a show list, and then no memo
// holds.
const void* GalleryGridProxy::listIdentity() const
{
    if (const QList<ChannelPtr>* channels = source_.items.channelList()) return channels->constData();
    if (const QList<SeriesPtr>* shows = source_.items.showList()) return shows->constData();
    return nullptr;
}

// Search gives positions in the source list and sort gives positions in the search result. With
// search result 4, 9, 15 and order 2, 0, 1, the shown rows are source items 15, 4, 9.
void GalleryGridProxy::refresh()
{
    const GalleryItems& items = source_.items;
    const void* identity = listIdentity();
    GalleryItems searched = items;
    bool capped = false;
    if (!needle_.isEmpty()) {
        // Rebuilds that change neither the query nor the list do not search again.
        const bool memoHolds = searchMemo_ && identity && searchMemo_->list == identity &&
                               searchMemo_->size == items.size() && searchMemo_->query == needle_;
        if (!memoHolds) {
            ++searches_;
            searchMemo_ = SearchMemo{needle_, identity, items.size(),
                                     galleryGridSearch(items, source_.index.get(), needle_)};
        }
        searched = items.pick(searchMemo_->result.items);
        capped = searchMemo_->result.capped;
    }
    GalleryItems shown = searched;
    if (sort_ != GalleryGridSort::original) {
        // The needle belongs to this memo too, because an order counts positions in the searched
        // list and would point at wrong items after another search.
        const bool memoHolds = sortMemo_ && identity && sortMemo_->list == identity &&
                               sortMemo_->size == items.size() && sortMemo_->query == needle_ &&
                               sortMemo_->sort == sort_;
        if (!memoHolds)
            sortMemo_ = SortMemo{sort_, needle_, identity, items.size(),
                                 galleryGridSorted(searched, sort_, source_.keys)};
        // No order means the searched list stays as it is.
        if (sortMemo_->order) shown = searched.pick(*sortMemo_->order);
    }
    capped_ = capped;
    shown_->setItems(std::move(shown));
    emit shownChanged();
    // Runs last, since the focused item has to be looked up in the new rows.
    placeInfo();
}

QObject* GalleryGridProxy::shownObject() const
{
    return shown_.get();
}

const GalleryItems& GalleryGridProxy::shownItems() const
{
    return shown_->items();
}

int GalleryGridProxy::count() const
{
    return shown_->count();
}

bool GalleryGridProxy::poster() const
{
    return shown_->poster();
}

QString GalleryGridProxy::emptyText() const
{
    return !needle_.isEmpty() && !source_.items.isEmpty() ? source_.noMatchText : source_.emptyText;
}

QVariantList GalleryGridProxy::sortOrders() const
{
    QVariantList orders{int(GalleryGridSort::original), int(GalleryGridSort::nameAsc),
                        int(GalleryGridSort::nameDesc)};
    // Sorting by date or rating is offered only when the source says that its panel carries such
    // values.
    if (source_.offerRecent) orders.append(int(GalleryGridSort::recent));
    if (source_.offerRating) orders.append(int(GalleryGridSort::rating));
    return orders;
}

int GalleryGridProxy::findFocused() const
{
    const GalleryItems& shown = shown_->items();
    // Rows with a channel are passed over, so a movie with the same title as the focused series is
    // not taken for it. The first series with that title wins.
    if (focus_.series) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (!shown.channelAt(i) && shown.titleAt(i) == *focus_.series) return int(i);
        return -1;
    }
    if (!focus_.entry) return -1;
    // The same entry object has the same URL: found without making every URL a text.
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown.channelAt(i) == focus_.entry) return int(i);
    // After a reload the entries are new objects, so the second pass compares URLs. Rows of series
    // have no channel, hence the null test.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const ChannelPtr entry = shown.channelAt(i);
        if (entry && entry->url() == focus_.url) return int(i);
    }
    return -1;
}

void GalleryGridProxy::placeInfo()
{
    const int found = findFocused();
    // An item that a search hides keeps its focus while the panel falls back to row 0. If row 5
    // was focused, clearing the search brings the panel back to it. An empty list gives -1.
    setInfo(found >= 0 ? found : (shown_->items().isEmpty() ? -1 : 0));
}

void GalleryGridProxy::setInfo(int row)
{
    const GalleryItemPtr item = row >= 0 ? shown_->items().at(row) : nullptr;
    // The row alone is not enough: a rebuild can put another item at the same row, and the panel
    // must then read it again.
    if (row == infoRow_ && item == infoItem_) return;
    infoRow_ = row;
    infoItem_ = item;
    emit infoChanged();
}

void GalleryGridProxy::focusRow(int row)
{
    const GalleryItems& shown = shown_->items();
    if (row < 0 || row >= shown.size()) return;
    // Clears both kinds of focus first. findFocused() tests the series before the entry, so a
    // title left from an earlier focus would win over a newly focused channel.
    focus_ = {};
    if (const ChannelPtr entry = shown.channelAt(row)) {
        focus_.entry = entry;
        focus_.url = entry->url();
    } else {
        focus_.series = shown.titleAt(row);
    }
    setInfo(row);
}

bool GalleryGridProxy::open(int row)
{
    const GalleryItemPtr item = shown_->items().at(row);
    if (!item) return false;
    // The same test as in GalleryModel::openGalleryItem(), which decides what really opens. The
    // two must change together, or the answer would no longer match what happened.
    const bool detail = item->series || (item->channel && item->channel->kind() == ContentKind::movie);
    if (gallery_)
        gallery_->openGalleryItem(item, shown_->items());
    else
        emit opened(row);
    return detail;
}

void GalleryGridProxy::toggleFavorite(int row)
{
    if (gallery_) gallery_->toggleFavoriteItem(shown_->items().at(row));
}

void GalleryGridProxy::organize(int row)
{
    if (gallery_) gallery_->organizeItem(shown_->items().at(row));
}

QVariantMap GalleryGridProxy::layout(bool tv, qreal availableHeight, qreal windowWidth, qreal bottomInset,
                                     bool searching, bool hasInfoItem) const
{
    const GalleryGridLayout l =
        galleryGridLayout(tv, availableHeight, windowWidth, bottomInset, searching, hasInfoItem);
    return {{QStringLiteral("compact"), l.compact},
            {QStringLiteral("keyboardUp"), l.keyboardUp},
            {QStringLiteral("info"), l.info},
            {QStringLiteral("titleRow"), l.titleRow},
            {QStringLiteral("closeButton"), l.closeButton}};
}

QString GalleryGridProxy::infoKind() const
{
    // The series is looked at before the channel, as in infoEntry(). "vod" for a series needs at
    // least one episode, because the entry for the pane is its first one.
    if (!infoItem_) return QStringLiteral("none");
    if (infoItem_->series)
        return infoItem_->series->episodes.isEmpty() ? QStringLiteral("plain") : QStringLiteral("vod");
    if (infoItem_->channel && infoItem_->channel->kind() != ContentKind::live) return QStringLiteral("vod");
    return QStringLiteral("plain");
}

QVariant GalleryGridProxy::infoEntry() const
{
    if (!infoItem_) return {};
    if (infoItem_->series) {
        // constFirst() needs a list that is not empty, so a series without episodes answers with
        // an empty variant.
        if (infoItem_->series->episodes.isEmpty()) return {};
        return QVariant::fromValue(ChannelRef(infoItem_->series->episodes.constFirst().channel));
    }
    return infoItem_->channel ? QVariant::fromValue(ChannelRef(infoItem_->channel)) : QVariant();
}

bool GalleryGridProxy::infoSeries() const
{
    return infoItem_ && infoItem_->series;
}

QString GalleryGridProxy::infoTitle() const
{
    return infoItem_ ? infoItem_->title : QString();
}

QString GalleryGridProxy::infoGroup() const
{
    return infoItem_ ? infoItem_->group.value_or(QString()) : QString();
}

QString GalleryGridProxy::infoLogo() const
{
    return infoItem_ ? infoItem_->logo.value_or(QString()) : QString();
}

HomeController* GalleryGridProxy::homeObject() const
{
    // Null while no gallery is set, as with a source given directly; mediaInfoObject() follows the
    // same rule.
    return gallery_ ? &gallery_->home() : nullptr;
}

MediaInfoController* GalleryGridProxy::mediaInfoObject() const
{
    return gallery_ ? gallery_->home().mediaInfo() : nullptr;
}
