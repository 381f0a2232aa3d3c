/*
 * Turns the engine's position, duration and status reports into tracking pings and one final
 * result. start() arms the watchdog and openMedia() subscribes to the engine before opening it;
 * from then on the reports drive fire() and finish(). The set of fired events keeps an event from
 * being pinged twice, and the finished flag closes the page to later reports. dispose() sets that
 * flag without emitting done(), so a page disposed early ends silently.
 */
#include "app/ads/vast_ad_screen_state.h"

#include "app/player/platform_player.h"
#include "core/util/start_detached.h"

#include <algorithm>

namespace {

// Kept in the set of fired events, so the impression, like every event, is reported once.
const QString vastPageImpressionMark = QStringLiteral("impression");

} // namespace

VastAdScreenState::VastAdScreenState(VastAd ad, VastPing ping, VastAdPageSettings settings, QObject* parent)
    : QObject(parent), ad_(std::move(ad)), ping_(std::move(ping)), settings_(std::move(settings)),
      engine_(settings_.makeEngine ? settings_.makeEngine() : makePlatformEngine(EngineKind::mpv)), duration_(ad_.duration)
{
    engine_->setVideoFit(VideoFit::original);
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, [this] { finish(false); });
}

VastAdScreenState::~VastAdScreenState()
{
    watchdog_.stop();
    for (const QMetaObject::Connection& subscription : std::as_const(subscriptions_))
        disconnect(subscription);
}

void VastAdScreenState::start()
{
    if (finished_ || disposed_) return;
    // The limit runs from the opening, not from the first frame: a 30 s ad with the default grace
    // of 20 s is ended as failed after 50 s.
    watchdog_.start(ad_.duration + settings_.watchdogGrace);
    startDetached(openMedia(), QStringLiteral("Abrir el anuncio"));
}

QCoro::Task<void> VastAdScreenState::openMedia()
{
    StreamRequest request;
    request.url = ad_.mediaUrl;
    // The page may be destroyed while the opening is awaited, so the handler below checks it
    // first.
    QPointer<VastAdScreenState> self(this);
    // The engine's reports are ours from the start of the opening. Errors as the engine judges
    // them: lines that say nothing about the stream are left out.
    subscriptions_ << connect(engine_.get(), &PlaybackEngine::playbackChanged, this, [this] {
        const PlaybackState state = engine_->playback();
        if (state.duration > std::chrono::milliseconds(0)) reportDuration(state.duration);
        reportPosition(state.position);
    });
    subscriptions_ << connect(engine_.get(), &PlaybackEngine::statusChanged, this, [this] {
        const EngineStatus status = engine_->status();
        if (status == EngineStatus::failed) reportError();
        if (status == EngineStatus::ended) reportCompleted(true);
    });
    QCoro::Task<void> opening = engine_->open(std::move(request));
    try {
        co_await std::move(opening);
    } catch (...) {
        if (self) self->reportError();
    }
}

int VastAdScreenState::skipWaitSeconds() const
{
    if (!ad_.skipAt) return 0;
    const auto wait = std::max(*ad_.skipAt - position_, std::chrono::milliseconds(0));
    // With skipping at 5 s and the position at 2.3 s, the 2700 ms left truncate to 2 and give 3.
    // At 5 s this still gives 1, but canSkip() is already true.
    return int(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + 1;
}

int VastAdScreenState::secondsLeft() const
{
    const qint64 left = std::chrono::duration_cast<std::chrono::seconds>(duration_ - position_).count();
    return int(std::clamp<qint64>(left, 0, 9999));
}

void VastAdScreenState::reportPosition(std::chrono::milliseconds position)
{
    if (finished_) return;
    // The first position above zero counts as playing; a report at exactly zero sends nothing.
    if (position > std::chrono::milliseconds(0) && !fired_.contains(vastPageImpressionMark)) {
        fired_.insert(vastPageImpressionMark);
        pingAll(ad_.impressions);
        fire(QStringLiteral("start"));
    }
    // Without a known length there is no fraction to compute. The tests below are independent, so
    // a jump from 10% to 80% still fires all three events in order.
    if (duration_ >= std::chrono::milliseconds(1)) {
        const double fraction = double(position.count()) / double(duration_.count());
        if (fraction >= 0.25) fire(QStringLiteral("firstQuartile"));
        if (fraction >= 0.5) fire(QStringLiteral("midpoint"));
        if (fraction >= 0.75) fire(QStringLiteral("thirdQuartile"));
    }
    position_ = position;
    emit changed();
}

void VastAdScreenState::reportDuration(std::chrono::milliseconds duration)
{
    if (finished_ || duration <= std::chrono::milliseconds(0)) return;
    duration_ = duration;
    emit changed();
}

void VastAdScreenState::reportCompleted(bool completed)
{
    if (completed) finish(true, QStringLiteral("complete"));
}

void VastAdScreenState::reportError()
{
    finish(false);
}

void VastAdScreenState::skip()
{
    if (finished_ || !canSkip()) return;
    finish(true, QStringLiteral("skip"));
}

void VastAdScreenState::fire(const QString& event)
{
    if (fired_.contains(event)) return;
    fired_.insert(event);
    pingAll(ad_.urlsFor(event));
}

void VastAdScreenState::pingAll(const QStringList& urls)
{
    if (!ping_) return;
    for (const QString& url : urls)
        ping_(url);
}

void VastAdScreenState::finish(bool completed, const QString& event)
{
    if (finished_) return;
    // Set before the pings and signals, so a finish() reached from one of them returns at once.
    finished_ = true;
    watchdog_.stop();
    if (!event.isEmpty()) fire(event);
    if (!completed) {
        // Taken by value: the code is filled into a copy, and the ad's own list keeps its macro.
        for (QString url : std::as_const(ad_.errorUrls)) {
            url.replace(QLatin1String("[ERRORCODE]"), QLatin1String("405"));
            if (ping_) ping_(url);
        }
    }
    result_ = completed;
    emit changed();
    emit done(completed);
}

QCoro::Task<void> VastAdScreenState::dispose()
{
    if (disposed_) co_return;
    disposed_ = true;
    finished_ = true;
    watchdog_.stop();
    // Cut before the engine is released, so what it reports while closing no longer reaches this
    // page.
    for (const QMetaObject::Connection& subscription : std::as_const(subscriptions_))
        disconnect(subscription);
    subscriptions_.clear();
    QPointer<VastAdScreenState> self(this);
    auto disposing = engine_->dispose();
    co_await std::move(disposing);
    Q_UNUSED(self);
}
