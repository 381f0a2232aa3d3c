/*
 * Plays one channel or movie at a time: it tries engines in order, watches the one that opens, and
 * turns its signals into a phase, a playback state and tracks. play() clears the history and
 * enters run(), which replaces the engine and either attaches the one that opened or passes the
 * failure to settleFailure(). Each run takes a new token and compares it after its waits, so it
 * leaves quietly once another run, stop() or dispose() has taken over. Engine reports then drive
 * the resume position, the seek supervision and the stopwatches, and notify() publishes the
 * result.
 */
#include "player_controller.h"

#include "core/models/text_rules.h"

#include <QUrl>
#include <QVariantMap>

#include "app/loading/cancellation_signal.h"
#include "app/player/playback_failure_classifier.h"
#include "app/player/player_preferences.h"
#include "core/models/content_kind.h"
#include "core/player/playback_exception.h"
#include "core/player/reachability_probes.h"
#include "core/player/stream_format.h"
#include "core/util/async_result.h"
#include "core/util/dispose_later.h"
#include "core/util/start_detached.h"
#include "core/util/url_redaction.h"

using namespace std::chrono_literals;

namespace {

// A start position at or below this opens from the beginning: too close to be worth a seek.
constexpr std::chrono::milliseconds resumeThreshold = 3s;
constexpr std::chrono::milliseconds networkProbeAfter = 2s;
constexpr std::chrono::milliseconds retryResetAfter = 20s;
constexpr std::chrono::milliseconds adTickInterval = 10s;
constexpr std::chrono::milliseconds seekSettleAfter = 800ms;
constexpr std::chrono::milliseconds seekGiveUpAfter = 20s;

const QString cutByProbeText = QStringLiteral(" cortado: el sondeo dice que no hay red");

QVariantList qmlTrackList(const QList<MediaTrack>& tracks)
{
    QVariantList list;
    for (const MediaTrack& track : tracks) {
        QVariantMap item;
        item.insert(QStringLiteral("id"), track.id);
        item.insert(QStringLiteral("label"), track.label);
        item.insert(QStringLiteral("language"), track.language.value_or(QString()));
        list.append(item);
    }
    return list;
}

// Raises the network-down signal when the probe says the network is down.
QCoro::Task<void> raiseWhenNetworkDown(ReachabilityProbe probe, QString url,
                                       std::shared_ptr<CancellationSignal> down)
{
    // A probe that throws or gives no verdict leaves the signal alone: only a definite network
    // verdict may cut an opening short.
    try {
        auto probing = probe(url);
        const std::optional<PlaybackFailure> verdict = co_await std::move(probing);
        if (verdict == PlaybackFailure::network) down->fire();
    } catch (...) {
    }
}

} // namespace

// How one engine's opening ended. playbackException decides whether settleFailure() may show the
// message; other failure texts go to the trace and the user gets the generic one.
struct PlayerController::OpenOutcome {
    enum class Kind { opened, failed, networkDown };
    Kind kind = Kind::failed;
    QString message; // the PlaybackException's message, or the failure's text form
    bool playbackException = false;
    bool startTimeout = false;
};

namespace {

QCoro::Task<void> openInto(PlaybackEngine* engine, StreamRequest request,
                           std::shared_ptr<AsyncResult<PlayerController::OpenOutcome>> outcome);

} // namespace

QString PlayerController::genericFailureText()
{
    return QStringLiteral("No se pudo reproducir el canal.");
}

// Whatever the options leave out is filled in here: the system clock, the three probes and a
// preferences object of its own. Preferences passed in stay with the caller and must live as long
// as the controller uses them.
PlayerController::PlayerController(EngineFactory engineFactory, PlayerControllerOptions options,
                                   QObject* parent)
    : QObject(parent), engineFactory_(std::move(engineFactory)), adGate_(std::move(options.adGate)),
      onAwakeChanged_(std::move(options.onAwakeChanged)), lite_(options.lite),
      clock_(options.clock ? std::move(options.clock) : PlayerClock::system()),
      probes_(std::move(options.probes)), limits_(options.limits)
{
    if (!probes_.networkOnly)
        probes_.networkOnly = [](QString url) { return probeNetworkOnly(std::move(url)); };
    if (!probes_.channel)
        probes_.channel = [](QString url) { return probeChannelReachability(std::move(url)); };
    if (!probes_.answer)
        probes_.answer = [](QString url) {
            // The engine has already waited for the server: this only has to see what it does.
            ChannelProbeOptions options;
            options.connectLimit = options.openLimit = options.headLimit = std::chrono::seconds(3);
            return probeServerAnswer(std::move(url), options);
        };
    if (options.preferences) {
        preferences_ = options.preferences;
    } else {
        ownPreferences_ = std::make_unique<PlayerPreferences>();
        preferences_ = ownPreferences_.get();
    }
    fit_ = preferences_->fit();
}

PlayerController::~PlayerController()
{
    dispose();
}

// ---- Lifecycle ------------------------------------------------------------------------------

QCoro::Task<void> PlayerController::play(ChannelPtr entry, std::chrono::milliseconds startAt)
{
    if (disposed_ || !entry) co_return;
    // These histories are cleared here and not in run(), so retry counts and interruptions survive
    // a run made to reconnect.
    autoNextCancelledFor_.reset();
    upNextHiddenFor_.reset();
    userPaused_ = false;
    retries_ = 0;
    failureDetail_.reset();
    // A start beyond 3 s counts as a movie that has already played, so settleFailure() treats a
    // failed opening as an interruption. Started at 2 s, it counts only once a report reaches 2 s
    // or more.
    vodPlayed_ = startAt > resumeThreshold;
    livePlayed_ = false;
    trace_.clear();
    forgetLoop();
    interruptions_.clear();
    reconnects_.clear();
    longStalls_.clear();
    stallCounted_ = false;
    watchClock_.reset();
    auto running = run(std::move(entry), false, startAt);
    co_await std::move(running);
}

QCoro::Task<void> PlayerController::stop()
{
    if (disposed_) co_return;
    // Raised before anything else, so a run suspended in a wait finds its token out of date and
    // does not bring the stream back.
    ++runToken_;
    stopTimers();
    retries_ = 0;
    forgetLoop();
    interruptions_.clear();
    reconnects_.clear();
    liveSamples_.clear();
    bufferSamples_.clear();
    longStalls_.clear();
    stallCounted_ = false;

    // The engine is taken out and disconnected before the state is cleared; a late signal could
    // otherwise write into the idle state.
    std::unique_ptr<PlaybackEngine> old = std::move(engine_);
    if (old) detach(old.get());
    current_.reset();
    engineKind_.reset();
    errorMessage_.reset();
    failure_ = PlaybackFailure::none;
    serverAnswer_.reset();
    phase_ = PlayerPhase::idle;
    resumeAt_ = 0ms;
    doubtfulAt_.reset();
    watchClock_.reset();
    setPlayback(PlaybackState::empty());
    setTracks(MediaTracks::empty());
    ended_ = false;
    notify();

    // Teardown comes after notify(), so the view shows the idle state without waiting for the
    // engine.
    auto disposing = disposeLater(std::move(old));
    co_await std::move(disposing);
}

QCoro::Task<void> PlayerController::retry()
{
    if (disposed_ || !current_) co_return;
    // A movie goes back to its last good position, such as 12 minutes in. A live channel has no
    // position to return to, and a finished movie starts over.
    const std::chrono::milliseconds from = (isLiveEntry(*current_) || ended_) ? 0ms : resumeAt_;
    auto playing = play(current_, from);
    co_await std::move(playing);
}

QCoro::Task<void> PlayerController::replay()
{
    if (disposed_ || !current_) co_return;
    auto playing = play(current_, 0ms);
    co_await std::move(playing);
}

void PlayerController::dispose()
{
    if (disposed_) return;
    ++runToken_;
    disposed_ = true;
    // Once disposed_ is set, syncAwake() does nothing, so a display-awake request still held has
    // to be released here by hand.
    if (awake_) {
        awake_ = false;
        if (onAwakeChanged_) onAwakeChanged_(false);
    }
    stopTimers();
    std::unique_ptr<PlaybackEngine> old = std::move(engine_);
    if (old) {
        detach(old.get());
        auto disposing = disposeLater(std::move(old)); // runs on by itself
    }
    disconnect(this, nullptr, nullptr, nullptr);
}

void PlayerController::requestStop()
{
    // The coroutine starts at once and runs on after the task object is dropped; nobody waits for
    // its end.
    auto task = stop();
}

void PlayerController::requestRetry()
{
    auto task = retry();
}

void PlayerController::requestReplay()
{
    auto task = replay();
}

// ---- The opening sequence -------------------------------------------------------------------

namespace {

// Runs one opening apart from run(), so that run() waits on the shared outcome and not on the
// engine. Every exception becomes a value, because no caller awaits this task and an escaped
// failure would leave run() waiting.
QCoro::Task<void> openInto(PlaybackEngine* engine, StreamRequest request,
                           std::shared_ptr<AsyncResult<PlayerController::OpenOutcome>> outcome)
{
    using Kind = PlayerController::OpenOutcome::Kind;
    try {
        auto opening = engine->open(std::move(request));
        // The engine may be gone once this resumes: touch nothing of it.
        co_await std::move(opening);
        outcome->complete({Kind::opened, {}, false, false});
    } catch (const PlaybackException& failure) {
        outcome->complete({Kind::failed, failure.message(), true, failure.isStartTimeout()});
    } catch (const std::exception& failure) {
        outcome->complete({Kind::failed, QString::fromUtf8(failure.what()), false, false});
    } catch (...) {
        outcome->complete({Kind::failed, QStringLiteral("unknown failure"), false, false});
    }
}

} // namespace

QCoro::Task<void> PlayerController::run(ChannelPtr entry, bool reconnect, std::chrono::milliseconds startAt)
{
    // The controller may be destroyed during any wait below. stale() therefore tests the pointer
    // first and reads members only if the object still exists.
    QPointer<PlayerController> self(this);
    const int token = ++runToken_;
    const auto stale = [&] { return !self || !isCurrentRun(token); };

    stopTimers();
    liveSamples_.clear();
    bufferSamples_.clear();

    std::unique_ptr<PlaybackEngine> old = std::move(engine_);
    if (old) detach(old.get());
    current_ = entry;
    liveBaseline_.reset();
    // Set before the opening begins, so a retry after a failed opening still knows where to start.
    resumeAt_ = startAt;
    doubtfulAt_.reset();
    if (reconnect) {
        phase_ = PlayerPhase::reconnecting;
    } else {
        phase_ = PlayerPhase::opening;
        note_.reset();
    }
    loop_ = false;
    errorMessage_.reset();
    engineKind_.reset();
    failure_ = PlaybackFailure::none;
    serverAnswer_.reset();
    // Stopped but not reset: watched time adds up across reconnections, and only play() and stop()
    // set it back to zero.
    watchClock_.stop(now());
    setPlayback(PlaybackState::empty());
    setTracks(MediaTracks::empty());
    audioApplied_ = false;
    subtitlesApplied_ = false;
    ended_ = false;
    notify();

    {
        // The old engine falls silent and leaves the network at once; its teardown (the render
        // context back from the view, libmpv's threads joined) runs on by itself rather than
        // hold back the next stream's request.
        auto disposing = disposeLater(std::move(old));
    }

    // Only a fresh start goes through the gate; a reconnection must not be held up by it. The
    // local pointer keeps the gate alive during the wait, and a gate that throws lets playback go
    // ahead.
    if (!reconnect && adGate_) {
        std::shared_ptr<AdGate> gate = adGate_;
        try {
            auto gating = gate->beforeStart();
            co_await std::move(gating);
        } catch (...) {
        }
        if (stale()) co_return;
    }

    if (reconnect) {
        // The sleep needs its clock until it completes, so a local copy keeps it alive even if the
        // controller goes away.
        std::shared_ptr<PlayerClock> clock = clock_;
        auto waiting = clock->sleep(reconnectDelay());
        co_await std::move(waiting);
        if (stale()) co_return;
    }

    const bool live = isLiveEntry(*entry);
    tuner_ = &tunerFor(*entry);
    // A movie asked to start at 90 s keeps that value, one asked to start at 2 s gets zero, and a
    // live stream gets zero whatever was asked.
    const std::chrono::milliseconds requestStart = (startAt > resumeThreshold && !live) ? startAt : 0ms;
    StreamRequest request;
    request.url = entry->url();
    request.liveEdge = liveEdgeNext_ && live;
    request.startAt = requestStart;
    request.plan = tuner_->plan();
    request.headers = entry->headers();
    const QList<EngineKind> kinds =
        engineOrder(engineCandidates(), lostEngines_.value(lostKey(*entry)),
                    live && preferences_->mpvFirstHosts().contains(hostOf(entry->url())));

    // A live opening that hangs may be the user's network: from 2 s on, an outside probe may
    // cut it short.
    auto networkDown = std::make_shared<CancellationSignal>();
    if (live) {
        // The callback holds copies and never touches the controller, because a probe already
        // under way can finish after this run is over.
        networkProbeTimer_ =
            clock_->once(networkProbeAfter, [probe = probes_.networkOnly, url = entry->url(), networkDown] {
                auto probing = raiseWhenNetworkDown(probe, url, networkDown);
            });
    }

    std::optional<OpenOutcome> lastFailure;
    bool formatSeen = false;
    bool declaredDown = false;
    bool opened = false;
    for (const EngineKind kind : kinds) {
        // The signal can fire while a failed engine is being disposed of, between two waits on an
        // outcome. Checking here avoids opening another engine on a network already declared down.
        if (networkDown->isFired()) {
            declaredDown = true;
            break;
        }
        const QString kindName = engineKindName(kind);
        std::unique_ptr<PlaybackEngine> created;
        QString creationFailure;
        try {
            created = engineFactory_(kind);
        } catch (const std::exception& failure) {
            creationFailure = QString::fromUtf8(failure.what());
        } catch (...) {
            creationFailure = QStringLiteral("unknown failure");
        }
        // A factory that returns null without throwing is handled like one that throws: the
        // failure is traced and the next engine gets its turn.
        if (!created) {
            addTrace(kindName + QStringLiteral(" falló: ") +
                     PlaybackException::firstLine(redactUrls(creationFailure).trimmed()));
            lastFailure = OpenOutcome{OpenOutcome::Kind::failed, creationFailure, false, false};
            continue;
        }
        created->setVideoFit(fit_);
        PlaybackEngine* engine = created.get();
        // The controller owns the engine and offers its view while it opens. Its signals are
        // connected only after success, so reports made during the opening do not change the
        // phase.
        engine_ = std::move(created);
        engineKind_ = kind;
        notify();

        auto outcome = AsyncResult<OpenOutcome>::make();
        // The engine and the network signal share one outcome, so whichever reports first ends the
        // wait below.
        CancellationSignal::Subscription listening(*networkDown, [outcome] {
            outcome->complete({OpenOutcome::Kind::networkDown, {}, false, false});
        });
        {
            auto opening = openInto(engine, request, outcome); // runs on by itself
        }
        auto waiting = outcome->wait();
        const std::optional<OpenOutcome> result = co_await waiting;
        // A stale run must leave without touching engine_, which may already belong to a newer
        // run.
        if (stale() || !result) co_return;

        if (result->kind == OpenOutcome::Kind::opened) {
            networkProbeTimer_.reset();
            addTrace(kindName + QStringLiteral(" ok"));
            opened = true;
            break;
        }
        std::unique_ptr<PlaybackEngine> failed = std::move(engine_);
        if (result->kind == OpenOutcome::Kind::networkDown) {
            addTrace(kindName + cutByProbeText);
            auto disposing = disposeLater(std::move(failed));
            co_await std::move(disposing);
            if (stale()) co_return;
            declaredDown = true;
            break;
        }
        const QString message = redactUrls(result->message);
        addTrace(kindName + QStringLiteral(" falló: ") + PlaybackException::firstLine(message.trimmed()));
        // Remembered across engines: if one reports a format problem and the last fails with a
        // text that says nothing, settleFailure() can still name the format.
        if (classifyPlaybackFailure(message, result->startTimeout) == PlaybackFailure::format)
            formatSeen = true;
        // Disposal is awaited before the loop goes on, unlike that of the previous stream's
        // engine, so the next candidate does not open alongside the failed one.
        auto disposing = disposeLater(std::move(failed));
        co_await std::move(disposing);
        if (stale()) co_return;
        lastFailure = result;
    }

    if (opened) {
        PlaybackEngine* engine = engine_.get();
        attach(engine);
        // Tracks and state may have been reported before the signals were connected, so both are
        // read once by hand.
        setTracks(engine->tracks());
        applyTrackPreferences();
        setPlayback(engine->playback());
        if (engine->playback().playing) watchClock_.start(now());
        // The first state an engine opens with is where the movie stands, as later reports are.
        if (!isLiveEntry(*entry) && engine->playback().position > 0ms) resumeAt_ = engine->playback().position;
        applyVolume();
        phase_ = PlayerPhase::playing;
        // The phase and playback state must be set by now, because startWatching() decides from
        // them whether the play clock runs.
        startWatching();
        notify();
        // A start position is supervised like a seek, since an engine can open and still ignore
        // it. This also puts resumeAt_ back on the requested position, over the engine's first
        // report.
        if (requestStart > 0ms) beginSeek(requestStart, true);
        co_return;
    }

    networkProbeTimer_.reset();
    engineKind_.reset();
    auto settling = settleFailure(token, entry, reconnect, startAt, lastFailure, formatSeen, declaredDown);
    co_await std::move(settling);
}

// Decides what a run with no opened engine means. A cause is looked for only if the entry never
// played. A fresh start then ends in the error phase, while a reconnection gives up if nothing
// ever played and otherwise tries again from startAt.
QCoro::Task<void> PlayerController::settleFailure(int token, ChannelPtr entry, bool reconnect,
                                                  std::chrono::milliseconds startAt,
                                                  std::optional<OpenOutcome> lastFailure, bool formatSeen,
                                                  bool networkDown)
{
    QPointer<PlayerController> self(this);
    const bool live = isLiveEntry(*entry);
    const QString message = redactUrls(lastFailure && lastFailure->playbackException ? lastFailure->message
                                                                                     : genericFailureText());
    const bool neverPlayed = live ? !livePlayed_ : !vodPlayed_;
    PlaybackFailure failure = PlaybackFailure::none;
    if (neverPlayed) {
        failure = classifyPlaybackFailure(message, lastFailure && lastFailure->startTimeout);
        // When the text gives no class, a format failure seen on any engine wins. Otherwise a live
        // channel is called unavailable, and a movie stays unclassified, which leads to the server
        // question below.
        if (failure == PlaybackFailure::none)
            failure = formatSeen ? PlaybackFailure::format
                                 : (live ? PlaybackFailure::unavailable : PlaybackFailure::none);
    }
    if (networkDown && neverPlayed) {
        failure = PlaybackFailure::network;
    } else if (failure == PlaybackFailure::unavailable) {
        // "Unavailable" is checked against a probe before it is shown. Only a network verdict
        // changes it; any other answer, or a probe that throws, leaves it as it was.
        std::optional<PlaybackFailure> verdict;
        try {
            auto probing = probes_.channel(entry->url());
            verdict = co_await std::move(probing);
        } catch (...) {
        }
        if (!self || !isCurrentRun(token)) co_return;
        if (verdict == PlaybackFailure::network) failure = PlaybackFailure::network;
    }
    // A movie that failed with nothing telling: the engine's text blames no one, so the server
    // is asked once more to see whether it cut the connection or stayed silent.
    std::optional<ServerAnswer> answer;
    if (neverPlayed && !live && !networkDown && failure == PlaybackFailure::none) {
        try {
            auto asking = probes_.answer(entry->url());
            answer = co_await std::move(asking);
        } catch (...) {
        }
        if (!self || !isCurrentRun(token)) co_return;
        // Only these two answers tell the user something. The others are dropped, so serverAnswer_
        // stays empty and serverAnswerName() returns an empty string.
        if (answer != ServerAnswer::cut && answer != ServerAnswer::silent) answer.reset();
    }
    serverAnswer_ = answer;

    if (!reconnect) {
        phase_ = PlayerPhase::error;
        errorMessage_ = message;
        failure_ = failure;
        notify();
    } else if (neverPlayed) {
        giveUp(message, failure, false);
    } else {
        retryAfterLoss(message, startAt, std::nullopt);
    }
}

void PlayerController::addTrace(const QString& line)
{
    trace_.append(line);
    while (trace_.size() > maxTraceLines)
        trace_.removeFirst();
}

// ---- Notifications and the display-awake request --------------------------------------------

void PlayerController::notify()
{
    if (disposed_) return;
    // Both are brought up to date before the signal goes out, so listeners read values that match
    // the new phase.
    syncPlayClock();
    syncAwake();
    emit changed();
}

// Asks for the display to stay on while a picture is showing or expected. A paused stream keeps
// the playing phase but releases the request, and the callback runs only when the wish changes.
void PlayerController::syncAwake()
{
    if (disposed_) return;
    bool wanted = false;
    switch (phase_) {
    case PlayerPhase::opening:
    case PlayerPhase::buffering:
    case PlayerPhase::reconnecting:
        wanted = true;
        break;
    case PlayerPhase::playing:
        wanted = playback_.playing;
        break;
    case PlayerPhase::idle:
    case PlayerPhase::error:
        wanted = false;
        break;
    }
    if (wanted == awake_) return;
    awake_ = wanted;
    if (onAwakeChanged_) onAwakeChanged_(wanted);
}

void PlayerController::setPlayback(const PlaybackState& state)
{
    // An unchanged state raises no signal, so repeated engine reports do not make listeners
    // refresh.
    if (state == playback_) return;
    playback_ = state;
    if (!disposed_) emit playbackChanged();
}

void PlayerController::setTracks(const MediaTracks& tracks)
{
    if (tracks == tracks_) return;
    tracks_ = tracks;
    if (!disposed_) emit tracksChanged();
}

// ---- Timers ---------------------------------------------------------------------------------

void PlayerController::stopTimers()
{
    stallWatch_.reset();
    retryReset_.reset();
    adTick_.reset();
    networkProbeTimer_.reset();
    silentEnd_.reset();
    seekSettle_.reset();
    seekTimeout_.reset();
    // Seek state is dropped directly and not through endSeek(), which would mark the old position
    // doubtful and send a notification in the middle of a reset.
    seeking_ = false;
    seekTarget_.reset();
    retryResetPending_ = false;
}

void PlayerController::startWatching()
{
    lastProgressAt_ = now();
    startedAt_ = now();
    bufferingSince_.reset();
    note_.reset();
    playClock_.reset();
    syncPlayClock();
    // The callbacks may use the raw pointer because the timers are members: destroying or
    // resetting them cancels the calls.
    stallWatch_ = clock_->every(limits_.stallWatchInterval, [this] { checkStall(); });
    if (adGate_) adTick_ = clock_->every(adTickInterval, [this] { adTick(); });
    retryResetPending_ = false;
    retryReset_ = clock_->once(retryResetAfter, [this] {
        retryResetPending_ = true;
        checkRetryReset();
    });
}

void PlayerController::checkRetryReset()
{
    // Twenty seconds of play, not of a stream sitting stopped where it failed.
    if (!retryResetPending_ || playClock_.elapsed(now()) < retryResetAfter) return;
    // With 15 s of play and 5 s of buffering when the timer fires, the return above leaves the
    // pending flag set, so a later check can still finish the job. A non-zero loopCount_ keeps the
    // retry count as it is.
    retryResetPending_ = false;
    if (loopCount_ == 0) retries_ = 0;
}

// Counts stricter time than the watch clock, which follows the engine's playing flag alone:
// buffering and a doubtful position both stop this one.
void PlayerController::syncPlayClock()
{
    if (phase_ == PlayerPhase::playing && playback_.playing && !doubtfulAt_)
        playClock_.start(now());
    else
        playClock_.stop(now());
}

// Says whether a reported position may become the resume point. After a seek that never arrived,
// doubtfulAt_ holds the place where it was abandoned. If that is 0 ms, a paused report or one
// still at 0 is refused, and a playing report at 400 ms is accepted and clears the doubt.
bool PlayerController::positionTrusted(const PlaybackState& state)
{
    if (seeking_ && !seekReached_) return false;
    if (!doubtfulAt_) return true;
    if (!state.playing || state.position == *doubtfulAt_) return false;
    doubtfulAt_.reset();
    return true;
}

// ---- Engine listeners -----------------------------------------------------------------------

void PlayerController::attach(PlaybackEngine* engine)
{
    connect(engine, &PlaybackEngine::statusChanged, this, &PlayerController::onEngineStatus);
    connect(engine, &PlaybackEngine::playbackChanged, this, &PlayerController::onEnginePlayback);
    connect(engine, &PlaybackEngine::tracksChanged, this, &PlayerController::onEngineTracks);
}

void PlayerController::detach(PlaybackEngine* engine)
{
    disconnect(engine, nullptr, this, nullptr);
}

void PlayerController::onEngineStatus()
{
    if (!engine_) return;
    switch (engine_->status()) {
    case EngineStatus::opening:
        return;
    case EngineStatus::playing:
        // The length of the stall is measured before bufferingSince_ is cleared a few lines down.
        if (stallCounted_ && bufferingSince_) stallEnded(now() - *bufferingSince_);
        phase_ = PlayerPhase::playing;
        bufferingSince_.reset();
        stallCounted_ = false;
        // A playing report in the last seconds does not undo the end of a movie; one from further
        // back, as after a seek, does.
        if (!nearEnd(playback_)) ended_ = false;
        if (seeking_ && seekSawBuffering_ && seekReached_) endSeek();
        notify();
        return;
    case EngineStatus::buffering:
        phase_ = PlayerPhase::buffering;
        // Repeated buffering reports keep the first moment, so the stall is measured from its real
        // start.
        if (!bufferingSince_) bufferingSince_ = now();
        if (seeking_) seekSawBuffering_ = true;
        notify();
        return;
    case EngineStatus::failed:
        onLost(engine_->error().value_or(QStringLiteral("Se interrumpió la reproducción.")));
        return;
    case EngineStatus::ended:
        onEngineEnded();
        return;
    }
}

void PlayerController::onEnginePlayback()
{
    if (!engine_) return;
    const PlaybackState state = engine_->playback();
    const PlaybackState previous = playback_;
    if (state.playing)
        watchClock_.start(now());
    else
        watchClock_.stop(now());
    // Any change counts as progress, including a jump backwards or a pause, and not just a growing
    // position.
    if (state.position != previous.position || state.playing != previous.playing) lastProgressAt_ = now();
    recordSamples(state, previous);
    // Has to come before syncPlayClock(), because it may clear the doubt that keeps the play clock
    // stopped.
    const bool trusted = positionTrusted(state);
    setPlayback(state);
    syncPlayClock();
    syncAwake();
    if (current_ && !isLiveEntry(*current_)) {
        // A report at zero is ignored, so an engine that resets its position cannot wipe out the
        // place to resume from.
        if (state.position > 0ms && trusted) resumeAt_ = state.position;
        if (state.position >= 2s) vodPlayed_ = true;
    }
    // The last duration of at least 10 s is kept, even if the engine later reports zero.
    if (state.duration >= 10s) knownDuration_ = state.duration;
    checkSeekProgress(state);
    watchSilentEnd(state);
}

void PlayerController::onEngineTracks()
{
    if (!engine_) return;
    setTracks(engine_->tracks());
    applyTrackPreferences();
}

// ---- Seek supervision -----------------------------------------------------------------------

void PlayerController::beginSeek(std::chrono::milliseconds target, bool mayBeIgnored)
{
    seeking_ = true;
    seekTarget_ = target;
    seekReached_ = false;
    mayBeIgnored_ = mayBeIgnored;
    seekBaseline_.reset();
    // A seek begun while already buffering counts that buffering as its own, since no new report
    // may come to say so.
    seekSawBuffering_ = phase_ == PlayerPhase::buffering;
    // A movie stands where it was asked to go, even when the engine never gets there.
    if (current_ && !isLiveEntry(*current_)) resumeAt_ = target;
    // A paused player makes no progress to judge by, so its seek is closed after 800 ms. If it is
    // playing by then, the seek goes on until checkSeekProgress() ends it or the 20 s limit runs
    // out.
    seekSettle_ = clock_->once(seekSettleAfter, [this] {
        if (seeking_ && !playback_.playing) endSeek();
    });
    seekTimeout_ = clock_->once(seekGiveUpAfter, [this] { endSeek(); });
    notify();
}

void PlayerController::checkSeekProgress(const PlaybackState& state)
{
    if (!seeking_ || !seekTarget_) return;
    const std::chrono::milliseconds target = *seekTarget_;
    // Engines may land near the target and not on it: for a target of 60 s, any report from 58.5 s
    // to 61.5 s counts as arrived.
    if (!seekReached_ && std::chrono::abs(state.position - target) <= 1500ms) seekReached_ = true;
    if (!seekReached_ && mayBeIgnored_) {
        // The first report after the request is the baseline. With a start asked at 600 s and a
        // first report at 0 s, playing on to 2 s shows that the start was ignored.
        if (!seekBaseline_) seekBaseline_ = state.position;
        if (state.playing && state.position - *seekBaseline_ >= 2s) {
            // The engine ignored the start and plays on from where it is: that is where it stands.
            seekReached_ = true;
            resumeAt_ = state.position;
            endSeek();
            return;
        }
    }
    // Arrival alone is not enough while playing: for a target of 60 s the seek ends at 60.3 s,
    // when playback has visibly moved on.
    if (seekReached_ && state.playing && state.position - target >= 300ms) endSeek();
}

void PlayerController::endSeek()
{
    seekSettle_.reset();
    seekTimeout_.reset();
    if (!seeking_) return;
    // A seek that ends without arriving leaves the position in doubt, so positionTrusted() refuses
    // reports until playback moves away from it.
    if (!seekReached_) doubtfulAt_ = playback_.position;
    seeking_ = false;
    seekTarget_.reset();
    notify();
}

// ---- Engine settings ------------------------------------------------------------------------

QCoro::Task<void> PlayerController::setVolume(double volume)
{
    // Values outside 0 to 1 are clamped, and setting a volume also unmutes.
    volume_ = std::clamp(volume, 0.0, 1.0);
    muted_ = false;
    notify();
    applyVolume();
    co_return;
}

QCoro::Task<void> PlayerController::toggleMute()
{
    // volume_ is left alone, so unmuting brings back the level set before.
    muted_ = !muted_;
    notify();
    applyVolume();
    co_return;
}

QCoro::Task<void> PlayerController::setVideoFit(VideoFit fit)
{
    if (fit == fit_) co_return;
    // Kept even with no engine present: run() gives it to each engine it creates.
    fit_ = fit;
    if (engine_) engine_->setVideoFit(fit);
    notify();
    auto storing = remember(preferences_->setFit(fit));
    co_await std::move(storing);
}

void PlayerController::applyVolume()
{
    if (!engine_) return;
    startDetached(engine_->setVolume(muted_ ? 0.0 : volume_),
                  QStringLiteral("No se pudo cambiar el volumen"));
}

// ---- Values ---------------------------------------------------------------------------------

bool PlayerController::isActiveOn(const Channel& entry) const
{
    // Entries are matched by URL, so a different object for the same stream counts as active. A
    // paused stream does too, since pausing does not leave the playing phase.
    if (!current_ || current_->url() != entry.url()) return false;
    switch (phase_) {
    case PlayerPhase::opening:
    case PlayerPhase::playing:
    case PlayerPhase::buffering:
    case PlayerPhase::reconnecting:
        return true;
    case PlayerPhase::idle:
    case PlayerPhase::error:
        return false;
    }
    return false;
}

QString PlayerController::serverAnswerName() const
{
    switch (serverAnswer_.value_or(ServerAnswer::answered)) {
    case ServerAnswer::cut: return QStringLiteral("cut");
    case ServerAnswer::silent: return QStringLiteral("silent");
    case ServerAnswer::answered:
    case ServerAnswer::unreached: break;
    }
    return {};
}

QString PlayerController::failureName() const
{
    // Keeps what follows the first dot of the text form, so "A.b" gives "b"; a text without a dot
    // gives an empty string.
    return toString(failure_).section(QLatin1Char('.'), 1);
}

bool PlayerController::isLive() const
{
    // With no current entry, the playback state decides instead of the URL.
    return current_ ? isLiveEntry(*current_) : playback_.isLive();
}

QUrl PlayerController::view() const
{
    return engine_ ? engine_->view() : QUrl();
}

std::chrono::milliseconds PlayerController::watched() const
{
    return watchClock_.elapsed(now());
}

BufferPlan PlayerController::bufferPlan() const
{
    return tuner_ ? tuner_->plan() : BufferPlan{};
}

int PlayerController::bufferLevel() const
{
    return tuner_ ? tuner_->level() : 0;
}

QVariantList PlayerController::audioTrackList() const
{
    return qmlTrackList(tracks_.audio);
}

QVariantList PlayerController::subtitleTrackList() const
{
    return qmlTrackList(tracks_.subtitles);
}

// Both tests must agree: a URL of the live kind that points to a progressive stream is handled as
// a movie, with a resume position and no live edge.
bool PlayerController::isLiveEntry(const Channel& entry)
{
    return contentKindOfUrl(entry.url()) == ContentKind::live &&
           detectStreamFormat(entry.url()) != StreamFormat::progressive;
}

QString PlayerController::hostOf(const QString& url)
{
    return lowerCased(QUrl(url.trimmed(), QUrl::TolerantMode).host());
}

// Finds or creates the tuner for a host and kind, so channels on one host share what it has
// learned while its movies keep their own, as in "example.com|live" and "example.com|vod". A URL
// without a host is its own key. run() keeps a pointer to the result, so the map must not move its
// elements.
BufferTuner& PlayerController::tunerFor(const Channel& entry)
{
    const QString host = QUrl(entry.url().trimmed(), QUrl::TolerantMode).host();
    const QString key = (host.isEmpty() ? entry.url() : host) +
                        (isLiveEntry(entry) ? QStringLiteral("|live") : QStringLiteral("|vod"));
    auto found = tuners_.find(key);
    if (found == tuners_.end()) found = tuners_.emplace(key, BufferTuner(isLiveEntry(entry))).first;
    return found->second;
}

// A lost engine is remembered for the whole host of a live channel, but only for the single URL of
// a movie.
QString PlayerController::lostKey(const Channel& entry) const
{
    return isLiveEntry(entry) ? hostOf(entry.url()) : entry.url();
}

bool PlayerController::nearEnd(const PlaybackState& state) const
{
    // A 90 s movie is near its end from 87 s on. Durations under 10 s never qualify, as the 3 s
    // margin would cover too much of them.
    return !state.isLive() && state.duration >= 10s && state.duration - state.position <= 3s;
}
