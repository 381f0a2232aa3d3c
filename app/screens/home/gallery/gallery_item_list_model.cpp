#include "app/screens/home/gallery/gallery_item_list_model.h"

#include "app/screens/home/gallery/gallery_tile_size.h"

#include <algorithm>

GalleryItemListModel::GalleryItemListModel(QObject* parent) : QAbstractListModel(parent) {}

namespace {

// Whether two items show the same card: every field a card reads.
bool galleryListSameCard(const GalleryItem& a, const GalleryItem& b)
{
    const auto live = [](const GalleryItem& item) { return item.channel && item.channel->kind() == ContentKind::live; };
    return a.title == b.title && a.nowTitle == b.nowTitle && a.group == b.group && a.logo == b.logo &&
           a.liveProgress == b.liveProgress && a.watched == b.watched && a.watchedEpisodes == b.watchedEpisodes &&
           a.episodeCount == b.episodeCount && a.rating == b.rating && a.progress == b.progress &&
           a.isVod == b.isVod && live(a) == live(b) && (a.series != nullptr) == (b.series != nullptr);
}

} // namespace

void GalleryItemListModel::setItems(GalleryItems items)
{
    // Other cards: the cards shown take the new items where they stand (a card is a place in the
    // list, whatever it shows), so none is made again; only the rows past the shorter list come
    // or go.
    const GalleryItems previous = items_;
    const qsizetype before = items_.size();
    const qsizetype after = items.size();
    const bool posterBefore = poster();
    if (after < before) {
        beginRemoveRows({}, int(after), int(before) - 1);
        items_ = std::move(items);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, int(before), int(after) - 1);
        items_ = std::move(items);
        endInsertRows();
    } else {
        items_ = std::move(items);
    }
    // Only the rows whose card shows something else are announced: every card told re-reads all
    // its fields, and a rebuild mostly gives the shelves the same cards again. A row never built
    // was never shown but by its title.
    const qsizetype kept = std::min(before, after);
    qsizetype changedFrom = -1;
    for (qsizetype row = 0; row <= kept; ++row) {
        bool changed = false;
        if (row < kept) {
            if (const GalleryItemPtr shown = previous.builtAt(row)) {
                const GalleryItemPtr now = items_.at(row);
                changed = now != shown && (!now || !galleryListSameCard(*shown, *now));
            } else {
                changed = previous.titleAt(row) != items_.titleAt(row);
            }
        }
        if (changed && changedFrom < 0) changedFrom = row;
        if (!changed && changedFrom >= 0) {
            emit dataChanged(index(int(changedFrom)), index(int(row) - 1));
            changedFrom = -1;
        }
    }
    // The shape of the cards is announced with the count.
    if (before != after || poster() != posterBefore) emit countChanged();
}

bool GalleryItemListModel::poster() const
{
    if (items_.isEmpty()) return false;
    const ChannelPtr channel = items_.channelAt(0);
    return !channel || channel->kind() != ContentKind::live;
}

int GalleryItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant GalleryItemListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= items_.size()) return {};
    if (role == titleRole || role == Qt::DisplayRole) return items_.titleAt(index.row());
    const GalleryItemPtr item = items_.at(index.row());
    if (!item) return {};
    switch (role) {
    case subtitleRole:
        return item->nowTitle ? item->title : item->group.value_or(QString());
    case headlineRole:
        return item->nowTitle.value_or(item->title);
    case logoRole:
        return item->logo.value_or(QString());
    case initialRole:
        return galleryInitial(item->title);
    case groupRole:
        return item->group.value_or(QString());
    case nowTitleRole:
        return item->nowTitle.value_or(QString());
    case liveProgressRole:
        return item->liveProgress.value_or(-1.0);
    case watchedRole:
        return item->watched;
    case watchedEpisodesRole:
        return item->watchedEpisodes;
    case episodeCountRole:
        return item->episodeCount;
    case ratingRole:
        return item->rating.value_or(-1.0);
    case ratingTextRole:
        return item->rating ? galleryRatingText(*item->rating) : QString();
    case ratingColorRole:
        return item->rating ? galleryRatingColor(*item->rating) : QColor();
    case progressRole:
        return item->progress.value_or(-1.0);
    case isVodRole:
        return item->isVod;
    case isLiveRole:
        return item->channel && item->channel->kind() == ContentKind::live;
    case isSeriesRole:
        return item->series != nullptr;
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryItemListModel::roleNames() const
{
    return {{titleRole, "title"},
            {subtitleRole, "subtitle"},
            {headlineRole, "headline"},
            {logoRole, "logo"},
            {initialRole, "initial"},
            {groupRole, "group"},
            {nowTitleRole, "nowTitle"},
            {liveProgressRole, "liveProgress"},
            {watchedRole, "watched"},
            {watchedEpisodesRole, "watchedEpisodes"},
            {episodeCountRole, "episodeCount"},
            {ratingRole, "rating"},
            {ratingTextRole, "ratingText"},
            {ratingColorRole, "ratingColor"},
            {progressRole, "progress"},
            {isVodRole, "isVod"},
            {isLiveRole, "isLive"},
            {isSeriesRole, "isSeries"}};
}
