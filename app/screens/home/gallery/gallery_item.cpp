/*
 * Holds a gallery's cards as positions into a shared source and builds a card only when `at` first
 * reads it. A list is a pointer to that source plus an optional selection of source positions, and
 * reads map their position through `sourcePosition` first. Picking copies positions but not
 * entries or cards, so the lists derived from one another fill and read one cache. Titles and
 * channels come straight from the entries, so going through them builds nothing.
 */
#include "app/screens/home/gallery/gallery_item.h"

// The factories fill only the list that `kind` names, along with its build function. The cache is
// keyed by source position, not by a list's own position, so differently picked lists find the
// same card; it stays empty for ready-made items.
struct GalleryItems::Source {
    QList<ChannelPtr> channels;
    QList<SeriesPtr> shows;
    QList<GalleryItemPtr> items;
    enum class Kind { channels, shows, items } kind = Kind::items;
    std::function<GalleryItemPtr(const ChannelPtr&)> buildChannel;
    std::function<GalleryItemPtr(const SeriesPtr&)> buildShow;
    QHash<qsizetype, GalleryItemPtr> cache;

    qsizetype size() const
    {
        switch (kind) {
        case Kind::channels:
            return channels.size();
        case Kind::shows:
            return shows.size();
        case Kind::items:
            return items.size();
        }
        return 0;
    }
};

// The methods dereference `source_` without a check, so even an empty list gets a real source.
GalleryItems::GalleryItems() : source_(std::make_shared<Source>()) {}

GalleryItems GalleryItems::ofChannels(QList<ChannelPtr> channels,
                                      std::function<GalleryItemPtr(const ChannelPtr&)> build)
{
    GalleryItems list;
    list.source_->kind = Source::Kind::channels;
    list.source_->channels = std::move(channels);
    list.source_->buildChannel = std::move(build);
    return list;
}

GalleryItems GalleryItems::ofShows(QList<SeriesPtr> shows,
                                   std::function<GalleryItemPtr(const SeriesPtr&)> build)
{
    GalleryItems list;
    list.source_->kind = Source::Kind::shows;
    list.source_->shows = std::move(shows);
    list.source_->buildShow = std::move(build);
    return list;
}

GalleryItems GalleryItems::ofItems(QList<GalleryItemPtr> items)
{
    GalleryItems list;
    list.source_->kind = Source::Kind::items;
    list.source_->items = std::move(items);
    return list;
}

qsizetype GalleryItems::size() const
{
    return selection_ ? selection_->size() : source_->size();
}

// Maps a list position to a source position, or -1 when out of range. Selections already hold
// source positions, so one lookup is enough however often a list was picked: picking {4, 7} and
// then {1} leaves the selection {7}.
qsizetype GalleryItems::sourcePosition(qsizetype position) const
{
    if (position < 0 || position >= size()) return -1;
    return selection_ ? selection_->at(position) : position;
}

GalleryItemPtr GalleryItems::at(qsizetype position) const
{
    const qsizetype s = sourcePosition(position);
    if (s < 0) return nullptr;
    Source& source = *source_;
    if (source.kind == Source::Kind::items) return source.items.at(s);
    // A null card reads as a miss here, so a build that gave null runs again on the next read.
    if (const GalleryItemPtr cached = source.cache.value(s)) return cached;
    GalleryItemPtr item = source.kind == Source::Kind::channels ? source.buildChannel(source.channels.at(s))
                                                                : source.buildShow(source.shows.at(s));
    // The method is const, but the cache sits behind the shared pointer, so the new card shows up
    // in every list on this source.
    source.cache.insert(s, item);
    return item;
}

GalleryItemPtr GalleryItems::builtAt(qsizetype position) const
{
    const qsizetype s = sourcePosition(position);
    if (s < 0) return nullptr;
    if (source_->kind == Source::Kind::items) return source_->items.at(s);
    return source_->cache.value(s);
}

QString GalleryItems::titleAt(qsizetype position) const
{
    const qsizetype s = sourcePosition(position);
    if (s < 0) return {};
    switch (source_->kind) {
    case Source::Kind::channels:
        return source_->channels.at(s)->name();
    case Source::Kind::shows:
        return source_->shows.at(s)->title;
    case Source::Kind::items:
        return source_->items.at(s)->title;
    }
    return {};
}

ChannelPtr GalleryItems::channelAt(qsizetype position) const
{
    const qsizetype s = sourcePosition(position);
    if (s < 0) return nullptr;
    switch (source_->kind) {
    case Source::Kind::channels:
        return source_->channels.at(s);
    case Source::Kind::shows:
        return nullptr;
    case Source::Kind::items:
        return source_->items.at(s)->channel;
    }
    return nullptr;
}

GalleryItems GalleryItems::pick(const QList<qsizetype>& positions) const
{
    GalleryItems picked;
    picked.source_ = source_;
    QList<qsizetype> selection;
    selection.reserve(positions.size());
    // Follows the order given and keeps duplicates, but drops positions out of range, so the
    // result can be shorter: {2, 9, 0} on a list of five gives entries 2 and 0.
    for (const qsizetype p : positions) {
        const qsizetype s = sourcePosition(p);
        if (s >= 0) selection.append(s);
    }
    picked.selection_ = std::move(selection);
    return picked;
}

GalleryItems GalleryItems::first(qsizetype count) const
{
    // Returning the list itself leaves an unpicked list unpicked, so `channelList` and `showList`
    // still answer for it.
    if (count >= size()) return *this;
    QList<qsizetype> positions;
    positions.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        positions.append(i);
    return pick(positions);
}

QList<ChannelPtr> GalleryItems::liveChannels() const
{
    QList<ChannelPtr> live;
    for (qsizetype i = 0; i < size(); ++i) {
        const ChannelPtr channel = channelAt(i);
        if (channel && channel->kind() == ContentKind::live) live.append(channel);
    }
    return live;
}

// Compares by pointer, not by content: an equal card built separately does not count.
bool GalleryItems::contains(const GalleryItemPtr& item) const
{
    if (!item) return false;
    if (source_->kind == Source::Kind::items) {
        for (qsizetype i = 0; i < size(); ++i)
            if (source_->items.at(sourcePosition(i)) == item) return true;
        return false;
    }
    for (auto it = source_->cache.cbegin(); it != source_->cache.cend(); ++it) {
        if (it.value() != item) continue;
        // Another list on the same source may have built the card, so its source position must
        // also be in this list's selection.
        return !selection_ || selection_->contains(it.key());
    }
    return false;
}

// Selections play no part: two different picks of one source still match. Separate sources match
// when they are of the same kind and their entries compare equal in order; the `isSharedWith` test
// spares that walk when both lists use the same storage.
bool GalleryItems::sharesSource(const GalleryItems& other) const
{
    if (source_ == other.source_) return true;
    if (source_->kind != other.source_->kind) return false;
    switch (source_->kind) {
    case Source::Kind::channels:
        return source_->channels.isSharedWith(other.source_->channels) ||
               source_->channels == other.source_->channels;
    case Source::Kind::shows:
        return source_->shows.isSharedWith(other.source_->shows) || source_->shows == other.source_->shows;
    case Source::Kind::items:
        return false;
    }
    return false;
}

qsizetype GalleryItems::builtCount() const
{
    // Counts over the whole source, even when this list is a small pick of it.
    return source_->kind == Source::Kind::items ? source_->items.size() : source_->cache.size();
}

const QList<ChannelPtr>* GalleryItems::channelList() const
{
    // A picked list answers null because its positions differ from those of the source. The
    // pointer leads into the source, so it must not outlive the last list that holds it.
    return !selection_ && source_->kind == Source::Kind::channels ? &source_->channels : nullptr;
}

const QList<SeriesPtr>* GalleryItems::showList() const
{
    return !selection_ && source_->kind == Source::Kind::shows ? &source_->shows : nullptr;
}
