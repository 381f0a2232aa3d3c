/*
 * Plays the platform player's part for engine tests without any media. initialize() stays
 * suspended until the test calls initialized() or the player is disposed, and report() replaces
 * the current value and signals the change. Play, seek, volume and disposal calls finish at once
 * and are written to a log, which the test shares so that it can still read it after the engine
 * has deleted the player.
 */
#pragma once

#include "app/player/native_video_player.h"
#include "core/util/async_result.h"

// A platform player whose value and initialization the test decides.
class ScriptedNativePlayer : public NativeVideoPlayer {
    Q_OBJECT
public:
    struct Log {
        QList<QUrl> urls;
        QList<bool> hlsHints;
        int plays = 0;
        QList<std::chrono::milliseconds> seeks;
        QList<double> volumes;
        int disposed = 0;
    };

    ScriptedNativePlayer(std::shared_ptr<Log> log, QUrl url, bool hls) : log_(std::move(log))
    {
        log_->urls.append(url);
        log_->hlsHints.append(hls);
    }

    // Completes the initialization, or fails it with the text.
    void initialized(const QString& failure = {}) { init_->complete(failure); }
    void report(const NativePlayerValue& value)
    {
        // Stored before the signal, so a slot that reads value() gets the new one.
        value_ = value;
        emit valueChanged();
    }

    QString name() const override { return QStringLiteral("Guion"); }
    QCoro::Task<void> initialize() override
    {
        auto waiting = init_->wait();
        const std::optional<QString> failure = co_await waiting;
        // An empty text means success; any other becomes the exception's message.
        if (failure && !failure->isEmpty()) throw std::runtime_error(failure->toStdString());
    }
    QCoro::Task<void> seekTo(std::chrono::milliseconds position) override
    {
        log_->seeks.append(position);
        co_return;
    }
    QCoro::Task<void> play() override
    {
        ++log_->plays;
        co_return;
    }
    QCoro::Task<void> pause() override { co_return; }
    QCoro::Task<void> setVolume(double volume) override
    {
        log_->volumes.append(volume);
        co_return;
    }
    bool supportsAudioTrackSelection() const override { return false; }
    QList<MediaTrack> audioTracks() const override { return {}; }
    std::optional<QString> selectedAudioTrack() const override { return std::nullopt; }
    QCoro::Task<void> selectAudioTrack(QString) override { co_return; }
    NativePlayerValue value() const override { return value_; }
    void setVideoSink(QVideoSink*) override {}
    QCoro::Task<void> dispose() override
    {
        ++log_->disposed;
        // Ends an initialize() that is still waiting; without this its caller would stay suspended
        // after the disposal.
        init_->complete(QStringLiteral("cerrado"));
        co_return;
    }

private:
    std::shared_ptr<Log> log_;
    std::shared_ptr<AsyncResult<QString>> init_ = AsyncResult<QString>::make();
    NativePlayerValue value_;
};
