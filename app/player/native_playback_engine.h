#pragma once

#include <QMetaObject>

#include <memory>

#include "app/player/native_video_player.h"
#include "app/player/playback_engine.h"
#include "app/player/player_clock.h"

// A local relay for live HLS streams that the platform engine may hold and closes when it is
// disposed. Nothing makes one; a relay, if one is ever built, listens on loopback only.
class LiveHlsProxy {
public:
    virtual ~LiveHlsProxy() = default;
    // Drops the client's and the server's connections at once, then waits for the server.
    virtual QCoro::Task<void> close() = 0;
};

struct NativeEngineSettings {
    std::shared_ptr<PlayerClock> clock; // none: the system clock
    NativePlayerFactory makePlayer;     // none: Qt Multimedia
    std::chrono::milliseconds startTimeout{20000};
    std::chrono::milliseconds disposeTimeout{10000};
};

// Completed and no longer playing: the end of the media, not a pause at its last frame.
bool nativeReallyEnded(const NativePlayerValue& value);

// The engine on the platform's video player. The engine order never picks it; it is made only
// when its kind is asked for by name.
class NativePlaybackEngine : public PlaybackEngine, public VideoSized {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player controller")
    Q_PROPERTY(QString fitName READ fitName NOTIFY fitChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)
public:
    explicit NativePlaybackEngine(NativeEngineSettings settings = {}, QObject* parent = nullptr);
    ~NativePlaybackEngine() override;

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

    // NativeVideoView.qml while there is a platform player.
    QUrl view() const override;
    std::optional<QString> error() const override { return error_; }
    // This engine never reports one.
    std::optional<double> videoAspectRatio() const override { return std::nullopt; }

    QCoro::Task<void> dispose() override;

    // The view hands over its VideoOutput's sink; null detaches it.
    Q_INVOKABLE void attachVideoSink(QObject* sink);
    QString fitName() const { return videoFitName(fit_); }
    bool hasPicture() const;
    NativeVideoPlayer* platformPlayer() const { return controller_.get(); }
    // A relay to close on disposal.
    void setProxy(std::unique_ptr<LiveHlsProxy> proxy) { proxy_ = std::move(proxy); }
    bool hasProxy() const { return proxy_ != nullptr; }

signals:
    void fitChanged();
    void pictureChanged();

private:
    QCoro::Task<void> openUrl(QString url, StreamRequest request, bool hls);
    QCoro::Task<void> initializeWithin(NativeVideoPlayer* player, std::shared_ptr<bool> alive);
    void throwIfDisposed() const;
    QCoro::Task<void> waitForStart(NativeVideoPlayer* player, std::shared_ptr<bool> alive);
    QCoro::Task<void> verifyMedia(NativeVideoPlayer* player);
    void onValue();
    QCoro::Task<void> loadAudioTracks();
    void setStatus(EngineStatus status);

    std::shared_ptr<PlayerClock> clock_;
    NativePlayerFactory makePlayer_;
    std::chrono::milliseconds startTimeout_;
    std::chrono::milliseconds disposeTimeout_;

    EngineStatus status_ = EngineStatus::opening;
    PlaybackState playback_;
    VideoFit fit_ = VideoFit::original;
    MediaTracks tracks_;
    std::unique_ptr<NativeVideoPlayer> controller_;
    std::unique_ptr<LiveHlsProxy> proxy_;
    bool disposed_ = false;
    std::optional<QString> error_;
    bool hadPicture_ = false;
    QMetaObject::Connection valueWatch_;
    // Shared with running coroutines: false once the engine is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Completed by dispose so that a waiting initialization ends at once.
    std::function<void()> cancelInit_;
};
