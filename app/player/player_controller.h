#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/player/ad_gate.h"
#include "app/player/channel_ref.h"
#include "app/player/playback_engine.h"
#include "app/player/player_clock.h"
#include "app/player/player_phase.h"
#include "core/models/channel.h"
#include "core/player/buffer_tuner.h"
#include "core/player/diagnostic_line.h"
#include "core/player/engine_policy.h"
#include "core/player/video_fit.h"

class PlayerPreferences;

// Makes a new engine of a kind for one opening attempt.
using EngineFactory = std::function<std::unique_ptr<PlaybackEngine>(EngineKind kind)>;

// An outside check of a stream's URL: network, unavailable or no verdict; never fails.
using ReachabilityProbe = std::function<QCoro::Task<std::optional<PlaybackFailure>>(QString url)>;
// What the stream's server does with a request; none when it cannot tell. Never fails.
using ServerAnswerProbe = std::function<QCoro::Task<std::optional<ServerAnswer>>(QString url)>;
struct PlayerProbes {
    ReachabilityProbe networkOnly; // empty: probeNetworkOnly
    ReachabilityProbe channel;     // empty: probeChannelReachability
    ServerAnswerProbe answer;      // empty: probeServerAnswer with a short wait
};

// When a stream counts as stalled and as lost. Tests may shorten these, never the reconnect waits.
struct PlayerRecoveryLimits {
    std::chrono::milliseconds stallWatchInterval{2000};
    std::chrono::milliseconds interruptionAfter{2000}; // no progress while buffering
    std::chrono::milliseconds lostAfter{15000};
};

struct PlayerControllerOptions {
    std::shared_ptr<AdGate> adGate;           // none in this program: every ad step is skipped
    std::function<void(bool)> onAwakeChanged; // the display-awake request turned on or off
    bool lite = false;                        // changes nothing about which engine plays
    PlayerPreferences* preferences = nullptr; // not owned; none: the controller's own, in memory
    std::shared_ptr<PlayerClock> clock;       // none: the system clock
    PlayerProbes probes;
    PlayerRecoveryLimits limits;
};

// The observable state machine of one player: opens an entry through an engine, listens to it,
// publishes a phase and what the player view shows, and keeps the display awake while something
// plays. Every operation runs on the UI thread; none throws to its caller. Asynchronous work
// carries the run token it started with and stops at its next check once a newer play, stop or
// dispose has taken over.
class PlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(QString currentUrl READ currentUrl NOTIFY changed)
    Q_PROPERTY(ChannelRef currentEntry READ currentEntry NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    Q_PROPERTY(QString failureDetail READ failureDetailText NOTIFY changed)
    Q_PROPERTY(QString failure READ failureName NOTIFY changed)
    Q_PROPERTY(QString serverAnswer READ serverAnswerName NOTIFY changed)
    Q_PROPERTY(bool loop READ loop NOTIFY changed)
    Q_PROPERTY(QString note READ noteText NOTIFY changed)
    Q_PROPERTY(int retries READ retries NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(QString fit READ fitName NOTIFY changed)
    Q_PROPERTY(bool ended READ ended NOTIFY changed)
    Q_PROPERTY(bool seeking READ seeking NOTIFY changed)
    // Where a supervised seek goes; -1 while unknown.
    Q_PROPERTY(double seekTargetMs READ seekTargetMs NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    Q_PROPERTY(QUrl view READ view NOTIFY changed)
    // The current engine, for the view its `view` component draws.
    Q_PROPERTY(PlaybackEngine* engineObject READ engine NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    // Milliseconds as doubles: QML has no typed 64-bit integer.
    Q_PROPERTY(double positionMs READ positionMs NOTIFY playbackChanged)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY playbackChanged)
    Q_PROPERTY(QVariantList audioTracks READ audioTrackList NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTrackList NOTIFY tracksChanged)
    Q_PROPERTY(QString selectedAudio READ selectedAudioId NOTIFY tracksChanged)
    Q_PROPERTY(QString selectedSubtitle READ selectedSubtitleId NOTIFY tracksChanged)
    Q_PROPERTY(bool subtitlesSupported READ subtitlesSupported NOTIFY tracksChanged)
    Q_PROPERTY(bool upNextHidden READ upNextHidden NOTIFY changed)
    Q_PROPERTY(bool autoNextCancelled READ autoNextCancelled NOTIFY changed)
    // Changes with the position, so it follows the playback's notifications.
    Q_PROPERTY(bool inCredits READ inCredits NOTIFY playbackChanged)

public:
    // The most trace lines kept: one per engine attempt.
    static constexpr int maxTraceLines = 6;
    // Shown when no engine said why the opening failed.
    static QString genericFailureText();

    explicit PlayerController(EngineFactory engineFactory, PlayerControllerOptions options = {},
                              QObject* parent = nullptr);
    ~PlayerController() override;

    // Starts the entry from scratch; a start above 3 s opens a non-live entry there.
    QCoro::Task<void> play(ChannelPtr entry,
                           std::chrono::milliseconds startAt = std::chrono::milliseconds(0));
    // Ends playback and returns to idle; tuners, volume, mute and fit stay.
    QCoro::Task<void> stop();
    // The current entry again, from where it was (from zero when live or ended).
    QCoro::Task<void> retry();
    // The current entry again from zero.
    QCoro::Task<void> replay();
    // Cancels everything; the controller is not used afterwards.
    void dispose();

    Q_INVOKABLE void requestStop();
    Q_INVOKABLE void requestRetry();
    Q_INVOKABLE void requestReplay();

    // The entry has the current entry's URL and is being opened, played or reopened.
    bool isActiveOn(const Channel& entry) const;

    PlayerPhase phase() const { return phase_; }
    QString phaseName() const { return playerPhaseName(phase_); }
    const ChannelPtr& current() const { return current_; }
    bool hasCurrent() const { return current_ != nullptr; }
    QString currentName() const { return current_ ? current_->name() : QString(); }
    QString currentUrl() const { return current_ ? current_->url() : QString(); }
    ChannelRef currentEntry() const { return ChannelRef(current_); }
    PlaybackEngine* engine() const { return engine_.get(); }
    QObject* engineObject() const { return engine_.get(); }
    std::optional<EngineKind> engineKind() const { return engineKind_; }
    // The preferences it reads: the ones it was given, or its own in memory.
    PlayerPreferences* preferences() const { return preferences_; }
    // The time its timers run on; overlays that count down share it.
    const std::shared_ptr<PlayerClock>& clock() const { return clock_; }
    const std::shared_ptr<AdGate>& adGate() const { return adGate_; }
    bool lite() const { return lite_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    QString errorMessageText() const { return errorMessage_.value_or(QString()); }
    const std::optional<QString>& failureDetail() const { return failureDetail_; }
    QString failureDetailText() const { return failureDetail_.value_or(QString()); }
    PlaybackFailure failure() const { return failure_; }
    // What the server did when an opening failed with no telling message: cut or silent, else none.
    std::optional<ServerAnswer> serverAnswer() const { return serverAnswer_; }
    QString serverAnswerName() const;
    QString failureName() const;
    bool loop() const { return loop_; }
    const std::optional<QString>& note() const { return note_; }
    QString noteText() const { return note_.value_or(QString()); }
    int retries() const { return retries_; }
    double volume() const { return volume_; }
    bool muted() const { return muted_; }
    VideoFit fit() const { return fit_; }
    QString fitName() const { return videoFitName(fit_); }
    bool ended() const { return ended_; }
    bool seeking() const { return seeking_; }
    std::optional<std::chrono::milliseconds> seekTarget() const { return seekTarget_; }
    double seekTargetMs() const { return seekTarget_ ? double(seekTarget_->count()) : -1.0; }
    bool seekMayBeIgnored() const { return mayBeIgnored_; }
    bool awake() const { return awake_; }
    const QStringList& trace() const { return trace_; }

    // Live by the current entry's URL; without one, by the playback's length.
    bool isLive() const;
    QUrl view() const;
    // How long the current entry has actually played since play().
    std::chrono::milliseconds watched() const;
    // Where a movie stands, for its resume point: what playback reached or a seek asked for,
    // never the length a failed seek leaves the engine showing.
    std::chrono::milliseconds standsAt() const { return resumeAt_; }
    BufferPlan bufferPlan() const;
    int bufferLevel() const;

    const PlaybackState& playback() const { return playback_; }
    const MediaTracks& tracks() const { return tracks_; }
    bool playing() const { return playback_.playing; }
    qint64 positionMs() const { return playback_.position.count(); }
    qint64 durationMs() const { return playback_.duration.count(); }
    QVariantList audioTrackList() const;
    QVariantList subtitleTrackList() const;
    QString selectedAudioId() const { return tracks_.selectedAudio.value_or(QString()); }
    QString selectedSubtitleId() const { return tracks_.selectedSubtitle.value_or(QString()); }
    bool subtitlesSupported() const { return tracks_.subtitlesSupported; }

    // Quality of the running stream, for the signal indicator. Reading them drops records older
    // than they look back.
    std::optional<std::chrono::milliseconds> bufferAhead();
    std::optional<std::chrono::milliseconds> bufferPeak();
    int recentInterruptions();
    // 1 to 5.
    int signalBars();
    int loopCount() const { return loopCount_; }

    // Pauses a playing engine (the user's own pause) or resumes it.
    QCoro::Task<void> togglePause();
    // Clamped to 0 … 1; unmutes. Volume and mute are not stored.
    QCoro::Task<void> setVolume(double volume);
    QCoro::Task<void> toggleMute();
    // Shown at once and stored.
    QCoro::Task<void> setVideoFit(VideoFit fit);

    // Within 0 and a known duration; nothing for a live stream. Supervised until the engine
    // plays past the target.
    QCoro::Task<void> seekTo(std::chrono::milliseconds target);
    QCoro::Task<void> seekBy(std::chrono::milliseconds offset);

    // The user's track choices; each stores its language as the preference.
    QCoro::Task<void> selectAudio(QString id);
    // None turns subtitles off (stored as "off").
    QCoro::Task<void> selectSubtitle(std::optional<QString> id);
    // The next audio track, wrapping; its label, or none with fewer than two tracks.
    QCoro::Task<std::optional<QString>> cycleAudio();
    // Off, first, …, last, off; the label of the track now on, or none.
    QCoro::Task<std::optional<QString>> cycleSubtitles();

    // The statistics lines of the current engine: libmpv's, or none for any other engine, for
    // no engine and when reading them fails.
    QCoro::Task<QList<DiagnosticLine>> diagnostics();

    // Up-next flags of the current entry; play() clears both.
    Q_INVOKABLE void hideUpNext();
    Q_INVOKABLE void cancelAutoNext();
    bool upNextHidden() const;
    bool autoNextCancelled() const;
    // A non-live entry of 5 minutes or more playing within its end-credits window.
    bool inCredits() const;
    // 60 s for a series episode, the library's credits window otherwise.
    std::chrono::milliseconds creditsWindow(std::chrono::milliseconds duration) const;

    // For the screens: the same operations without waiting.
    Q_INVOKABLE void requestTogglePause();
    Q_INVOKABLE void requestSeekTo(qint64 positionMs);
    Q_INVOKABLE void requestSeekBy(qint64 offsetMs);
    Q_INVOKABLE void requestSetVolume(double volume);
    Q_INVOKABLE void requestToggleMute();
    // A fit by its stored name; unknown names are ignored.
    Q_INVOKABLE void requestSetVideoFit(const QString& fitName);
    Q_INVOKABLE void requestSelectAudio(const QString& id);
    // An empty id turns subtitles off.
    Q_INVOKABLE void requestSelectSubtitle(const QString& id);

    // Live unless the URL is a movie or series path or a direct media file.
    static bool isLiveEntry(const Channel& entry);
    // The URL's host in lower case, or empty.
    static QString hostOf(const QString& url);

signals:
    void changed();
    // Only on a real change of the copy of the engine's values.
    void playbackChanged();
    void tracksChanged();

public:
    // How one engine's opening ended.
    struct OpenOutcome;

private:
    struct Loss {
        PlayerClock::TimePoint time;
        std::optional<std::chrono::milliseconds> position;
        std::chrono::milliseconds playedFor{0};
        std::chrono::milliseconds target{0};
    };
    struct Sample {
        PlayerClock::TimePoint time;
        std::chrono::milliseconds value{0};
    };

    QCoro::Task<void> run(ChannelPtr entry, bool reconnect, std::chrono::milliseconds startAt);
    QCoro::Task<void> settleFailure(int token, ChannelPtr entry, bool reconnect,
                                    std::chrono::milliseconds startAt, std::optional<OpenOutcome> lastFailure,
                                    bool formatSeen, bool networkDown);
    bool isCurrentRun(int token) const { return token == runToken_ && !disposed_; }

    void notify();
    void syncAwake();
    void setPlayback(const PlaybackState& state);
    void setTracks(const MediaTracks& tracks);
    void addTrace(const QString& line);
    void stopTimers();
    void startWatching();
    std::chrono::milliseconds reconnectDelay() const;

    void attach(PlaybackEngine* engine);
    void detach(PlaybackEngine* engine);

    void onEngineStatus();
    void onEnginePlayback();
    void onEngineTracks();
    // True when a movie of known length ends well before it (more than 3 s or 1 % short): a lost
    // stream rather than its end.
    bool endsShort() const;
    // Whether a reported position may be taken as where the movie stands: not while a seek we
    // asked for is under way, nor while the engine sits where a failed seek left it.
    bool positionTrusted(const PlaybackState& state);
    void syncPlayClock();
    void checkRetryReset();
    void onEngineEnded();
    void recordSamples(const PlaybackState& state, const PlaybackState& previous);
    void watchSilentEnd(const PlaybackState& state);
    void checkStall();
    void stallEnded(PlayerClock::duration length);
    void retune(bool changed);
    void checkLoopHealed();
    void forgetLoop();
    void onLost(const QString& text);
    bool isRepeatedLoss(std::optional<std::chrono::milliseconds> position,
                        std::chrono::milliseconds playedFor, PlayerClock::TimePoint at) const;
    std::chrono::milliseconds skipTarget(std::chrono::milliseconds from,
                                         std::chrono::milliseconds wanted) const;
    void retryAfterLoss(const QString& text, std::chrono::milliseconds startAt, std::optional<QString> note);
    void giveUp(const QString& text, PlaybackFailure failure, bool loop);
    QString failureText(const QString& text) const;
    static bool isProviderRejection(const QString& text);
    void pruneQuality(PlayerClock::TimePoint at);
    std::optional<double> playbackRate(PlayerClock::TimePoint at) const;
    std::chrono::milliseconds noProgressFor(PlayerClock::TimePoint at) const;
    void adTick();
    QCoro::Task<void> adBreakNow();

    void beginSeek(std::chrono::milliseconds target, bool mayBeIgnored);
    void checkSeekProgress(const PlaybackState& state);
    void endSeek();
    void applyTrackPreferences();
    void applyVolume();
    // Waits for a store write and ignores its failure.
    static QCoro::Task<void> remember(QCoro::Task<void> write);

    BufferTuner& tunerFor(const Channel& entry);
    QString lostKey(const Channel& entry) const;
    bool nearEnd(const PlaybackState& state) const;
    PlayerClock::TimePoint now() const { return clock_->now(); }

    EngineFactory engineFactory_;
    std::shared_ptr<AdGate> adGate_;
    std::function<void(bool)> onAwakeChanged_;
    bool lite_ = false;
    std::unique_ptr<PlayerPreferences> ownPreferences_;
    PlayerPreferences* preferences_ = nullptr;
    std::shared_ptr<PlayerClock> clock_;
    PlayerProbes probes_;
    PlayerRecoveryLimits limits_;

    PlayerPhase phase_ = PlayerPhase::idle;
    ChannelPtr current_;
    std::unique_ptr<PlaybackEngine> engine_;
    std::optional<EngineKind> engineKind_;
    std::optional<QString> errorMessage_;
    std::optional<QString> failureDetail_;
    PlaybackFailure failure_ = PlaybackFailure::none;
    std::optional<ServerAnswer> serverAnswer_;
    bool loop_ = false;
    std::optional<QString> note_;
    int retries_ = 0;
    double volume_ = 1.0;
    bool muted_ = false;
    VideoFit fit_ = VideoFit::original;
    bool ended_ = false;
    bool seeking_ = false;
    std::optional<std::chrono::milliseconds> seekTarget_;
    PlaybackState playback_;
    MediaTracks tracks_;

    int runToken_ = 0;
    bool disposed_ = false;
    bool awake_ = false;
    std::chrono::milliseconds resumeAt_{0};
    // Where the engine sat when a seek we asked for ended without getting there (a reopening
    // whose seek met a refusal reports the whole length, stopped): no position is taken until
    // playback moves on from it.
    std::optional<std::chrono::milliseconds> doubtfulAt_;
    // Time the current attempt has really played: a stream stuck where it failed never counts
    // as having played a while, however long it sits there.
    PlayerStopwatch playClock_;
    bool retryResetPending_ = false;
    std::chrono::milliseconds knownDuration_{0};
    bool livePlayed_ = false;
    bool vodPlayed_ = false;
    std::optional<std::chrono::milliseconds> liveBaseline_;
    bool liveEdgeNext_ = false;
    QStringList trace_;
    QHash<QString, QSet<EngineKind>> lostEngines_;
    std::map<QString, BufferTuner> tuners_;
    BufferTuner* tuner_ = nullptr;
    PlayerStopwatch watchClock_;
    std::optional<PlayerClock::TimePoint> lastProgressAt_;
    std::optional<PlayerClock::TimePoint> bufferingSince_;
    std::optional<PlayerClock::TimePoint> startedAt_;
    bool stallCounted_ = false;
    QList<Loss> losses_;
    int loopCount_ = 0;
    QList<PlayerClock::TimePoint> interruptions_;
    QList<PlayerClock::TimePoint> reconnects_;
    QList<PlayerClock::TimePoint> longStalls_;
    QList<Sample> bufferSamples_; // buffered ahead while playing
    QList<Sample> liveSamples_;   // positions of a playing live stream, last 20 s

    bool seekReached_ = false;
    bool seekSawBuffering_ = false;
    bool mayBeIgnored_ = false;
    std::optional<std::chrono::milliseconds> seekBaseline_;
    bool audioApplied_ = false;
    bool subtitlesApplied_ = false;
    bool userPaused_ = false;
    std::optional<QString> upNextHiddenFor_;
    std::optional<QString> autoNextCancelledFor_;
    bool adBreakActive_ = false;

    std::unique_ptr<PlayerTimer> stallWatch_;
    std::unique_ptr<PlayerTimer> retryReset_;
    std::unique_ptr<PlayerTimer> adTick_;
    std::unique_ptr<PlayerTimer> networkProbeTimer_;
    std::unique_ptr<PlayerTimer> silentEnd_;
    std::unique_ptr<PlayerTimer> seekSettle_;
    std::unique_ptr<PlayerTimer> seekTimeout_;
};
