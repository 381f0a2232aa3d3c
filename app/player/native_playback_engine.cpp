/*
 * Drives one platform video player for one stream and turns its values into the engine's status,
 * position, tracks and error. An open runs a fixed chain: make the player, initialize it under a
 * time limit, seek, start listening, play, wait for real progress, then report playing. Until that
 * last step onValue passes on positions and picture changes but leaves the status alone;
 * afterwards it decides the status. Coroutines that use members after a wait hold their own copy
 * of alive_ and test it first, while disposed_ marks an engine that still exists but is shut down.
 * Disposal takes the player out of controller_, so later calls find none and return.
 */
#include "app/player/native_playback_engine.h"

#include <QVideoSink>

#include <stdexcept>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/qt_multimedia_video_player.h"
#include "core/player/playback_exception.h"
#include "core/player/stream_format.h"
#include "core/util/async_result.h"
#include "core/util/console_log.h"
#include "core/util/start_detached.h"
#include "core/util/url_redaction.h"

using namespace std::chrono_literals;

namespace {

const QString nativeCancelledText = QStringLiteral("Reproducción cancelada.");

// The initialization ran out of time.
struct NativeInitTimeout : std::runtime_error {
    // A type of its own lets openUrl tell this time-out from a player's failure; it shows the
    // localized text in place of this one.
    NativeInitTimeout() : std::runtime_error("inicio agotado") {}
};

QString nativeBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Runs the platform player's initialization apart, so that a time-out or a disposal can end the
// wait while the player still works on it.
QCoro::Task<void> nativeRunInit(NativeVideoPlayer* player, std::shared_ptr<AsyncResult<bool>> outcome)
{
    // Every exception ends up in the outcome, because nobody awaits this coroutine. The shared
    // pointer keeps the outcome valid for a player that finishes after the wait has ended.
    try {
        QCoro::Task<void> initializing = player->initialize();
        co_await std::move(initializing);
        outcome->complete(true);
    } catch (...) {
        outcome->fail(std::current_exception());
    }
}

} // namespace

bool nativeReallyEnded(const NativePlayerValue& value)
{
    // A player that reports completion while isPlaying is still true has not ended yet.
    return value.isCompleted && !value.isPlaying;
}

NativePlaybackEngine::NativePlaybackEngine(NativeEngineSettings settings, QObject* parent)
    : PlaybackEngine(parent), clock_(settings.clock ? std::move(settings.clock) : PlayerClock::system()),
      makePlayer_(std::move(settings.makePlayer)), startTimeout_(settings.startTimeout),
      disposeTimeout_(settings.disposeTimeout)
{
    if (!makePlayer_) {
        // Used when the settings bring no factory, so makePlayer_ can be called without a test.
        makePlayer_ = [](QUrl url, bool hls, QMap<QString, QString> headers) -> std::unique_ptr<NativeVideoPlayer> {
            return std::make_unique<QtMultimediaVideoPlayer>(std::move(url), hls, std::move(headers));
        };
    }
    // selectSubtitle does nothing here, so the tracks say so from the start; loadAudioTracks works
    // on a copy of tracks_ and keeps this flag.
    tracks_.subtitlesSupported = false;
}

NativePlaybackEngine::~NativePlaybackEngine()
{
    *alive_ = false;
    // The flag must be false before this call: should the waiting initialization resume inside it,
    // it has to see that the engine's members are off limits.
    if (cancelInit_) cancelInit_();
}

void NativePlaybackEngine::setVideoFit(VideoFit fit)
{
    if (fit == fit_) return;
    fit_ = fit;
    emit fitChanged();
}

QCoro::Task<void> NativePlaybackEngine::open(StreamRequest request)
{
    // Copied out first: arguments are evaluated in no fixed order, so reading request.url in the
    // call that also moves the request could find it already emptied.
    QString url = request.url;
    QCoro::Task<void> opening = openUrl(std::move(url), std::move(request), false);
    co_await std::move(opening);
}

QCoro::Task<void> NativePlaybackEngine::openUrl(QString url, StreamRequest request, bool hls)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // Thrown before a player exists, so a malformed URL leaves controller_ as it was.
    if (!parsed.isValid()) throw PlaybackException(PlaybackException::firstLine(parsed.errorString()));
    // Either source is enough: the caller's hint or the format detected from the URL.
    const bool asHls = hls || detectStreamFormat(url) == StreamFormat::hls;
    controller_ = makePlayer_(parsed, asHls, request.headers);
    // The raw pointer is used from here on because dispose moves controller_ out, which would
    // leave it null after a wait.
    NativeVideoPlayer* player = controller_.get();
    const std::shared_ptr<bool> alive = alive_;
    try {
        QCoro::Task<void> initializing = initializeWithin(player, alive);
        co_await std::move(initializing);
        // Destruction is tested before disposal throughout, since throwIfDisposed reads a member.
        if (!*alive) throw PlaybackException(nativeCancelledText);
        throwIfDisposed();
        if (request.startAt > 0ms) {
            QCoro::Task<void> seeking = player->seekTo(request.startAt);
            co_await std::move(seeking);
            if (!*alive) throw PlaybackException(nativeCancelledText);
            throwIfDisposed();
        }
        // Connected only after the initialization and the seek, so values announced during those
        // steps do not reach onValue.
        valueWatch_ = connect(player, &NativeVideoPlayer::valueChanged, this, &NativePlaybackEngine::onValue);
        QCoro::Task<void> playing = player->play();
        co_await std::move(playing);
        // Only destruction is tested here; waitForStart begins with the test for disposal.
        if (!*alive) throw PlaybackException(nativeCancelledText);
        QCoro::Task<void> starting = waitForStart(player, alive);
        co_await std::move(starting);
        QCoro::Task<void> verifying = verifyMedia(player);
        co_await std::move(verifying);
        if (!*alive) throw PlaybackException(nativeCancelledText);
        throwIfDisposed();
        setStatus(EngineStatus::playing);
        // Detached, so the open completes without waiting for the track list.
        startDetached(loadAudioTracks(), QStringLiteral("No se pudieron leer las pistas de audio"));
    } catch (const PlaybackException&) {
        // Cancellations, start time-outs and player errors already carry their final text and
        // flag.
        throw;
    } catch (const NativeInitTimeout&) {
        throw PlaybackException(currentL10n().playerStartTimeout(), true);
    } catch (const std::exception& failure) {
        // A failure that surfaces after destruction or disposal counts as a cancellation, not as
        // an error of the stream.
        if (!*alive || disposed_) throw PlaybackException(nativeCancelledText);
        throw PlaybackException(PlaybackException::firstLine(QString::fromUtf8(failure.what())));
    }
}

QCoro::Task<void> NativePlaybackEngine::initializeWithin(NativeVideoPlayer* player, std::shared_ptr<bool> alive)
{
    // Three parties can settle this outcome: the player (true or its exception), the timer
    // (NativeInitTimeout) and cancelInit_ (false).
    auto outcome = AsyncResult<bool>::make();
    // false: cancelled by disposal.
    cancelInit_ = [outcome] { outcome->complete(false); };
    // Clock and timer are held by the coroutine itself, so they do not depend on the engine
    // outliving the wait.
    const std::shared_ptr<PlayerClock> clock = clock_;
    std::unique_ptr<PlayerTimer> limit =
        clock->once(startTimeout_, [outcome] { outcome->fail(std::make_exception_ptr(NativeInitTimeout())); });
    startDetached(nativeRunInit(player, outcome), QStringLiteral("No se pudo iniciar el reproductor"));
    auto waiting = outcome->wait();
    const std::optional<bool> done = co_await waiting;
    // Returns without touching cancelInit_, which went with the engine; openUrl makes the same
    // test next and throws.
    if (!*alive) co_return;
    cancelInit_ = nullptr;
    if (!done || !*done) throw PlaybackException(nativeCancelledText);
}

void NativePlaybackEngine::throwIfDisposed() const
{
    if (disposed_) throw PlaybackException(nativeCancelledText);
}

QCoro::Task<void> NativePlaybackEngine::waitForStart(NativeVideoPlayer* player, std::shared_ptr<bool> alive)
{
    const std::shared_ptr<PlayerClock> clock = clock_;
    // The start gets a full allowance of its own: with the default 20 s, initialization and start
    // together may take about 40 s.
    const PlayerClock::TimePoint deadline = clock->now() + startTimeout_;
    PlayerClock::TimePoint steadySince = clock->now();
    while (true) {
        if (!*alive || disposed_) throw PlaybackException(nativeCancelledText);
        const NativePlayerValue value = player->value();
        // While the status is opening, onValue ignores errors, so this is where one ends the open.
        if (value.errorDescription) throw PlaybackException(PlaybackException::firstLine(*value.errorDescription));
        // Progress is the quick proof of a start: 300 ms is not enough, 301 ms is.
        if (value.position > 300ms) co_return;
        const PlayerClock::TimePoint now = clock->now();
        // A pause, buffering or a missing picture restarts the 2 s count. If the last such poll
        // was at 5.0 s, the first one at 7.0 s or later succeeds.
        if (!value.isPlaying || value.isBuffering || value.size.width() <= 0) steadySince = now;
        // Played, not buffering, with a picture, for 2 s: a stream that keeps its position at 0.
        if (now - steadySince >= 2s) co_return;
        // Tested after both signs of success, so a start seen on a late poll still counts.
        if (now > deadline) throw PlaybackException(currentL10n().playerStartTimeout(), true);
        QCoro::Task<void> pausing = clock->sleep(100ms);
        co_await std::move(pausing);
    }
}

QCoro::Task<void> NativePlaybackEngine::verifyMedia(NativeVideoPlayer*)
{
    // Accepts whatever has started; openUrl awaits it as the last step before the status changes.
    co_return;
}

void NativePlaybackEngine::onValue()
{
    if (!controller_ || disposed_) return;
    const NativePlayerValue value = controller_->value();
    PlaybackState state;
    state.playing = value.isPlaying;
    state.position = value.position;
    state.duration = value.duration;
    playback_ = state;
    emit playbackChanged();
    // hadPicture_ holds what was last announced, so the signal comes only when a picture appears
    // or goes, not with each value.
    if (hasPicture() != hadPicture_) {
        hadPicture_ = hasPicture();
        emit pictureChanged();
    }
    // The opening decides the first status.
    if (status_ == EngineStatus::opening) return;

    const bool ended = nativeReallyEnded(value);
    if (ended || value.errorDescription) {
        // The player's error text may contain the stream's URL, so it is redacted before it
        // reaches the console.
        consoleLine(controller_->name() + QStringLiteral(": completed=") + nativeBool(value.isCompleted) +
                    QStringLiteral(" error=") + (value.errorDescription ? redactUrls(*value.errorDescription) : QString()) +
                    QStringLiteral(" pos=") + QString::number(value.position.count()) + QStringLiteral("ms dur=") +
                    QString::number(value.duration.count()) + QStringLiteral("ms"));
    }
    if (ended) {
        // Set before the status, so that a slot of statusChanged can already read it. An empty
        // QSize is -1 by -1, which qMax turns into 0x0.
        error_ = QStringLiteral("pos %1 ms, dur %2 ms, búfer - ms, video %3x%4, reproduciendo %5")
                     .arg(value.position.count())
                     .arg(value.duration.count())
                     .arg(qMax(0, value.size.width()))
                     .arg(qMax(0, value.size.height()))
                     .arg(nativeBool(value.isPlaying));
        setStatus(EngineStatus::ended);
    } else if (!value.errorDescription) {
        // Buffering wins over playing. A paused value matches neither and keeps the last status;
        // the pause shows in playback_.playing.
        if (value.isBuffering)
            setStatus(EngineStatus::buffering);
        else if (value.isPlaying)
            setStatus(EngineStatus::playing);
    } else {
        error_ = PlaybackException::firstLine(*value.errorDescription);
        setStatus(EngineStatus::failed);
    }
}

QCoro::Task<void> NativePlaybackEngine::loadAudioTracks()
{
    if (!controller_ || disposed_) co_return;
    if (!controller_->supportsAudioTrackSelection()) co_return;
    // Starting from a copy keeps the other fields, and comparing it with tracks_ avoids a signal
    // when nothing changed.
    MediaTracks tracks = tracks_;
    tracks.audio = controller_->audioTracks();
    tracks.selectedAudio = controller_->selectedAudioTrack();
    if (tracks == tracks_) co_return;
    tracks_ = tracks;
    emit tracksChanged();
}

void NativePlaybackEngine::setStatus(EngineStatus status)
{
    // onValue calls this for value after value; only a real change is signalled.
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
}

QCoro::Task<void> NativePlaybackEngine::play()
{
    // Before an open and after disposal there is no player, and the call quietly does nothing;
    // pause, seek and setVolume do the same.
    if (!controller_) co_return;
    QCoro::Task<void> playing = controller_->play();
    co_await std::move(playing);
}

QCoro::Task<void> NativePlaybackEngine::pause()
{
    if (!controller_) co_return;
    QCoro::Task<void> pausing = controller_->pause();
    co_await std::move(pausing);
}

QCoro::Task<void> NativePlaybackEngine::seek(std::chrono::milliseconds position)
{
    if (!controller_) co_return;
    QCoro::Task<void> seeking = controller_->seekTo(position);
    co_await std::move(seeking);
}

QCoro::Task<void> NativePlaybackEngine::setVolume(double volume)
{
    if (!controller_) co_return;
    // Out-of-range volumes are clamped to the player's scale: 1.4 becomes 1.0 and -0.2 becomes
    // 0.0.
    QCoro::Task<void> setting = controller_->setVolume(qBound(0.0, volume, 1.0));
    co_await std::move(setting);
}

QCoro::Task<void> NativePlaybackEngine::selectAudio(QString id)
{
    if (!controller_ || disposed_) co_return;
    const std::shared_ptr<bool> alive = alive_;
    QCoro::Task<void> selecting = controller_->selectAudioTrack(std::move(id));
    co_await std::move(selecting);
    if (!*alive) co_return;
    // The selection is read back from the player rather than assumed from the id; loadAudioTracks
    // also tests for a disposal that came during the wait.
    QCoro::Task<void> loading = loadAudioTracks();
    co_await std::move(loading);
}

QCoro::Task<void> NativePlaybackEngine::selectSubtitle(std::optional<QString>)
{
    co_return;
}

QCoro::Task<void> NativePlaybackEngine::applyBuffer(BufferPlan)
{
    co_return;
}

QUrl NativePlaybackEngine::view() const
{
    if (!controller_ || disposed_) return {};
    return QUrl(QStringLiteral("qrc:/Vexilo/NativeVideoView.qml"));
}

bool NativePlaybackEngine::hasPicture() const
{
    return controller_ && !disposed_ && controller_->value().size.width() > 0;
}

void NativePlaybackEngine::attachVideoSink(QObject* sink)
{
    // The cast yields null for a null object and for one that is not a QVideoSink, so both detach
    // the view.
    if (controller_ && !disposed_) controller_->setVideoSink(qobject_cast<QVideoSink*>(sink));
}

QCoro::Task<void> NativePlaybackEngine::dispose()
{
    if (disposed_) co_return;
    // Set before the first wait, so a second call returns at once, even while the first is still
    // waiting for the player.
    disposed_ = true;
    // Emptied before the call, so the function being run is not destroyed when the resumed
    // initialization clears the member.
    if (cancelInit_) std::exchange(cancelInit_, nullptr)();
    // Player and relay move into the coroutine, and no member is touched after the wait below, so
    // the engine may be destroyed meanwhile.
    std::unique_ptr<NativeVideoPlayer> player = std::move(controller_);
    std::unique_ptr<LiveHlsProxy> proxy = std::move(proxy_);
    disconnect(valueWatch_);
    if (player) {
        player->disconnect(this);
        auto outcome = AsyncResult<bool>::make();
        const std::shared_ptr<PlayerClock> clock = clock_;
        std::unique_ptr<PlayerTimer> limit = clock->once(disposeTimeout_, [outcome] { outcome->complete(false); });
        // Player and outcome are parameters, not captures: parameters live in the coroutine's own
        // frame, while captures would vanish with this lambda if dispose returned first.
        auto running = [](NativeVideoPlayer* target, std::shared_ptr<AsyncResult<bool>> done) -> QCoro::Task<void> {
            try {
                QCoro::Task<void> disposing = target->dispose();
                co_await std::move(disposing);
            } catch (...) {
            }
            // A disposal that threw counts as finished too, so the player is deleted; only the
            // time-out abandons it.
            done->complete(true);
        };
        NativeVideoPlayer* raw = player.get();
        startDetached(running(raw, outcome), QStringLiteral("No se pudo liberar el reproductor"));
        auto waiting = outcome->wait();
        const std::optional<bool> finished = co_await waiting;
        if (finished && *finished)
            player.reset();
        else
            Q_UNUSED(player.release()); // abandoned: its own disposal may still come back to it
    }
    if (proxy) {
        // Closed without waiting; the relay lives until it has.
        auto closing = [](std::unique_ptr<LiveHlsProxy> relay) -> QCoro::Task<void> {
            try {
                QCoro::Task<void> task = relay->close();
                co_await std::move(task);
            } catch (...) {
            }
        };
        // The relay is handed over as a parameter, so the detached coroutine owns it until the
        // close is done.
        startDetached(closing(std::move(proxy)), QStringLiteral("No se pudo cerrar el relé HLS"));
    }
}
