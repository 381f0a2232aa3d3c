#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/channel.h"
#include "core/models/series.h"

// One gallery card: a live channel, a movie, an episode, a series or a continue-watching entry,
// with what its card shows. Built fresh on every build of a page; never changed.
struct GalleryItem {
    std::optional<QString> nowTitle;    // live: the programme running now, when it says more than the name
    std::optional<QString> group;       // entries only
    std::optional<double> liveProgress; // live: elapsed share of the programme running now
    bool watched = false;
    int watchedEpisodes = 0;      // series
    int episodeCount = 0;         // series
    std::optional<double> rating; // panel ratings of movies and series
    std::optional<qint64> added;  // seconds since the epoch
    QString title;
    std::optional<QString> logo;
    bool isVod = false;
    ChannelPtr channel;
    SeriesPtr series;
    std::optional<double> progress; // 0 … 1
};
using GalleryItemPtr = std::shared_ptr<const GalleryItem>;

// A read-only list of cards whose items are built only when read, over the entries of a view
// (channels or series) or over items built already. A list picked from another shares its
// source and its cache, so an item built once is the same object in both.
class GalleryItems {
public:
    using Build = std::function<GalleryItemPtr(qsizetype sourcePosition)>;

    GalleryItems();
    static GalleryItems ofChannels(QList<ChannelPtr> channels,
                                   std::function<GalleryItemPtr(const ChannelPtr&)> build);
    static GalleryItems ofShows(QList<SeriesPtr> shows,
                                std::function<GalleryItemPtr(const SeriesPtr&)> build);
    static GalleryItems ofItems(QList<GalleryItemPtr> items);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // Builds the item at a position on first read.
    GalleryItemPtr at(qsizetype position) const;
    // The item at a position if it was built already (read by a card), without building it.
    GalleryItemPtr builtAt(qsizetype position) const;
    // The title at a position without building its item.
    QString titleAt(qsizetype position) const;
    // The entry at a position without building its item (none for a series).
    ChannelPtr channelAt(qsizetype position) const;
    // A list of the given positions of this one, sharing source and cache.
    GalleryItems pick(const QList<qsizetype>& positions) const;
    // The first `count` positions.
    GalleryItems first(qsizetype count) const;
    // The live channels of the list, in order.
    QList<ChannelPtr> liveChannels() const;
    // The item is already built for one of this list's own positions.
    bool contains(const GalleryItemPtr& item) const;
    // Whether the source is the very list given (shared, not a copy).
    bool sharesSource(const GalleryItems& other) const;
    // The entries or series the list reads by position, while it is neither picked nor made of
    // built items (a view's own list): the index searches them by their lowered titles.
    const QList<ChannelPtr>* channelList() const;
    const QList<SeriesPtr>* showList() const;
    // Items built so far in the shared cache.
    qsizetype builtCount() const;

private:
    struct Source;
    qsizetype sourcePosition(qsizetype position) const;

    std::shared_ptr<Source> source_;
    std::optional<QList<qsizetype>> selection_;
};
