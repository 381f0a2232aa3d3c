#include "app/dev/detail_page_sample.h"

#include <QHash>

#include "app/media_info/media_info_controller.h"
#include "app/media_info/person_photos.h"
#include "app/media_info/series_detail_loader.h"
#include "core/models/series.h"

using namespace std::chrono_literals;

namespace {

const QString detailSamplePanel = QStringLiteral("http://panel.invalid:8080");

// Builds an entry whose URL identifies it in the rest of the sample: media results and watch
// progress are both looked up by it, so paths must differ.
ChannelPtr detailSampleEntry(const QString& path, const QString& name)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = detailSamplePanel + path;
    return Channel::create(fields);
}

// Details for the sample's entries by URL; everything else is unsupported.
class DetailSampleMedia : public MediaInfoController {
public:
    // The base class takes a loader and a cache; since lookup() and ensure() are overridden below,
    // calls to those two reach neither.
    DetailSampleMedia()
        : MediaInfoController(std::make_shared<HttpMediaInfoLoader>(), std::make_shared<NoMediaInfoCache>())
    {
    }
    // Answers from results by the entry's URL and ignores the series argument. A null entry or an
    // unknown URL gives unsupported.
    MediaInfoResult lookup(const ChannelPtr& entry, const SeriesPtr&) const override
    {
        if (entry && results.contains(entry->url())) return results.value(entry->url());
        return {MediaInfoStatus::unsupported, std::nullopt};
    }
    // Empty because results is filled before the model gets its inputs; there is nothing to fetch.
    void ensure(const ChannelPtr&, const SeriesPtr&) override {}

    QHash<QString, MediaInfoResult> results;
};

class DetailSampleSeries : public SeriesDetailLoader {
public:
    // Ignores both arguments, so whichever series is asked for gets the stored detail. There is no
    // co_await, so the answer waits for nothing.
    QCoro::Task<std::optional<SeriesDetail>> load(XtreamApi, QString) override
    {
        // Named first: GCC 12 destroys a converted temporary of co_return twice.
        std::optional<SeriesDetail> answer = detail;
        co_return answer;
    }
    SeriesDetail detail;
};

// The id becomes part of the stream URL and must be unique within one sample: the main movie uses
// 10, the similar ones 20 to 25.
GalleryItemPtr detailSampleMovie(const QString& title, int id, double rating)
{
    auto item = std::make_shared<GalleryItem>();
    item->title = title;
    item->isVod = true;
    item->rating = rating;
    item->group = QStringLiteral("Drama");
    item->channel = detailSampleEntry(QStringLiteral("/movie/demo/demo/%1.mkv").arg(id), title);
    return item;
}

} // namespace

DetailPageSample::DetailPageSample(QObject* parent)
    : QObject(parent), media_(std::make_unique<DetailSampleMedia>()),
      series_(std::make_unique<DetailSampleSeries>()), photos_(std::make_unique<PersonPhotos>()),
      model_(new DetailPageModel(this))
{
}

// Defaulted here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
DetailPageSample::~DetailPageSample() = default;

// "movie" gives the film, "plain" a bare series, and any other text the full series.
void DetailPageSample::setKind(const QString& kind)
{
    // Setting the same kind again keeps the current inputs, including a favourite the user has
    // toggled.
    if (kind == kind_) return;
    kind_ = kind;
    // The casts hold because the constructor creates exactly these two types.
    auto* media = static_cast<DetailSampleMedia*>(media_.get());
    auto* loader = static_cast<DetailSampleSeries*>(series_.get());
    media->results.clear();
    loader->detail = {};
    QHash<QString, WatchProgress> progress;
    QList<GalleryItemPtr> similar;
    GalleryItemPtr item;

    if (kind == QLatin1String("movie")) {
        item = detailSampleMovie(QStringLiteral("Night Train to Lisbon"), 10, 7.4);
        MediaInfo info;
        info.plot = QStringLiteral(
            "A retired teacher finds a letter in a second-hand book and boards the night train to follow its "
            "author, a doctor who stood up to the regime decades ago. Along the way he meets the people the "
            "doctor left behind.");
        info.genres =
            QStringList{QStringLiteral("Drama"), QStringLiteral("Mystery"), QStringLiteral("Romance")};
        info.rating = 7.63;
        info.year = 2019;
        info.runtime = 112min;
        info.country = QStringLiteral("Portugal");
        info.director = QStringLiteral("Helena Duarte");
        info.cast = QStringLiteral("Jonas Weber, María José Ortega, Luc Besnard, Ana Sousa, Pedro Alves, "
                                   "Ingrid Larsen, Tomás Reyes, Chloé Martin, Ravi Sharma");
        // Stored under the URL that lookup() will be asked for.
        media->results.insert(item->channel->url(), {MediaInfoStatus::ready, info});
        WatchProgress watched;
        // 41:12 of 112 minutes, a little over a third watched.
        watched.position = 41min + 12s;
        watched.duration = 112min;
        progress.insert(item->channel->url(), watched);
        const QStringList titles{QStringLiteral("The Lighthouse Keeper"), QStringLiteral("Autumn Letters"),
                                 QStringLiteral("Quiet Harbour"),         QStringLiteral("Blue Hour"),
                                 QStringLiteral("The Last Ferry"),        QStringLiteral("Paper Birds")};
        // Ratings climb in steps of 0.7, from 5.0 for the first title to 8.5 for the sixth.
        for (qsizetype i = 0; i < titles.size(); ++i)
            similar.append(detailSampleMovie(titles.at(i), 20 + int(i), 5.0 + double(i) * 0.7));
    } else {
        auto series = std::make_shared<Series>();
        const bool plain = kind == QLatin1String("plain");
        series->title = plain ? QStringLiteral("Morning Kitchen") : QStringLiteral("Harbor Lights");
        // Runs on across seasons, so the URLs stay distinct: 500 to 517 for the full series, 500
        // to 505 for the plain one.
        int id = 500;
        const QList<int> perSeason = plain ? QList<int>{6} : QList<int>{6, 8, 4};
        for (qsizetype s = 0; s < perSeason.size(); ++s) {
            for (int n = 1; n <= perSeason.at(s); ++n) {
                Episode episode;
                episode.channel = detailSampleEntry(QStringLiteral("/series/demo/demo/%1.mkv").arg(id++),
                                                    QStringLiteral("%1 S%2 E%3")
                                                        .arg(series->title)
                                                        .arg(s + 1, 2, 10, QLatin1Char('0'))
                                                        .arg(n, 2, 10, QLatin1Char('0')));
                // The plain series leaves the season field unset, although its entry names still
                // carry "S01".
                if (!plain) episode.season = s + 1;
                episode.episode = n;
                series->episodes.append(episode);
            }
        }
        auto show = std::make_shared<GalleryItem>();
        show->title = series->title;
        show->isVod = true;
        show->series = series;
        show->episodeCount = int(series->episodes.size());
        if (!plain) {
            show->rating = 8.1;
            show->watchedEpisodes = 7;
            MediaInfo info;
            info.seriesId = QStringLiteral("4242");
            info.plot =
                QStringLiteral("A coastal town, a shipping company in trouble and the family that runs it. "
                               "Three seasons of storms, secrets and second chances.");
            info.genres = QStringList{QStringLiteral("Drama"), QStringLiteral("Family")};
            info.rating = 8.1;
            info.year = 2021;
            info.country = QStringLiteral("Norway");
            // lookup() sees just an entry's URL, so the series' information is filed under its
            // first episode; asking with another episode gives unsupported.
            media->results.insert(series->episodes.first().channel->url(), {MediaInfoStatus::ready, info});
            loader->detail.cast =
                QStringLiteral("Sigrid Holm, Erik Dahl, Mona Berg, Karl Nilsen, Astrid Lund");
            const QStringList names{QStringLiteral("Arrival"),   QStringLiteral("Low Tide"),
                                    QStringLiteral("The Offer"), QStringLiteral("Storm Warning"),
                                    QStringLiteral("Lanterns"),  QStringLiteral("Open Water")};
            for (int n = 1; n <= 6; ++n) {
                EpisodeInfo episode;
                episode.title = names.at(n - 1);
                episode.plot =
                    QStringLiteral("The family gathers at the pier as the company's future is decided.");
                // Odd episodes get 6.9, 7.7 and 8.5; even ones stay unrated, so both looks appear
                // in one list.
                if (n % 2 == 1) episode.rating = 6.5 + n * 0.4;
                // Details cover season 1 alone; the episodes of seasons 2 and 3 have just their
                // entries.
                loader->detail.episodes.insert(SeriesDetail::episodeKey(1, n), episode);
            }
            // Indexes count through the whole series: 0 to 5 are the six episodes of season 1, all
            // completed.
            for (int n = 0; n < 6; ++n) {
                WatchProgress done;
                done.position = 44min;
                done.duration = 45min;
                done.completed = true;
                progress.insert(series->episodes.at(n).channel->url(), done);
            }
            WatchProgress half;
            half.position = 21min;
            half.duration = 46min;
            // Index 8 is season 2, episode 3, since season 1 takes 0 to 5. It is stopped at 21 of
            // 46 minutes.
            progress.insert(series->episodes.at(8).channel->url(), half);
        }
        item = show;
    }

    DetailPageInputs inputs;
    inputs.item = item;
    inputs.mediaInfo = media_.get();
    inputs.seriesDetails = series_.get();
    inputs.photos = photos_.get();
    // Captures the table by value because the callback outlives this function. The contains() test
    // matters: value() alone would return a default progress for an entry that was not started.
    inputs.progressOf = [progress](const Channel& entry) -> std::optional<WatchProgress> {
        if (!progress.contains(entry.url())) return std::nullopt;
        return progress.value(entry.url());
    };
    // Shared by the two callbacks below, so a toggle shows in the next query. One flag serves
    // whichever item is passed, and it starts at false again with each new kind.
    auto favorite = std::make_shared<bool>(false);
    inputs.isFavorite = [favorite](const GalleryItemPtr&) { return *favorite; };
    inputs.toggleFavorite = [favorite](const GalleryItemPtr&) { *favorite = !*favorite; };
    inputs.similar = [similar](const GalleryItemPtr&) { return similar; };
    model_->setInputs(std::move(inputs));
    // Emitted last, when the model already has its new inputs.
    emit changed();
}
