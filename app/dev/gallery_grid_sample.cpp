/*
 * Builds two large lists of made-up items and hands the chosen one to a GalleryGridProxy as its
 * source. Each source pairs plain channels with a callback that turns a channel into a
 * GalleryItem, plus the grid's title and empty texts. The constructor selects "live" through
 * setKind(), the same path a later change takes.
 */
#include "app/dev/gallery_grid_sample.h"

#include <QHash>

#include <memory>

namespace {

// The modulus 6 below is this array's length, as 11 is that of the words; adding an entry means
// changing both.
const char* const gallerySampleGroups[] = {"News", "Sports", "Kids", "Music", "Documentary", "Local"};
const char* const gallerySampleWords[] = {"Night",  "River",  "Garden", "Silent", "Empire", "Summer",
                                          "Harbor", "Winter", "Golden", "Shadow", "Storm"};

GalleryGridProxy::Source gallerySampleLive()
{
    QList<ChannelPtr> channels;
    for (int i = 0; i < 1200; ++i) {
        ChannelFields fields;
        // Names count from 1 and URLs from 0: the first item is "News 1" at live/0.ts.
        fields.name = QStringLiteral("%1 %2").arg(QLatin1String(gallerySampleGroups[i % 6])).arg(i + 1);
        fields.url = QStringLiteral("http://sample.invalid/live/%1.ts").arg(i);
        fields.group = QString::fromLatin1(gallerySampleGroups[i % 6]);
        channels.append(Channel::create(fields));
    }
    GalleryGridProxy::Source source;
    source.items = GalleryItems::ofChannels(channels, [](const ChannelPtr& channel) {
        auto item = std::make_shared<GalleryItem>();
        item->title = channel->name();
        item->group = channel->group();
        item->channel = channel;
        return GalleryItemPtr(item);
    });
    source.title = QStringLiteral("All channels");
    source.viewId = QStringLiteral("all");
    source.emptyText = QStringLiteral("This list has no live channels.");
    source.noMatchText = QStringLiteral("No matching channels.");
    return source;
}

GalleryGridProxy::Source gallerySampleMovies()
{
    QList<ChannelPtr> movies;
    // Shared because the item callback and the rating key both keep using it after this function
    // returns.
    auto ratings = std::make_shared<QHash<QString, double>>();
    for (int i = 0; i < 1100; ++i) {
        ChannelFields fields;
        // The first word changes with each movie, the second after eleven: 13 gives "Garden River
        // (1993)". A word pair returns after 121 movies with another year, as with 0 (1980) and
        // 121 (2011).
        fields.name = QStringLiteral("%1 %2 (%3)")
                          .arg(QLatin1String(gallerySampleWords[i % 11]))
                          .arg(QLatin1String(gallerySampleWords[(i / 11) % 11]))
                          .arg(1980 + i % 45);
        fields.url = QStringLiteral("http://sample.invalid/movie/u/p/%1.mkv").arg(i);
        fields.group = QStringLiteral("Drama");
        movies.append(Channel::create(fields));
        // Every fourth movie stays unrated. The others fall between 4.0 and 9.9: movie 1 gets 4 +
        // 37 / 10 = 7.7, movie 2 gets 4 + 14 / 10 = 5.4.
        if (i % 4 != 3) ratings->insert(fields.url, 4 + (i * 37 % 60) / 10.0);
    }
    GalleryGridProxy::Source source;
    source.items = GalleryItems::ofChannels(movies, [ratings](const ChannelPtr& movie) {
        auto item = std::make_shared<GalleryItem>();
        item->title = movie->name();
        item->group = movie->group();
        item->channel = movie;
        item->isVod = true;
        if (const auto it = ratings->constFind(movie->url()); it != ratings->cend()) item->rating = *it;
        item->watched = movie->name().startsWith(QLatin1String("Golden"));
        return GalleryItemPtr(item);
    });
    // Reads the rating by list position straight from the table, without building the item;
    // nullopt marks an unrated movie.
    source.keys.rating = [ratings](const GalleryItems& list, qsizetype p) -> std::optional<double> {
        const ChannelPtr movie = list.channelAt(p);
        if (const auto it = ratings->constFind(movie->url()); it != ratings->cend()) return *it;
        return std::nullopt;
    };
    source.title = QStringLiteral("Drama");
    source.viewId = QStringLiteral("group|Drama");
    source.emptyText = QStringLiteral("This playlist doesn’t include any movies.");
    source.noMatchText = QStringLiteral("No matching movies.");
    source.offerRating = true;
    return source;
}

} // namespace

GalleryGridSample::GalleryGridSample(QObject* parent) : QObject(parent), proxy_(new GalleryGridProxy(this))
{
    setKind(QStringLiteral("live"));
}

void GalleryGridSample::setKind(const QString& kind)
{
    if (kind == kind_) return;
    kind_ = kind;
    // Any text but "movies" gives the live list. The source changes before the signal, so
    // listeners find the new one in the proxy.
    proxy_->setSource(kind == QLatin1String("movies") ? gallerySampleMovies() : gallerySampleLive());
    emit kindChanged();
}
