#pragma once

#include <optional>

#include <QPointer>
#include <QStringList>

#include <memory>

#include "app/l10n/app_localizations.h"
#include "app/player/mpv_player.h"
#include "app/player/mpv_video_output.h"
#include "app/player/playback_engine.h"
#include "core/player/diagnostic_line.h"
#include "core/util/async_result.h"

// How an engine's libmpv instance is made.
class MpvPlayerReserve;
class QQuickWindow;

struct MpvEngineSettings {
    // Waiting for the first position above 300 ms after the media was opened.
    std::chrono::milliseconds startTimeout = std::chrono::seconds(20);
    // No view will attach: decode video into the null output at once (tests, benchmarks).
    bool headless = false;
    // Folder of libmpv's disk cache, made on opening; empty: libmpv's own choice.
    QString cacheDirectory;
    // Appended after the base options (tests: ao=null, untimed=yes…).
    MpvPlayer::Options extraOptions;
    // Where instances come from; none: the application's reserve.
    MpvPlayerReserve* reserve = nullptr;
};

// The URL schemes an engine opens; anything else (files, paths, lavfi, edl, memory…) is refused.
bool isPlayableStreamUrl(const QString& url);
// The link as libmpv gets it, or none when refused. Providers' lists hold links with raw
// blanks, `|`, braces or a lone `%`: those are percent-encoded rather than refused.
std::optional<QString> playableStreamUrl(const QString& url);

// Error lines that say nothing about the stream: seeking limits and a codec that could not open
// for a track nobody needs.
bool isBenignMpvMessage(const QString& text);
// The failure text of an opening: the error, then the recent error lines it does not contain.
QString mpvOpenFailure(const QString& text, const QStringList& recentLines);

// The audio and text subtitle tracks of libmpv's lists, labelled, with the selection that "aid"
// and "sid" name (the first audio track when "aid" names none). Picture subtitles are left out:
// the video view only draws text.
MediaTracks mediaTracksFrom(const MpvTrackLists& lists, const std::optional<QString>& aid,
                            const std::optional<QString>& sid, const AppLocalizations& l10n);

// The libmpv engine: one instance per opening attempt, driven on the UI thread.
class MpvPlaybackEngine : public PlaybackEngine, public VideoSized {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player controller")
    // What the video view binds to.
    Q_PROPERTY(QString fitName READ fitName NOTIFY fitChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY videoOutputChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
public:
    explicit MpvPlaybackEngine(MpvEngineSettings settings = {}, QObject* parent = nullptr);
    ~MpvPlaybackEngine() override;

    // The options every instance starts with, before the headless and extra ones.
    static MpvPlayer::Options baseOptions(const QString& cacheDirectory);
    static QString baseDemuxerOptions();
    // Every option an instance of these settings starts with.
    static MpvPlayer::Options startOptions(const MpvEngineSettings& settings);
    // Loads libmpv and starts an instance of these settings on a worker, for the next opening.
    static void prepareAhead(const MpvEngineSettings& settings);
    // Readies the window for its first picture while the program is idle: the video view's
    // type compiled in its QML engine, and the first drawing of a picture done once
    // (MpvVideoWarmup).
    static void prepareView(QQuickWindow* window, const MpvEngineSettings& settings);

    void setVideoFit(VideoFit fit) override;
    VideoFit videoFit() const { return fit_; }
    QCoro::Task<void> open(StreamRequest request) override;

    EngineStatus status() const override { return status_; }
    PlaybackState playback() const override { return playback_; }
    MediaTracks tracks() const override { return tracks_; }

    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> seek(std::chrono::milliseconds position) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> selectAudio(QString id) override;
    QCoro::Task<void> selectSubtitle(std::optional<QString> id) override;
    QCoro::Task<void> applyBuffer(BufferPlan plan) override;

    // MpvVideoView.qml while there is a video output; empty before open() and after dispose().
    QUrl view() const override;
    std::optional<QString> error() const override { return lastError_; }
    std::optional<double> videoAspectRatio() const override;

    QCoro::Task<void> dispose() override;

    // The statistics lines of the running stream; empty without a player.
    QCoro::Task<QList<DiagnosticLine>> diagnostics() override;

    // The libmpv instance, while there is one (tests read options back through it).
    MpvPlayer* player() const { return player_.get(); }

    QString fitName() const { return videoFitName(fit_); }
    // The picture for the views: made by open() unless headless, gone once disposed.
    std::shared_ptr<MpvVideoOutput> videoOutput() const { return disposed_ ? nullptr : output_; }
    bool hasVideo() const { return videoOutput() != nullptr; }
    // How the views fit the picture into their box: "contain", "cover" or "fill".
    void setViewScaling(const QString& scaling);
    QString subtitleText() const { return subtitleText_; }

signals:
    void fitChanged();
    void videoOutputChanged();
    void subtitleTextChanged();

private:
    QCoro::Task<void> openSteps(StreamRequest request);
    // The properties a buffer plan sets; with restoreReadAhead, a plan without read-ahead sets
    // the instance's starting one back.
    QList<QPair<QString, QString>> bufferSettings(const BufferPlan& plan, bool restoreReadAhead) const;
    QCoro::Task<void> refreshTracks();
    QCoro::Task<std::optional<QString>> read(QString name);
    void subscribe();
    void onLog(const MpvLogMessage& message);
    void onError(const QString& text);
    void onPosition(std::chrono::milliseconds position);
    void publish(std::optional<std::chrono::milliseconds> duration, std::optional<bool> playing,
                 std::optional<std::chrono::milliseconds> position, bool refreshBuffer = false);
    void setStatus(EngineStatus status);
    void enableVideo();
    void onSubtitleText(const QString& text);

    MpvEngineSettings settings_;
    EngineStatus status_ = EngineStatus::opening;
    PlaybackState playback_;
    MediaTracks tracks_;
    VideoFit fit_ = VideoFit::original;
    std::unique_ptr<MpvPlayer> player_;
    std::shared_ptr<MpvVideoOutput> output_;
    // Set once a view has made the output's render context.
    std::shared_ptr<AsyncResult<bool>> videoAttached_ = AsyncResult<bool>::make();
    QString subtitleText_;
    QList<QMetaObject::Connection> subscriptions_;
    std::shared_ptr<AsyncResult<bool>> started_; // the first position above 300 ms, or a failure
    std::optional<MpvTrackLists> lastTracks_;
    std::optional<std::chrono::milliseconds> cachedUntil_;
    bool disposed_ = false;
    bool opened_ = false;
    bool openCalled_ = false;
    bool failingOpen_ = false;
    bool endReached_ = false;
    bool waiting_ = false;                                     // libmpv's last buffering report
    std::optional<QPair<QString, QString>> startingReadAhead_; // cache-secs, demuxer-readahead-secs
    std::optional<QString> lastError_;
    QStringList recentErrors_;
};
