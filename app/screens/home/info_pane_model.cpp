/*
 * Turns one channel, film or episode into the texts and image addresses of an info pane. Inputs
 * arrive through setters and signals, which lead to refresh(): it wipes the derived fields,
 * refills them through buildLive() or buildVod() and emits changed(). Fetching details is a
 * separate path: scheduleEnsure() defers to runEnsure(), which asks the media info controller,
 * whose changed signal leads back to refresh(). As refresh() itself never schedules a request, an
 * arriving answer cannot start a loop of requests.
 */
#include "app/screens/home/info_pane_model.h"

#include <QTimer>

#include "app/app/app_controller.h"
#include "app/l10n/date_formats.h"
#include "app/media_info/media_info_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/info_pane_texts.h"
#include "app/screens/home/home_controller.h"
#include "core/lists/channel_index.h"

InfoPaneModel::InfoPaneModel(QObject* parent) : QObject(parent) {}

InfoPaneModel::~InfoPaneModel() = default;

QVariant InfoPaneModel::entry() const
{
    return item_ ? QVariant::fromValue(ChannelRef(item_)) : QVariant();
}

void InfoPaneModel::setEntry(const QVariant& entry)
{
    // A value that holds no ChannelRef becomes a null item, which empties the pane.
    setItem(entry.canConvert<ChannelRef>() ? entry.value<ChannelRef>().entry() : nullptr);
}

void InfoPaneModel::setItem(ChannelPtr item)
{
    // Compares pointers, not contents: an equal channel in a new object still refreshes the pane.
    // Whether details are requested again is decided later, in runEnsure(), by address and series.
    if (item == item_) return;
    item_ = std::move(item);
    refresh();
    scheduleEnsure();
}

void InfoPaneModel::setSeries(SeriesPtr series)
{
    if (series == series_) return;
    series_ = std::move(series);
    refresh();
    scheduleEnsure();
}

SeriesPtr InfoPaneModel::series() const
{
    // A series set explicitly wins. Otherwise only an episode with a home attached is looked up in
    // the home's index, so the answer can change from null to a show when a rebuild brings the
    // index.
    if (series_ || !item_ || item_->kind() != ContentKind::series || !home_) return series_;
    const std::shared_ptr<ChannelIndex>& index = home_->index();
    return index ? index->showOfEpisode(*item_) : nullptr;
}

void InfoPaneModel::setSeriesMode(bool on)
{
    if (on == seriesMode_) return;
    seriesMode_ = on;
    // The mode only chooses between show title and episode name in buildVod(), so no new details
    // are requested.
    refresh();
}

void InfoPaneModel::setMounted(bool on)
{
    if (on == mounted_) return;
    mounted_ = on;
    // No derived text depends on being mounted, so a plain signal is enough. Mounting also makes
    // up for requests that scheduleEnsure() dropped while the pane was unmounted.
    emit changed();
    scheduleEnsure();
}

void InfoPaneModel::setLanguage(const QString& language)
{
    if (language == language_) return;
    language_ = language;
    // The texts come from l10n(), not from this value; a changed language only causes them to be
    // read again.
    refresh();
}

void InfoPaneModel::setController(AppController* controller)
{
    if (controller == controller_) return;
    // The old controller's connections must go first, or its signals would go on refreshing a pane
    // that now reads another controller.
    for (const QMetaObject::Connection& connection : std::as_const(controllerConnections_))
        disconnect(connection);
    controllerConnections_.clear();
    controller_ = controller;
    // What the pane reads of the guide, and the time for its current programme.
    if (controller)
        for (const auto signal : {&AppController::guideChanged, &AppController::epgPhaseChanged,
                                  &AppController::guideDerivedChanged, &AppController::nowChanged})
            controllerConnections_ << connect(controller, signal, this, &InfoPaneModel::refresh);
    refresh();
}

QObject* InfoPaneModel::controllerObject() const
{
    return controller_.data();
}

void InfoPaneModel::setControllerObject(QObject* controller)
{
    setController(qobject_cast<AppController*>(controller));
}

QObject* InfoPaneModel::guideFeedObject() const
{
    return guideFeed_.data();
}

void InfoPaneModel::setGuideFeedObject(QObject* feed)
{
    // An object of another type casts to null and so detaches the current feed, after which
    // guideNow() falls back to the controller.
    auto* guideFeed = qobject_cast<InfoPaneGuideFeed*>(feed);
    if (guideFeed == guideFeed_) return;
    disconnect(guideFeedConnection_);
    guideFeed_ = guideFeed;
    if (guideFeed)
        guideFeedConnection_ = connect(guideFeed, &InfoPaneGuideFeed::changed, this, &InfoPaneModel::refresh);
    refresh();
}

void InfoPaneModel::setMediaInfo(MediaInfoController* mediaInfo)
{
    if (mediaInfo == mediaInfo_) return;
    disconnect(mediaInfoConnection_);
    mediaInfo_ = mediaInfo;
    if (mediaInfo)
        mediaInfoConnection_ =
            connect(mediaInfo, &MediaInfoController::changed, this, &InfoPaneModel::refresh);
    // Forgets the last request, so that the new controller is asked even when entry and series
    // stay the same; otherwise runEnsure() would take them as already done.
    ensuredOnce_ = false;
    refresh();
    scheduleEnsure();
}

QObject* InfoPaneModel::mediaInfoObject() const
{
    return mediaInfo_.data();
}

void InfoPaneModel::setMediaInfoObject(QObject* mediaInfo)
{
    setMediaInfo(qobject_cast<MediaInfoController*>(mediaInfo));
}

QObject* InfoPaneModel::homeObject() const
{
    return home_.data();
}

void InfoPaneModel::setHomeObject(QObject* home)
{
    auto* state = qobject_cast<HomeController*>(home);
    if (state == home_) return;
    disconnect(homeConnection_);
    home_ = state;
    // The index, and with it the series of an episode, arrives with a rebuild.
    if (state)
        homeConnection_ = connect(state, &HomeController::changed, this, [this] {
            refresh();
            scheduleEnsure();
        });
    refresh();
    scheduleEnsure();
}

void InfoPaneModel::setGuideSource(std::function<InfoPaneGuide()> source)
{
    guideSource_ = std::move(source);
    // Function objects cannot be compared, so each call refreshes, even with an equivalent source.
    refresh();
}

void InfoPaneModel::setLocalizations(std::function<const AppLocalizations&()> l10n)
{
    l10n_ = std::move(l10n);
    refresh();
}

void InfoPaneModel::setAfterFrame(std::function<void(std::function<void()>)> afterFrame)
{
    afterFrame_ = std::move(afterFrame);
}

QString InfoPaneModel::kindName() const
{
    switch (kind_) {
    case Kind::live:
        return QStringLiteral("live");
    case Kind::vod:
        return QStringLiteral("vod");
    case Kind::none:
        break;
    }
    return QStringLiteral("none");
}

const AppLocalizations& InfoPaneModel::l10n() const
{
    return l10n_ ? l10n_() : currentL10n();
}

InfoPaneGuide InfoPaneModel::guideNow() const
{
    // Order of precedence: an injected source, then the feed, then the app controller. With none
    // of them the default state is returned, and buildLive() works without a guide.
    if (guideSource_) return guideSource_();
    if (guideFeed_) return guideFeed_->state();
    InfoPaneGuide state;
    if (!controller_) return state;
    state.guide = controller_->guide();
    state.phase = controller_->epgPhase();
    state.fromNames = controller_->guideDerived();
    state.now = controller_->now();
    return state;
}

void InfoPaneModel::clearTexts()
{
    // The builders set only the fields that apply to their kind, so a derived field missing here
    // would keep its value from the previous entry, such as a programme title left behind after
    // switching from a channel to a film.
    kind_ = Kind::none;
    name_.clear();
    group_.clear();
    logo_.clear();
    hasCurrent_ = false;
    phaseLine_.clear();
    currentTitle_.clear();
    currentTime_.clear();
    currentImage_.clear();
    currentImageIsLogo_ = false;
    estimated_ = false;
    currentDescription_.clear();
    hasNext_ = false;
    nextHeading_.clear();
    nextTitle_.clear();
    episode_ = false;
    kindLabel_.clear();
    title_.clear();
    hasMeta_ = false;
    rating_.clear();
    metaTexts_.clear();
    genres_.clear();
    plot_.clear();
    director_.clear();
    cast_.clear();
    loadingDetails_ = false;
    poster_.clear();
}

void InfoPaneModel::refresh()
{
    clearTexts();
    if (item_) {
        name_ = item_->name();
        group_ = item_->group().value_or(QString());
        if (item_->kind() == ContentKind::live)
            buildLive(*item_);
        else
            buildVod(*item_);
    }
    emit changed();
}

void InfoPaneModel::buildLive(const Channel& item)
{
    kind_ = Kind::live;
    const AppLocalizations& texts = l10n();
    const InfoPaneGuide state = guideNow();
    std::optional<QString> id;
    // The id is set only when there is a guide, so the later tests of id also cover the uses of
    // state.guide.
    if (state.guide) id = state.guide->resolveChannelId(item);
    std::optional<QString> guideIcon;
    if (id)
        if (const EpgChannel* channel = state.guide->channel(*id)) guideIcon = channel->icon;
    const std::optional<QString> logo = infoFirstUrl(item.logo(), guideIcon);
    logo_ = logo.value_or(QString());

    std::optional<Programme> current;
    std::optional<Programme> next;
    if (id) {
        const EpgTime now =
            EpgTime::fromDateTime(state.now.isValid() ? state.now : QDateTime::currentDateTimeUtc());
        current = state.guide->currentAt(*id, now);
        next = state.guide->nextAfter(*id, now);
    }
    if (!current) {
        phaseLine_ = infoGuidePhaseLine(texts, state.phase, state.fromNames);
    } else {
        hasCurrent_ = true;
        currentTitle_ = current->title;
        currentTime_ = infoProgrammeTimeLine(texts, *current);
        // Asked once without and once with the channel logo to learn where the image came from.
        // With no programme icon and a logo L, own is empty and image is L, so currentImageIsLogo_
        // becomes true.
        const std::optional<QString> own = infoFirstUrl(current->icon, std::nullopt);
        const std::optional<QString> image = infoFirstUrl(current->icon, logo);
        currentImage_ = image.value_or(QString());
        currentImageIsLogo_ = image && !own;
        estimated_ = current->fromChannelName;
        currentDescription_ = current->description.value_or(QString()).trimmed();
    }
    // Independent of the current programme: in a gap between programmes the pane has both the
    // phase line and the next title.
    if (next) {
        hasNext_ = true;
        nextHeading_ = texts.homeNextHeading(formatClock(next->start.toDateTime()));
        nextTitle_ = next->title;
    }
}

void InfoPaneModel::buildVod(const Channel& item)
{
    kind_ = Kind::vod;
    const AppLocalizations& texts = l10n();
    const SeriesPtr show = series();
    episode_ = item.kind() == ContentKind::series;
    kindLabel_ = episode_ ? texts.homeKindSeries() : texts.homeKindMovie();
    title_ = seriesMode_ && show ? show->title : item.name();

    MediaInfoResult result;
    // Only reads what the controller has now; the request itself is made in runEnsure(). Until the
    // status is ready, the detail fields stay cleared and the poster can only come from the
    // entry's own logo.
    if (mediaInfo_) result = mediaInfo_->lookup(item_, show);
    loadingDetails_ = result.status == MediaInfoStatus::loading;
    std::optional<QString> image;
    if (result.status == MediaInfoStatus::ready && result.info) {
        const MediaInfo& info = *result.info;
        if (const std::optional<InfoMetaLine> meta = infoMetaLine(texts, info)) {
            hasMeta_ = true;
            rating_ = meta->rating.value_or(QString());
            metaTexts_ = meta->texts;
        }
        for (const QString& genre : info.genres)
            if (!genre.trimmed().isEmpty()) genres_ << genre.trimmed();
        plot_ = info.plot.trimmed();
        director_ = info.director.trimmed();
        cast_ = info.cast.value_or(QString()).trimmed();
        image = info.image;
    }
    poster_ = infoFirstUrl(image, item.logo()).value_or(QString());
}

void InfoPaneModel::scheduleEnsure()
{
    // Several changes before the deferred work runs share one request: setting item and then
    // series queues once, and runEnsure() reads both final values.
    if (ensureQueued_ || !mounted_) return;
    ensureQueued_ = true;
    // The work may be held by afterFrame_ beyond the life of this object, so it checks a guarded
    // pointer before touching any member.
    QPointer<InfoPaneModel> self(this);
    auto work = [self] {
        if (!self) return;
        // Cleared before the request, so a change that happens during runEnsure() can queue
        // another run.
        self->ensureQueued_ = false;
        self->runEnsure();
    };
    if (afterFrame_)
        afterFrame_(std::move(work));
    else
        QTimer::singleShot(0, this, std::move(work));
}

void InfoPaneModel::runEnsure()
{
    // Checked again here because the pane may have been unmounted or given another entry since the
    // work was queued.
    if (!mounted_ || !mediaInfo_ || !item_ || item_->kind() == ContentKind::live) return;
    const SeriesPtr show = series();
    const QString url = item_->url();
    // Home rebuilds call this repeatedly; the same address with the same series is not requested
    // twice. If a rebuild turns the series from null into a show, the comparison fails and the
    // details are requested again, now with the show.
    if (ensuredOnce_ && url == ensuredUrl_ && show == ensuredSeries_) return;
    ensuredOnce_ = true;
    ensuredUrl_ = url;
    ensuredSeries_ = show;
    mediaInfo_->ensure(item_, show);
}
