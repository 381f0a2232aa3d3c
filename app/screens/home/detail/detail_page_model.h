#pragma once

#include <QCoro/QCoroTask>
#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/screens/home/detail/detail_page_rules.h"
#include "app/screens/home/gallery/gallery_item.h"
#include "core/library/media_info.h"
#include "core/sources/xtream_api.h"

class AppLocalizations;
class DetailEpisodesModel;
class GalleryItemListModel;
class GalleryModel;
class MediaInfoController;
class PersonPhotos;
class SeriesDetailLoader;

// What a detail page is given: the title, where its details come from, and the home's operations
// it runs (play through the selection routine, progress, favorites, similar titles).
struct DetailPageInputs {
    GalleryItemPtr item;
    MediaInfoController* mediaInfo = nullptr;
    SeriesDetailLoader* seriesDetails = nullptr;
    PersonPhotos* photos = nullptr;
    std::function<void(const ChannelPtr&)> select;
    DetailProgressOf progressOf;
    std::function<bool(const GalleryItemPtr&)> isFavorite;
    std::function<void(const GalleryItemPtr&)> toggleFavorite;
    std::function<QList<GalleryItemPtr>(const GalleryItemPtr&)> similar;
    std::function<void(const GalleryItemPtr&)> open;
    std::function<void(const GalleryItemPtr&)> warm;
};

// The state and texts of the gallery's page for one movie or series. A page keeps its season
// choice and series details while it shows the same title (its key); another title starts
// afresh. Details are asked for after the first frame; the series details once per series id,
// and an answer that arrives after the page has gone or moved to another title is dropped.
// Everything runs on the UI thread.
class DetailPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // --- inputs ---
    // The gallery whose detail item is shown; it gives every other input.
    Q_PROPERTY(QObject* gallery READ galleryObject WRITE setGalleryObject NOTIFY galleryChanged)
    // The interface language's name: a change rebuilds the texts.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    // --- what the page shows ---
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY changed)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)
    Q_PROPERTY(bool hasRating READ hasRating NOTIFY changed)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)
    Q_PROPERTY(QColor ratingColor READ ratingColor NOTIFY changed)
    Q_PROPERTY(QString metaText READ metaText NOTIFY changed)
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    Q_PROPERTY(QString watchedText READ watchedText NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasPrimary READ hasPrimary NOTIFY changed)
    Q_PROPERTY(QVariant primaryEntry READ primaryEntry NOTIFY changed)
    Q_PROPERTY(bool resumable READ resumable NOTIFY changed)
    Q_PROPERTY(double resumeFraction READ resumeFraction NOTIFY changed)
    Q_PROPERTY(QString resumeText READ resumeText NOTIFY changed)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(QString favoriteAddTooltip READ favoriteAddTooltip NOTIFY changed)
    Q_PROPERTY(QString favoriteRemoveTooltip READ favoriteRemoveTooltip NOTIFY changed)
    Q_PROPERTY(bool showDownload READ showDownload NOTIFY changed)
    Q_PROPERTY(QString castHeading READ castHeading NOTIFY changed)
    // {name, initials, photo} per chip; photo is a safe address or "".
    Q_PROPERTY(QVariantList castChips READ castChips NOTIFY changed)
    Q_MOC_INCLUDE("app/screens/home/gallery/gallery_item_list_model.h")
    Q_PROPERTY(GalleryItemListModel* similar READ similarObject CONSTANT)
    Q_PROPERTY(bool hasSimilar READ hasSimilar NOTIFY changed)
    // {number, label, selected} per season, only with more than one season.
    Q_PROPERTY(QVariantList seasonChips READ seasonChips NOTIFY changed)
    Q_PROPERTY(QString episodesHeading READ episodesHeading NOTIFY changed)
    Q_PROPERTY(QObject* episodes READ episodesObject CONSTANT)

public:
    explicit DetailPageModel(QObject* parent = nullptr);
    ~DetailPageModel() override;

    // --- inputs ---
    // A different title (another key) starts a fresh state; the same title keeps it.
    void setInputs(DetailPageInputs inputs);
    const DetailPageInputs& inputs() const { return inputs_; }
    QObject* galleryObject() const;
    void setGalleryObject(QObject* gallery);
    void setGallery(GalleryModel* gallery);
    const QString& language() const { return language_; }
    void setLanguage(const QString& language);
    void setLocalizations(std::function<const AppLocalizations&()> l10n);
    // Runs work after the current frame; by default on the next event-loop turn.
    void setAfterFrame(std::function<void(std::function<void()>)> afterFrame);

    // --- state ---
    ChannelPtr probe() const;
    ChannelPtr primary() const;
    SeriesPtr show() const { return inputs_.item ? inputs_.item->series : nullptr; }
    std::optional<qint64> selectedSeason() const { return selectedSeason_; }
    const std::optional<SeriesDetail>& seriesDetail() const { return seriesDetail_; }
    const std::optional<QString>& requestedSeriesId() const { return requestedSeriesId_; }
    const QStringList& castNames() const { return castNames_; }
    MediaInfoStatus status() const { return result_.status; }

    // --- shown ---
    const QString& pageKey() const { return pageKey_; }
    bool hasItem() const { return inputs_.item != nullptr; }
    bool isSeries() const { return show() != nullptr; }
    const QString& kindLabel() const { return kindLabel_; }
    QString title() const { return inputs_.item ? inputs_.item->title : QString(); }
    const QString& poster() const { return poster_; }
    bool hasRating() const { return rating_.has_value(); }
    QString ratingText() const;
    QColor ratingColor() const;
    const QString& metaText() const { return metaText_; }
    const QString& countsText() const { return countsText_; }
    const QString& watchedText() const { return watchedText_; }
    const QStringList& genres() const { return genres_; }
    const QString& plot() const { return plot_; }
    const QString& director() const { return director_; }
    bool loading() const { return result_.status == MediaInfoStatus::loading; }
    bool hasPrimary() const { return primary_ != nullptr; }
    QVariant primaryEntry() const;
    bool resumable() const { return resumable_; }
    double resumeFraction() const { return resumeFraction_; }
    const QString& resumeText() const { return resumeText_; }
    const QString& playLabel() const { return playLabel_; }
    bool favorite() const { return favorite_; }
    const QString& favoriteAddTooltip() const { return favoriteAddTooltip_; }
    const QString& favoriteRemoveTooltip() const { return favoriteRemoveTooltip_; }
    bool showDownload() const { return !isSeries() && primary_ != nullptr; }
    const QString& castHeading() const { return castHeading_; }
    QVariantList castChips() const;
    GalleryItemListModel& similar() const { return *similar_; }
    GalleryItemListModel* similarObject() const;
    bool hasSimilar() const;
    QVariantList seasonChips() const;
    const QString& episodesHeading() const { return episodesHeading_; }
    DetailEpisodesModel& episodes() const { return *episodes_; }
    QObject* episodesObject() const;

    // --- actions ---
    Q_INVOKABLE void play();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void chooseSeason(qint64 season);
    Q_INVOKABLE void playEpisode(int row);
    Q_INVOKABLE void openSimilar(int row);
    // Builds what the page shows from the inputs now.
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void galleryChanged();

private:
    const AppLocalizations& l10n() const;
    void build();
    void startState();
    void scheduleStart();
    void requestSeries(const std::optional<MediaInfo>& info);
    void requestPhotos();
    void buildEpisodes(const Series& series);
    void watch(MediaInfoController* mediaInfo, QObject* home);
    void followGallery();
    static QCoro::Task<void> seriesTask(QPointer<DetailPageModel> self, quint64 generation,
                                        QPointer<SeriesDetailLoader> loader, XtreamApi panel, QString seriesId);
    static QCoro::Task<void> photoTask(QPointer<DetailPageModel> self, quint64 generation,
                                       QPointer<PersonPhotos> photos, QString name);

    DetailPageInputs inputs_;
    QPointer<GalleryModel> gallery_;
    QString language_;
    std::function<const AppLocalizations&()> l10n_;
    std::function<void(std::function<void()>)> afterFrame_;
    QList<QMetaObject::Connection> connections_;
    QPointer<QObject> watchedMedia_;
    QPointer<QObject> watchedHome_;
    QMetaObject::Connection galleryConnection_;

    // The page state of the current title.
    quint64 generation_ = 0;
    std::optional<qint64> selectedSeason_;
    std::optional<SeriesDetail> seriesDetail_;
    std::optional<QString> requestedSeriesId_;
    QHash<QString, QString> photos_; // by name: a safe address, or empty when there is none
    QSet<QString> photosAsked_;

    bool refreshing_ = false;
    bool refreshAgain_ = false;

    // What the last build gave.
    MediaInfoResult result_;
    ChannelPtr primary_;
    QString pageKey_, kindLabel_, poster_, metaText_, countsText_, watchedText_, plot_, director_;
    std::optional<double> rating_;
    QStringList genres_;
    bool resumable_ = false;
    double resumeFraction_ = 0;
    QString resumeText_, playLabel_;
    bool favorite_ = false;
    QString favoriteAddTooltip_, favoriteRemoveTooltip_;
    QString castHeading_;
    QStringList castNames_;
    QString episodesHeading_;
    std::unique_ptr<GalleryItemListModel> similar_;
    std::unique_ptr<DetailEpisodesModel> episodes_;
};
