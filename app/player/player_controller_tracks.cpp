// The player controller's operations on a playing stream: tracks and their stored languages,
// seeks, up-next flags and the credits window.
#include "player_controller.h"

#include "app/player/player_preferences.h"
#include "core/library/watch_progress.h"
#include "core/models/content_kind.h"
#include "core/player/track_description.h"
#include "core/util/start_detached.h"

using namespace std::chrono_literals;

namespace {

// Stored in place of a subtitle language once the user turns subtitles off, which keeps that
// choice apart from having no stored language.
const QString tracksOffLanguage = QStringLiteral("off");
constexpr std::chrono::milliseconds tracksMinCreditsLength = 300s;
constexpr std::chrono::milliseconds tracksSeriesCreditsWindow = 60s;
// A seek this far before the end leaves the end behind.
constexpr std::chrono::milliseconds tracksEndMargin = 3s;

// No id and an id that is not in the list both give nullopt, so the cycling methods start over
// from the first track in either case.
std::optional<qsizetype> tracksIndexOf(const QList<MediaTrack>& list, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == *id) return i;
    return std::nullopt;
}

// The first match in list order wins. The pointer goes into the caller's list and holds only while
// that list is unchanged.
const MediaTrack* tracksMatching(const QList<MediaTrack>& list, const QString& language)
{
    for (const MediaTrack& track : list)
        if (sameLanguage(track.language, language)) return &track;
    return nullptr;
}

} // namespace

// ---- Stored languages -----------------------------------------------------------------------

void PlayerController::applyTrackPreferences()
{
    // Audio and subtitles are each settled once, under separate flags, so this can run again as
    // tracks arrive. The user's own choice sets the same flags, and a stored language then no
    // longer overrides it.
    if (!engine_) return;
    if (!tracks_.audio.isEmpty() && !audioApplied_) {
        // Set before the preference is read: with no stored language or no matching track, audio
        // still counts as settled.
        audioApplied_ = true;
        if (const std::optional<QString> language = preferences_->audioLanguage()) {
            const MediaTrack* track = tracksMatching(tracks_.audio, *language);
            if (track && tracks_.selectedAudio != track->id)
                startDetached(engine_->selectAudio(track->id),
                              QStringLiteral("No se pudo elegir el audio guardado"));
        }
    }
    if (!tracks_.subtitlesSupported || tracks_.isEmpty() || subtitlesApplied_) return;
    const std::optional<QString> language = preferences_->subtitleLanguage();
    // The flag stays unset here, so a later call reads the preference again.
    if (!language) return;
    // Handled before the check for an empty subtitle list, because switching off needs no matching
    // track.
    if (*language == tracksOffLanguage) {
        subtitlesApplied_ = true;
        if (tracks_.selectedSubtitle)
            startDetached(engine_->selectSubtitle(std::nullopt),
                          QStringLiteral("No se pudieron quitar los subtítulos"));
        return;
    }
    // Audio tracks may be listed while subtitles are not. Leaving the flag unset lets a later call
    // match the language.
    if (tracks_.subtitles.isEmpty()) return;
    subtitlesApplied_ = true;
    const MediaTrack* track = tracksMatching(tracks_.subtitles, *language);
    if (track && tracks_.selectedSubtitle != track->id)
        startDetached(engine_->selectSubtitle(track->id),
                      QStringLiteral("No se pudieron elegir los subtítulos guardados"));
}

// ---- The user's choice ----------------------------------------------------------------------

QCoro::Task<void> PlayerController::selectAudio(QString id)
{
    if (!engine_) co_return;
    QPointer<PlayerController> self(this);
    // Set before the wait, so applyTrackPreferences cannot put the stored language back while the
    // engine is switching.
    audioApplied_ = true;
    // Looked up before the wait, since tracks_ may change by the time the engine answers.
    const std::optional<MediaTrack> track = tracks_.audioById(id);
    try {
        auto selecting = engine_->selectAudio(id);
        co_await std::move(selecting);
    } catch (...) {
        // A selection that failed is not stored as a preference.
        co_return;
    }
    // The controller may be gone after the wait, so self is tested before preferences_ is touched.
    // A track without a language leaves the stored one as it was.
    if (!self || !track || !track->language) co_return;
    auto storing = remember(preferences_->setAudioLanguage(*track->language));
    co_await std::move(storing);
}

QCoro::Task<void> PlayerController::selectSubtitle(std::optional<QString> id)
{
    if (!engine_) co_return;
    QPointer<PlayerController> self(this);
    subtitlesApplied_ = true;
    // No id stores "off", the id of a track in "es" stores "es", and an unknown id or a track
    // without a language stores nothing.
    std::optional<QString> language = tracksOffLanguage;
    if (id) {
        const std::optional<MediaTrack> track = tracks_.subtitleById(*id);
        language = track ? track->language : std::nullopt;
    }
    try {
        auto selecting = engine_->selectSubtitle(id);
        co_await std::move(selecting);
    } catch (...) {
        co_return;
    }
    if (!self || !language) co_return;
    auto storing = remember(preferences_->setSubtitleLanguage(*language));
    co_await std::move(storing);
}

QCoro::Task<std::optional<QString>> PlayerController::cycleAudio()
{
    // A copy, so that the index and the label stay valid whatever happens to tracks_ during the
    // wait.
    const QList<MediaTrack> audio = tracks_.audio;
    if (audio.size() < 2) co_return std::nullopt;
    const std::optional<qsizetype> at = tracksIndexOf(audio, tracks_.selectedAudio);
    // Wraps around: with 3 tracks, index 2 leads to (2 + 1) % 3 = 0. An unknown selection also
    // leads to 0.
    const MediaTrack next = audio[at ? (*at + 1) % audio.size() : 0];
    auto selecting = selectAudio(next.id);
    co_await std::move(selecting);
    co_return next.label;
}

QCoro::Task<std::optional<QString>> PlayerController::cycleSubtitles()
{
    const QList<MediaTrack> subtitles = tracks_.subtitles;
    if (subtitles.isEmpty()) co_return std::nullopt;
    const std::optional<qsizetype> at = tracksIndexOf(subtitles, tracks_.selectedSubtitle);
    // Off is one more stop after the last track. With 2 tracks the cycle is 0, 1, off (next is 2,
    // past the end), then 0 again, because off has no index.
    const qsizetype next = at ? *at + 1 : 0;
    if (next < subtitles.size()) {
        auto selecting = selectSubtitle(subtitles[next].id);
        co_await std::move(selecting);
        co_return subtitles[next].label;
    }
    auto turningOff = selectSubtitle(std::nullopt);
    co_await std::move(turningOff);
    co_return std::nullopt;
}

// Swallows a failed write, so a track change that already worked does not fail because its
// language could not be stored.
QCoro::Task<void> PlayerController::remember(QCoro::Task<void> write)
{
    try {
        co_await std::move(write);
    } catch (...) {
    }
}

// ---- Seeks ----------------------------------------------------------------------------------

QCoro::Task<void> PlayerController::seekTo(std::chrono::milliseconds target)
{
    if (!engine_ || isLive()) co_return;
    QPointer<PlayerController> self(this);
    // The upper limit applies only when the duration is above 0. With 100 s, a target of -5 s
    // becomes 0 and 120 s becomes 100 s.
    const std::chrono::milliseconds duration = playback_.duration;
    target = std::max(target, 0ms);
    if (duration > 0ms) target = std::min(target, duration);
    // With a duration of 100 s, seeking to 96 s leaves 4 s and clears the flag, while 97 s leaves
    // exactly 3 s and keeps it. This comes before beginSeek so that whoever it notifies sees the
    // new value.
    if (ended_ && duration - target > tracksEndMargin) ended_ = false;
    beginSeek(target, false); // notifies
    userPaused_ = false;
    PlaybackEngine* engine = engine_.get();
    try {
        auto seeking = engine->seek(target);
        co_await std::move(seeking);
    } catch (...) {
        // The engine may have been replaced during the wait. A failure of the old one must not end
        // a seek that belongs to the new one.
        if (self && engine_.get() == engine) endSeek();
    }
}

QCoro::Task<void> PlayerController::seekBy(std::chrono::milliseconds offset)
{
    if (isLive()) co_return;
    // The sum may fall outside the stream, as with 5 s - 10 s = -5 s; seekTo brings it back into
    // range.
    auto seeking = seekTo(playback_.position + offset);
    co_await std::move(seeking);
}

// ---- Up next --------------------------------------------------------------------------------

void PlayerController::hideUpNext()
{
    // The flag is the entry's URL rather than a bool, so it stops applying by itself when an entry
    // with another URL plays. Repeated calls notify nobody.
    if (!current_ || upNextHiddenFor_ == current_->url()) return;
    upNextHiddenFor_ = current_->url();
    notify();
}

void PlayerController::cancelAutoNext()
{
    // Kept by URL as in hideUpNext, but separately: hiding the panel does not cancel the automatic
    // next entry.
    if (!current_ || autoNextCancelledFor_ == current_->url()) return;
    autoNextCancelledFor_ = current_->url();
    notify();
}

bool PlayerController::upNextHidden() const
{
    return current_ && upNextHiddenFor_ == current_->url();
}

bool PlayerController::autoNextCancelled() const
{
    return current_ && autoNextCancelledFor_ == current_->url();
}

bool PlayerController::inCredits() const
{
    if (!current_ || isLiveEntry(*current_)) return false;
    if (phase_ != PlayerPhase::playing && phase_ != PlayerPhase::buffering) return false;
    const PlaybackState& state = playback_;
    // Also rules out an unknown duration of 0 and a stream that has not moved yet.
    if (state.duration < tracksMinCreditsLength || state.position <= 0ms) return false;
    // For a series entry of 2400 s the window is 60 s, so this turns true at 2340 s.
    return state.duration - state.position <= creditsWindow(state.duration);
}

std::chrono::milliseconds PlayerController::creditsWindow(std::chrono::milliseconds duration) const
{
    // Series use a fixed window whatever their length; everything else shares the rule of
    // WatchProgress.
    if (current_ && contentKindOfUrl(current_->url()) == ContentKind::series)
        return tracksSeriesCreditsWindow;
    return WatchProgress::creditsWindow(duration);
}

// ---- For the screens ------------------------------------------------------------------------

void PlayerController::requestTogglePause()
{
    // A QCoro task starts when called and runs on after its Task object is dropped, so these
    // request methods return without waiting for the result.
    auto toggling = togglePause();
}

void PlayerController::requestSeekTo(qint64 positionMs)
{
    auto seeking = seekTo(std::chrono::milliseconds(positionMs));
}

void PlayerController::requestSeekBy(qint64 offsetMs)
{
    auto seeking = seekBy(std::chrono::milliseconds(offsetMs));
}

void PlayerController::requestSetVolume(double volume)
{
    auto setting = setVolume(volume);
}

void PlayerController::requestToggleMute()
{
    auto toggling = toggleMute();
}

void PlayerController::requestSetVideoFit(const QString& fitName)
{
    // A name that matches no fit changes nothing.
    for (const VideoFit fit : allVideoFits()) {
        if (videoFitName(fit) == fitName) {
            auto setting = setVideoFit(fit);
            return;
        }
    }
}

void PlayerController::requestSelectAudio(const QString& id)
{
    auto selecting = selectAudio(id);
}

void PlayerController::requestSelectSubtitle(const QString& id)
{
    // The screens pass a plain string, so an empty one stands for no subtitles.
    auto selecting = selectSubtitle(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}
