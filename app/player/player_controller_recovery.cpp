// The player controller's handling of a stream in trouble: the stall watch, losses, reconnects
// with backoff, loops of losses at the same place, giving up, the end of a movie, and the
// quality values of the signal indicator.
#include "player_controller.h"

#include "core/models/text_rules.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/playback_failure_classifier.h"
#include "app/player/player_preferences.h"
#include "core/util/console_log.h"
#include "core/util/dispose_later.h"
#include "core/util/start_detached.h"
#include "core/util/url_redaction.h"

using namespace std::chrono_literals;

namespace {

// Also bounds the index into the four waits of reconnectDelay(), so a higher limit needs more
// waits there or the index runs past the array.
constexpr int maxReconnects = 4;
// Tied to the three skips in onLost(), which loopCount_ - 1 indexes; the fourth repeated loss
// gives up before reaching them.
constexpr int maxLoops = 3;
constexpr std::chrono::milliseconds livePlayedAfter = 2s;
constexpr std::chrono::milliseconds liveSampleWindow = 20s;
constexpr qsizetype maxBufferSamples = 600;
// Old samples go in blocks: the 601st sample removes the oldest 200 and leaves 401, so the list
// isn't shifted at each new one.
constexpr qsizetype bufferSamplesDropped = 200;
constexpr std::chrono::milliseconds longStall = 4s;
constexpr std::chrono::milliseconds repeatWindow = 180s;
constexpr std::chrono::milliseconds loopHealedAfter = 90s;
constexpr std::chrono::milliseconds silentEndAfter = 1500ms;
constexpr std::chrono::milliseconds providerRejectionWait = 20s;

std::chrono::milliseconds wholeMillis(PlayerClock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration);
}

} // namespace

// ---- Watching a playing stream --------------------------------------------------------------

void PlayerController::recordSamples(const PlaybackState& state, const PlaybackState& previous)
{
    const PlayerClock::TimePoint at = now();
    if (state.bufferedAhead && state.playing) {
        bufferSamples_.append({at, *state.bufferedAhead});
        if (bufferSamples_.size() > maxBufferSamples) bufferSamples_.remove(0, bufferSamplesDropped);
    }
    if (!isLive()) {
        // Reaching 2 s is what lets onLost() reconnect a movie; one lost before that is given up
        // at once.
        if (state.position >= 2s) vodPlayed_ = true;
        return;
    }
    // Samples from both sides of a pause would make playbackRate() see a stream slower than real
    // time, so a pause starts the list afresh.
    if (!state.playing) {
        liveSamples_.clear();
        return;
    }
    if (!livePlayed_) {
        // A live position may start anywhere, so progress is measured from the first one seen
        // while playing: with a baseline of 40 s, the stream counts as played at 42 s.
        if (!liveBaseline_) liveBaseline_ = state.position;
        if (state.position - *liveBaseline_ >= livePlayedAfter) livePlayed_ = true;
    }
    // Only a moved position is recorded, so the age of the last sample shows playbackRate() how
    // long the picture has stood still.
    if (state.position != previous.position) {
        liveSamples_.append({at, state.position});
        while (!liveSamples_.isEmpty() && at - liveSamples_.first().time > liveSampleWindow)
            liveSamples_.removeFirst();
    }
}

// One step of the stall watch. The tuner, the loop check and the retry reset get their turn in
// every phase that concerns them; the stall itself is judged only while buffering, first as an
// interruption and, if it goes on, as a loss.
void PlayerController::checkStall()
{
    const PlayerClock::TimePoint at = now();
    if ((phase_ == PlayerPhase::playing || phase_ == PlayerPhase::buffering) && tuner_)
        retune(tuner_->tick(at));
    checkLoopHealed();
    checkRetryReset();
    if (phase_ != PlayerPhase::buffering) {
        stallCounted_ = false;
        return;
    }
    const std::chrono::milliseconds stalled = noProgressFor(at);
    if (stalled < limits_.interruptionAfter) {
        stallCounted_ = false;
    } else if (!stallCounted_) {
        // Keeps one stall from being counted again at later checks: with the default limits, a
        // stall of 14 s adds a single interruption. Progress or leaving the buffering phase arms
        // it again.
        stallCounted_ = true;
        interruptions_.append(at);
        if (tuner_) retune(tuner_->onInterruption(at));
        notify();
    }
    if (stalled >= limits_.lostAfter) onLost(QStringLiteral("La transmisión se quedó sin datos."));
}

std::chrono::milliseconds PlayerController::noProgressFor(PlayerClock::TimePoint at) const
{
    std::optional<PlayerClock::TimePoint> since = bufferingSince_;
    // The later of the two moments counts, so data trickling in during a wait restarts the
    // measure: buffering since second 10 with progress at 12 gives 3 s at second 15. With neither
    // known, the result is 0.
    if (lastProgressAt_ && (!since || *lastProgressAt_ > *since)) since = lastProgressAt_;
    return since ? wholeMillis(at - *since) : 0ms;
}

void PlayerController::stallEnded(PlayerClock::duration length)
{
    const PlayerClock::TimePoint at = now();
    // Only stalls of 4 s or more weigh on signalBars(), while the tuner hears of each length and
    // decides for itself.
    if (length >= longStall) longStalls_.append(at);
    if (tuner_) retune(tuner_->onStallEnded(wholeMillis(length), at));
}

void PlayerController::retune(bool changed)
{
    // The tuner's calls answer whether its plan changed; an unchanged plan is neither sent to the
    // engine nor announced.
    if (!changed) return;
    if (engine_ && tuner_) {
        startDetached(engine_->applyBuffer(tuner_->plan()), QStringLiteral("No se pudo ajustar el búfer"));
    }
    notify();
}

void PlayerController::checkLoopHealed()
{
    if (loopCount_ == 0 || phase_ != PlayerPhase::playing) return;
    const PlayerClock::TimePoint at = now();
    // A loop is over after 90 s of real playing, or once a movie stands 90 s past where it was
    // last reopened: reopened at 600 s, it is healed at 690 s. A live stream has only the first
    // way.
    const bool playedLong = playClock_.elapsed(at) >= loopHealedAfter;
    const bool movedOn = current_ && !isLiveEntry(*current_) && !losses_.isEmpty() &&
                         resumeAt_ - losses_.last().target >= loopHealedAfter;
    if (!playedLong && !movedOn) return;
    // Clearing the losses makes the next one a first loss again, and zeroing retries_ gives it the
    // full number of reconnects with the shortest wait.
    losses_.clear();
    loopCount_ = 0;
    liveEdgeNext_ = false;
    retries_ = 0;
}

void PlayerController::forgetLoop()
{
    // Forgetting the length along with the losses matters: endsShort() answers false until a new
    // length is known, so an old entry's length can't turn another's end into a loss.
    losses_.clear();
    knownDuration_ = 0ms;
    loopCount_ = 0;
    liveEdgeNext_ = false;
    loop_ = false;
    note_.reset();
    startedAt_.reset();
}

// ---- The end of a stream --------------------------------------------------------------------

void PlayerController::onEngineEnded()
{
    // A live stream has no end; a movie that ends well before its known length was lost where
    // it stood (the connection dropped and the server then refused or failed the request for
    // the rest, or the file is shorter than its index: the engine calls that an end) and is
    // reopened there.
    if (isLive() || endsShort()) {
        const std::optional<QString> error = engine_ ? engine_->error() : std::nullopt;
        const AppLocalizations& l10n = currentL10n();
        endSeek();
        onLost(error ? l10n.playerStreamCutDetail(*error) : l10n.playerStreamCut());
        return;
    }
    // A wait reported just before the end is over: the stall watch must not take the end for
    // a stall and reopen the stream.
    const bool wasWaiting = phase_ == PlayerPhase::buffering;
    if (wasWaiting) {
        phase_ = PlayerPhase::playing;
        bufferingSince_.reset();
        stallCounted_ = false;
    }
    // An end reported twice with nothing changed in between sends no second notification.
    if (!ended_ || wasWaiting) {
        ended_ = true;
        notify();
    }
    endSeek();
}

bool PlayerController::endsShort() const
{
    // A stream without a known length ends wherever it ends.
    if (knownDuration_ < 10s) return false;
    // The engine's own figure may be newer than the last one it reported; neither counts while
    // it may be where a failed seek left it rather than where playback got to.
    std::chrono::milliseconds reached = resumeAt_;
    if (!doubtfulAt_ && !(seeking_ && !seekReached_))
        reached = std::max({reached, playback_.position, engine_ ? engine_->playback().position : 0ms});
    // For a movie of two hours the margin is 72 s, so stopping at 7128 s or later is its end and
    // anything earlier a loss; up to five minutes, the 3 s apply.
    const std::chrono::milliseconds margin = std::max<std::chrono::milliseconds>(3s, knownDuration_ / 100);
    return reached < knownDuration_ - margin;
}

void PlayerController::watchSilentEnd(const PlaybackState& state)
{
    // Describes an engine that simply stops near the end without saying so. A pause by the user
    // looks the same from the engine's side, hence the check of userPaused_.
    const auto silentlyEnded = [this](const PlaybackState& s) {
        return !ended_ && !userPaused_ && !s.playing && nearEnd(s) &&
               (phase_ == PlayerPhase::playing || phase_ == PlayerPhase::buffering);
    };
    if (!silentlyEnded(state)) {
        silentEnd_.reset();
        return;
    }
    // A running timer keeps its start; restarting it at each new state could put the end off for
    // as long as states keep coming.
    if (silentEnd_) return;
    silentEnd_ = clock_->once(silentEndAfter, [this, silentlyEnded] {
        silentEnd_.reset();
        // Judged again on the latest state, since playback may have resumed or the user paused
        // during the wait.
        if (!silentlyEnded(playback_)) return;
        // Stopped short of the length is a lost stream, like an end the engine reports.
        onEngineEnded();
    });
}

// ---- Losses, reconnects and giving up -------------------------------------------------------

void PlayerController::onLost(const QString& text)
{
    // Redacted before anything else, because this text goes to the console, the error message and
    // the failure detail.
    const QString redacted = redactUrls(text);
    if (!current_) return;
    const ChannelPtr entry = current_;
    consoleLine(QStringLiteral("Se perdió ") + entry->name() + QStringLiteral(" con ") +
                (engineKind_ ? engineKindName(*engineKind_) : QStringLiteral("sin motor")) +
                QStringLiteral(": ") + redacted);
    // In any other phase the report is logged and dropped. After giveUp() has set the error phase,
    // for example, a late report can't start a reconnect.
    if (phase_ != PlayerPhase::playing && phase_ != PlayerPhase::buffering) return;

    const bool live = isLiveEntry(*entry);
    if (!live && !vodPlayed_) {
        giveUp(redacted, classifyPlaybackFailure(redacted), false);
        return;
    }
    // A live stream that never advanced 2 s is treated as a failed opening, not a loss. Without a
    // telling message it counts as unavailable.
    if (live && !livePlayed_) {
        const PlaybackFailure failure = classifyPlaybackFailure(redacted);
        giveUp(redacted, failure == PlaybackFailure::none ? PlaybackFailure::unavailable : failure, false);
        return;
    }

    const PlayerClock::TimePoint at = now();
    // A movie at 0 has no usable position, and neither has a live stream; isRepeatedLoss() then
    // compares playing times instead.
    const std::optional<std::chrono::milliseconds> position =
        (!live && resumeAt_ > 0ms) ? std::optional(resumeAt_) : std::nullopt;
    // Time really played: an attempt stuck where it failed is an ordinary failure, not a loop.
    // The engine may call a reopened movie playing while it waits at the cut for data that
    // never comes; what it played is how far it got from where it was reopened.
    std::chrono::milliseconds playedFor = startedAt_ ? playClock_.elapsed(at) : 0ms;
    if (!live && !losses_.isEmpty())
        playedFor = std::clamp(resumeAt_ - losses_.last().target, 0ms, playedFor);
    const bool repeated = isRepeatedLoss(position, playedFor, at);

    if (engineKind_) {
        lostEngines_[lostKey(*entry)].insert(*engineKind_);
        // The preference belongs to the host, not the entry: losing a live stream on the native
        // engine puts mpv first there, and losing it on another engine takes that back.
        if (live) {
            startDetached(preferences_->setMpvFirst(hostOf(entry->url()), *engineKind_ == EngineKind::native),
                          QStringLiteral("No se pudo guardar el motor preferido"));
        }
    }

    // A first loss is reopened where it happened. It is recorded with its target beforehand, as
    // the next loss is measured against that target.
    if (!repeated) {
        const std::chrono::milliseconds target = live ? 0ms : resumeAt_;
        losses_.append({at, position, playedFor, target});
        retryAfterLoss(redacted, target, std::nullopt);
        return;
    }
    // Raised before the limit is checked, so the skips below see 1 to 3. A first loss and three
    // repeats also use up the four reconnects if retries_ isn't reset in between.
    ++loopCount_;
    if (loopCount_ > maxLoops) {
        giveUp(redacted, PlaybackFailure::none, true);
        return;
    }
    if (live) {
        losses_.append({at, std::nullopt, playedFor, 0ms});
        // There is no part to skip in a live stream, so the request to go to the live edge takes
        // the skip's place. It is set before retryAfterLoss(), which starts the new run.
        liveEdgeNext_ = true;
        retryAfterLoss(redacted, 0ms, currentL10n().playerRecoverySkipLive());
        return;
    }
    static constexpr std::chrono::milliseconds skips[] = {10s, 30s, 90s};
    // The skips add up when the movie stays stuck: lost again at 600 s it goes to 610 s, from
    // there to 640 s and then to 730 s.
    const std::chrono::milliseconds target = skipTarget(resumeAt_, resumeAt_ + skips[loopCount_ - 1]);
    losses_.append({at, position, playedFor, target});
    retryAfterLoss(redacted, target, currentL10n().playerRecoverySkipPart());
}

bool PlayerController::isRepeatedLoss(std::optional<std::chrono::milliseconds> position,
                                      std::chrono::milliseconds playedFor, PlayerClock::TimePoint at) const
{
    // Decides whether a loss belongs to the same trouble as the last one. It must come within 180
    // s and after at least 3 s of playing; then positions are compared or, lacking those, playing
    // times.
    if (losses_.isEmpty()) return false;
    const Loss& last = losses_.last();
    if (at - last.time > repeatWindow) return false;
    if (playedFor < 3s) return false;
    // The range spans both the old loss and the place it was reopened: lost at 600 s and reopened
    // at 610 s, a new loss from 585 s to 625 s is a repeat.
    if (position && last.position) return *position >= *last.position - 15s && *position <= last.target + 15s;
    if (last.playedFor < 3s) return false;
    // A stream cut after similar stretches is a loop too: after 40 s of playing the tolerance is
    // 10 s, so 30 s to 50 s match; after 12 s it is the minimum of 5 s.
    const std::chrono::milliseconds tolerance = std::max<std::chrono::milliseconds>(last.playedFor / 4, 5s);
    return std::chrono::abs(playedFor - last.playedFor) <= tolerance;
}

std::chrono::milliseconds PlayerController::skipTarget(std::chrono::milliseconds from,
                                                       std::chrono::milliseconds wanted) const
{
    // A length under 10 s is treated as unknown, as in endsShort(), and the wish stands unchanged.
    if (knownDuration_ < 10s) return wanted;
    const std::chrono::milliseconds limit = knownDuration_ - 3s;
    if (wanted <= limit) return wanted;
    // A skip stops 3 s before the end and never goes backwards: in a movie of 600 s, a wish for
    // 640 s becomes 597 s, but from 598 s it stays at 598 s.
    return from >= limit ? from : limit;
}

void PlayerController::retryAfterLoss(const QString& text, std::chrono::milliseconds startAt,
                                      std::optional<QString> note)
{
    if (!current_) return;
    // Running out of reconnects shows the loop message if a loop was under way, and the last error
    // text otherwise.
    if (retries_ >= maxReconnects) {
        giveUp(text, PlaybackFailure::none, loopCount_ > 0);
        return;
    }
    ++retries_;
    // A note from the caller, such as the one about a skipped part, wins over the provider's
    // limit.
    if (!note && isProviderRejection(text)) note = currentL10n().playerRecoveryProviderLimit();
    note_ = note;
    // Set before run() starts, because reconnectDelay() reads this text to recognise a rejection.
    failureDetail_ = failureText(text);
    const PlayerClock::TimePoint at = now();
    reconnects_.append(at);
    if (tuner_) tuner_->onReconnect(at);
    auto reopening = run(current_, true, startAt); // not waited for: the run token rules it
}

std::chrono::milliseconds PlayerController::reconnectDelay() const
{
    static constexpr std::chrono::milliseconds waits[] = {1s, 2s, 4s, 8s};
    // The wait doubles with each reconnect, from 1 s at the first to 8 s at the fourth; the clamp
    // keeps the index inside the array for any count.
    std::chrono::milliseconds wait = waits[std::clamp(retries_, 1, maxReconnects) - 1];
    // A provider that refuses a live stream gets at least 20 s, since a quick retry would likely
    // meet the same refusal. Movies keep the short waits.
    if (current_ && isLiveEntry(*current_) && isProviderRejection(failureDetail_.value_or(QString())))
        wait = std::max(wait, providerRejectionWait);
    return wait;
}

void PlayerController::giveUp(const QString& text, PlaybackFailure failure, bool loop)
{
    stopTimers();
    failure_ = failure;
    // The engine leaves engine_ before notify(), so whoever reacts to the change finds none, yet
    // it stays alive in this local until the new state is published. Its disposal comes last.
    std::unique_ptr<PlaybackEngine> old = std::move(engine_);
    if (old) detach(old.get());
    engineKind_.reset();
    phase_ = PlayerPhase::error;
    loop_ = loop;
    failureDetail_ = failureText(text);
    if (loop) {
        const bool live = current_ && isLiveEntry(*current_);
        errorMessage_ = live ? currentL10n().playerLoopLive() : currentL10n().playerLoopVod();
    } else {
        errorMessage_ = redactUrls(text);
    }
    ended_ = false;
    watchClock_.stop(now());
    notify();
    auto disposing = disposeLater(std::move(old));
}

QString PlayerController::failureText(const QString& text) const
{
    // Puts the attempts so far before the latest failure: two trace lines A and B give "A → B |
    // engine · text", and without a trace only the part after the bar remains.
    QString detail;
    if (!trace_.isEmpty()) detail = trace_.join(QStringLiteral(" → ")) + QStringLiteral(" | ");
    detail += engineKind_ ? engineKindName(*engineKind_) : QStringLiteral("sin motor");
    return detail + QStringLiteral(" · ") + redactUrls(text);
}

bool PlayerController::isProviderRejection(const QString& text)
{
    // A plain search in the lower-cased message, so "HTTP 403 Forbidden" matches by its number and
    // by its word. A match changes the note and the wait before a live reconnect.
    const QString lower = lowerCased(text);
    return lower.contains(QLatin1String("403")) || lower.contains(QLatin1String("401")) ||
           lower.contains(QLatin1String("forbidden")) || lower.contains(QLatin1String("max connections"));
}

// ---- Quality values -------------------------------------------------------------------------

void PlayerController::pruneQuality(PlayerClock::TimePoint at)
{
    const auto olderThan = [at](std::chrono::milliseconds age) {
        return [at, age](PlayerClock::TimePoint time) { return at - time > age; };
    };
    bufferSamples_.removeIf([&](const Sample& sample) { return at - sample.time > 60s; });
    longStalls_.removeIf(olderThan(60s));
    interruptions_.removeIf(olderThan(60s));
    // Reconnects are kept for twice as long as the other records, so they hold the signal down for
    // up to two minutes.
    reconnects_.removeIf(olderThan(120s));
}

std::optional<std::chrono::milliseconds> PlayerController::bufferAhead()
{
    if (bufferSamples_.isEmpty()) return std::nullopt;
    const Sample& newest = bufferSamples_.last();
    // Samples are taken only while playing, so after 3 s without one the value describes the past
    // and none is given.
    if (now() - newest.time > 3s) return std::nullopt;
    return newest.value;
}

std::optional<std::chrono::milliseconds> PlayerController::bufferPeak()
{
    if (bufferSamples_.isEmpty()) return std::nullopt;
    std::chrono::milliseconds peak = bufferSamples_.first().value;
    for (const Sample& sample : std::as_const(bufferSamples_))
        peak = std::max(peak, sample.value);
    return peak;
}

int PlayerController::recentInterruptions()
{
    pruneQuality(now());
    return int(interruptions_.size() + reconnects_.size());
}

std::optional<double> PlayerController::playbackRate(PlayerClock::TimePoint at) const
{
    if (liveSamples_.size() < 2) return std::nullopt;
    const Sample& first = liveSamples_.first();
    const Sample& last = liveSamples_.last();
    if (at - last.time > 3s) return std::nullopt;
    const PlayerClock::duration span = last.time - first.time;
    // Over less than 6 s, the uneven steps of reported positions would distort the rate.
    if (span < 6s) return std::nullopt;
    // Media time gained per real time: a position that moved 15 s within 20 s gives 0.75, a stream
    // that can't keep up.
    const double rate = double((last.value - first.value).count()) / double(wholeMillis(span).count());
    // Faster than 1.5 means the position jumped rather than played, which says nothing about the
    // signal.
    if (rate > 1.5) return std::nullopt;
    return rate;
}

int PlayerController::signalBars()
{
    const PlayerClock::TimePoint at = now();
    // Pruned first, because the sums and the buffer peak below take the lists as they are.
    pruneQuality(at);
    if (phase_ == PlayerPhase::reconnecting || phase_ == PlayerPhase::error) return 1;
    // Starts from five bars and subtracts: an interruption 5 s ago costs 2 and a reconnect 40 s
    // ago another 2, which leaves one bar.
    double penalty = 0;
    for (const PlayerClock::TimePoint time : std::as_const(interruptions_)) {
        const PlayerClock::duration age = at - time;
        penalty += age < 10s ? 2.0 : age < 30s ? 1.5 : 1.0;
    }
    for (const PlayerClock::TimePoint time : std::as_const(reconnects_))
        penalty += at - time < 30s ? 3.0 : 2.0;
    penalty += double(std::min<qsizetype>(longStalls_.size(), 2));
    // During a wait the stall's length speaks for itself; the buffer and rate checks apply to the
    // other phases, where their samples mean something.
    if (phase_ == PlayerPhase::buffering) {
        const std::chrono::milliseconds stalled = noProgressFor(at);
        if (stalled >= 6s)
            penalty += 4;
        else if (stalled >= 2s)
            penalty += 3;
    } else {
        const std::optional<std::chrono::milliseconds> ahead = bufferAhead();
        const std::optional<std::chrono::milliseconds> peak = bufferPeak();
        // With a peak under 3 s the buffer was small all along, and a low ratio would be no sign
        // of draining. With a peak of 10 s, 1 s ahead costs 2 and 4 s costs 1.
        if (ahead && peak && *peak >= 3s) {
            const double ratio = double(ahead->count()) / double(peak->count());
            if (ratio < 0.2)
                penalty += 2;
            else if (ratio < 0.5)
                penalty += 1;
        }
        if (const std::optional<double> rate = playbackRate(at)) {
            if (*rate < 0.6)
                penalty += 3;
            else if (*rate < 0.85)
                penalty += 2;
            else if (*rate < 0.97)
                penalty += 1;
        }
    }
    // Half points are rounded here: a single interruption 15 s old costs 1.5, and 3.5 becomes four
    // bars. Heavier penalties stop at one bar.
    return std::clamp(int(std::round(5.0 - penalty)), 1, 5);
}

// ---- Pause and interstitial breaks ----------------------------------------------------------

QCoro::Task<void> PlayerController::togglePause()
{
    if (!engine_) co_return;
    try {
        if (engine_->playback().playing) {
            // Set before the engine is asked to pause, so that a stop near the end of a movie is
            // already known as the user's when watchSilentEnd() sees it.
            userPaused_ = true;
            auto pausing = engine_->pause();
            co_await std::move(pausing);
        } else {
            userPaused_ = false;
            auto resuming = engine_->play();
            co_await std::move(resuming);
        }
    } catch (...) {
    }
}

void PlayerController::adTick()
{
    if (!adGate_ || adBreakActive_) return;
    const bool playing = phase_ == PlayerPhase::playing && playback_.playing;
    // The gate is ticked while nothing plays too, and told so, which leaves it to the gate what
    // that time counts for.
    adGate_->tick(playing);
    if (playing && adGate_->midRollDue()) auto breaking = adBreakNow();
}

QCoro::Task<void> PlayerController::adBreakNow()
{
    // The controller may be destroyed during either wait, so its members are touched again only
    // after this pointer has been checked.
    QPointer<PlayerController> self(this);
    adBreakActive_ = true;
    const int token = runToken_;
    if (playback_.playing) {
        // Pausing through togglePause() also sets userPaused_, which keeps a break near the end
        // from passing for a silent end.
        auto pausing = togglePause();
        co_await std::move(pausing);
        if (!self) co_return;
    }
    // A copy of its own keeps the gate alive while it shows, even if the controller goes away
    // meanwhile.
    std::shared_ptr<AdGate> gate = adGate_;
    try {
        auto showing = gate->show();
        co_await std::move(showing);
    } catch (...) {
        if (self) adBreakActive_ = false;
        co_return;
    }
    if (!self) co_return;
    adBreakActive_ = false;
    // Another run may have started during the break; its playback isn't this break's to resume.
    if (token != runToken_ || !engine_) co_return;
    // togglePause() would pause an engine that is already playing, so it is called only if
    // playback still stands.
    if (!playback_.playing) {
        auto resuming = togglePause();
        co_await std::move(resuming);
    }
}
