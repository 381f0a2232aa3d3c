#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "app/loading/playlist_phase.h"
#include "app/player/channel_ref.h"
#include "core/epg/epg_guide.h"
#include "core/models/channel.h"
#include "core/models/series.h"

class AppController;
class AppLocalizations;
class HomeController;
class MediaInfoController;

// What the channel pane reads of the guide: the shown guide, its phase, whether it was read only
// from schedules written in channel names, and the moment that counts as now.
struct InfoPaneGuide {
    EpgGuidePtr guide;
    EpgPhase phase = EpgPhase::idle;
    bool fromNames = false;
    QDateTime now;
};

// A guide handed to the pane directly, where no application controller is at hand (the
// developer page).
class InfoPaneGuideFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the developer page")
public:
    using QObject::QObject;
    const InfoPaneGuide& state() const { return state_; }
    void setState(InfoPaneGuide state)
    {
        state_ = std::move(state);
        emit changed();
    }

signals:
    void changed();

private:
    InfoPaneGuide state_;
};

// The texts of the preview's info pane for one entry: for a live channel its logo, name, group,
// the programme on now and the next one from the guide (or the guide's phase line); for a movie
// or an episode the kind, title, meta row, genres, plot, credits and poster from the media-info
// controller. Details are asked for once per entry and series, after the frame in which the
// entry arrived, and only while the pane is shown. Everything runs on the UI thread.
class InfoPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // --- inputs ---
    // The entry (a channelRef), or null.
    Q_PROPERTY(QVariant entry READ entry WRITE setEntry NOTIFY changed)
    Q_PROPERTY(QObject* controller READ controllerObject WRITE setControllerObject NOTIFY changed)
    // Stands in for the controller's guide where there is none.
    Q_PROPERTY(QObject* guideFeed READ guideFeedObject WRITE setGuideFeedObject NOTIFY changed)
    Q_PROPERTY(QObject* mediaInfo READ mediaInfoObject WRITE setMediaInfoObject NOTIFY changed)
    // The home screen's state, when it is there: it names the series of an episode.
    Q_PROPERTY(QObject* home READ homeObject WRITE setHomeObject NOTIFY changed)
    Q_PROPERTY(bool seriesMode READ seriesMode WRITE setSeriesMode NOTIFY changed)
    // True once the pane has been shown; details are asked for only while it is.
    Q_PROPERTY(bool mounted READ mounted WRITE setMounted NOTIFY changed)
    // The interface language's name: a change rebuilds the texts.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    // --- what the pane shows ---
    Q_PROPERTY(QString kind READ kindName NOTIFY changed) // "none", "live" or "vod"
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString group READ group NOTIFY changed)
    Q_PROPERTY(QString logo READ logo NOTIFY changed)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString phaseLine READ phaseLine NOTIFY changed)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY changed)
    Q_PROPERTY(QString currentTime READ currentTime NOTIFY changed)
    Q_PROPERTY(QString currentImage READ currentImage NOTIFY changed)
    Q_PROPERTY(bool currentImageIsLogo READ currentImageIsLogo NOTIFY changed)
    Q_PROPERTY(bool estimated READ estimated NOTIFY changed)
    Q_PROPERTY(QString currentDescription READ currentDescription NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(QString nextHeading READ nextHeading NOTIFY changed)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY changed)
    Q_PROPERTY(bool episode READ episode NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasMeta READ hasMeta NOTIFY changed)
    Q_PROPERTY(QString rating READ rating NOTIFY changed)
    Q_PROPERTY(QString metaTexts READ metaTexts NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(QString cast READ cast NOTIFY changed)
    Q_PROPERTY(bool loadingDetails READ loadingDetails NOTIFY changed)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)

public:
    enum class Kind { none, live, vod };

    explicit InfoPaneModel(QObject* parent = nullptr);
    ~InfoPaneModel() override;

    // --- inputs ---
    QVariant entry() const;
    void setEntry(const QVariant& entry);
    void setItem(ChannelPtr item);
    const ChannelPtr& item() const { return item_; }
    // The series of an episode; without one, the home's index names it.
    void setSeries(SeriesPtr series);
    SeriesPtr series() const;
    void setSeriesMode(bool on);
    bool seriesMode() const { return seriesMode_; }
    void setMounted(bool on);
    bool mounted() const { return mounted_; }
    void setLanguage(const QString& language);
    const QString& language() const { return language_; }

    void setController(AppController* controller);
    QObject* controllerObject() const;
    void setControllerObject(QObject* controller);
    QObject* guideFeedObject() const;
    void setGuideFeedObject(QObject* feed);
    void setMediaInfo(MediaInfoController* mediaInfo);
    QObject* mediaInfoObject() const;
    void setMediaInfoObject(QObject* mediaInfo);
    QObject* homeObject() const;
    void setHomeObject(QObject* home);
    // Where the guide comes from when there is no application controller (tests, developer page).
    void setGuideSource(std::function<InfoPaneGuide()> source);
    void setLocalizations(std::function<const AppLocalizations&()> l10n);
    // Runs work after the current frame; by default on the next event-loop turn.
    void setAfterFrame(std::function<void(std::function<void()>)> afterFrame);

    // --- derived ---
    Kind kind() const { return kind_; }
    QString kindName() const;
    const QString& name() const { return name_; }
    const QString& group() const { return group_; }
    const QString& logo() const { return logo_; }
    bool hasCurrent() const { return hasCurrent_; }
    const QString& phaseLine() const { return phaseLine_; }
    const QString& currentTitle() const { return currentTitle_; }
    const QString& currentTime() const { return currentTime_; }
    const QString& currentImage() const { return currentImage_; }
    bool currentImageIsLogo() const { return currentImageIsLogo_; }
    bool estimated() const { return estimated_; }
    const QString& currentDescription() const { return currentDescription_; }
    bool hasNext() const { return hasNext_; }
    const QString& nextHeading() const { return nextHeading_; }
    const QString& nextTitle() const { return nextTitle_; }
    bool episode() const { return episode_; }
    const QString& kindLabel() const { return kindLabel_; }
    const QString& title() const { return title_; }
    bool hasMeta() const { return hasMeta_; }
    const QString& rating() const { return rating_; }
    const QString& metaTexts() const { return metaTexts_; }
    const QStringList& genres() const { return genres_; }
    const QString& plot() const { return plot_; }
    const QString& director() const { return director_; }
    const QString& cast() const { return cast_; }
    bool loadingDetails() const { return loadingDetails_; }
    const QString& poster() const { return poster_; }

    // Rebuilds the texts from the inputs now.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    const AppLocalizations& l10n() const;
    InfoPaneGuide guideNow() const;
    void buildLive(const Channel& item);
    void buildVod(const Channel& item);
    void clearTexts();
    void scheduleEnsure();
    void runEnsure();

    ChannelPtr item_;
    SeriesPtr series_;
    bool seriesMode_ = false;
    bool mounted_ = false;
    QString language_;
    QPointer<AppController> controller_;
    QPointer<InfoPaneGuideFeed> guideFeed_;
    QMetaObject::Connection guideFeedConnection_;
    QPointer<MediaInfoController> mediaInfo_;
    QPointer<HomeController> home_;
    QList<QMetaObject::Connection> controllerConnections_;
    QMetaObject::Connection mediaInfoConnection_;
    QMetaObject::Connection homeConnection_;
    std::function<InfoPaneGuide()> guideSource_;
    std::function<const AppLocalizations&()> l10n_;
    std::function<void(std::function<void()>)> afterFrame_;
    bool ensureQueued_ = false;
    // The entry and series details were last asked for.
    QString ensuredUrl_;
    SeriesPtr ensuredSeries_;
    bool ensuredOnce_ = false;

    Kind kind_ = Kind::none;
    QString name_, group_, logo_;
    bool hasCurrent_ = false;
    QString phaseLine_, currentTitle_, currentTime_, currentImage_;
    bool currentImageIsLogo_ = false;
    bool estimated_ = false;
    QString currentDescription_;
    bool hasNext_ = false;
    QString nextHeading_, nextTitle_;
    bool episode_ = false;
    QString kindLabel_, title_;
    bool hasMeta_ = false;
    QString rating_, metaTexts_;
    QStringList genres_;
    QString plot_, director_, cast_;
    bool loadingDetails_ = false;
    QString poster_;
};
