/*
 * Stands in for a playback engine without playing anything: commands are written to a log, and
 * state changes only when a command or the test sets it. open() suspends on a shared result until
 * succeed(), failOpening() or dispose() completes it. The report() overloads store a new value
 * before they emit the matching signal, so a slot that reads the engine back sees the new state.
 */
#pragma once

#include <QList>
#include <QStringList>

#include <memory>

#include "app/player/playback_engine.h"
#include "core/player/playback_exception.h"
#include "core/util/async_result.h"

// An engine whose opening and reports the test decides, for rules that need the fake clock.
class ScriptedEngine : public PlaybackEngine {
public:
    // Held by shared pointer, so the test can read it after an engine is gone and can pass one log
    // to several engines; created and disposed then count across them.
    struct Log {
        QList<StreamRequest> requests;
        QList<double> volumes;
        QList<std::chrono::milliseconds> seeks;
        QStringList audioSelections;
        QList<std::optional<QString>> subtitleSelections;
        int disposed = 0;
        int created = 0;
    };

    explicit ScriptedEngine(std::shared_ptr<Log> log) : log_(std::move(log)) { ++log_->created; }

    void setVideoFit(VideoFit fit) override { fit_ = fit; }
    QCoro::Task<void> open(StreamRequest request) override
    {
        log_->requests.append(request);
        auto waiting = opening_->wait();
        const std::optional<QString> failure = co_await waiting;
        // A null string means success, which is what succeed() passes. An empty but non-null
        // message still fails the opening.
        if (failure && !failure->isNull()) throw PlaybackException(*failure);
        // Set without statusChanged; a test that needs the signal calls report() with the status.
        status_ = EngineStatus::playing;
    }

    // Completes the pending opening, or fails it with the message.
    void succeed(PlaybackState state = {})
    {
        // Stored before the opening completes, so code resumed by it already finds this state. No
        // playbackChanged is emitted here.
        playback_ = state;
        opening_->complete(QString());
    }
    void failOpening(const QString& message) { opening_->complete(message); }

    void report(EngineStatus status)
    {
        status_ = status;
        emit statusChanged();
    }
    void report(PlaybackState state)
    {
        playback_ = state;
        emit playbackChanged();
    }
    void report(MediaTracks tracks)
    {
        tracks_ = tracks;
        emit tracksChanged();
    }
    // Emits nothing; the new text is seen when error() is next read.
    void setError(std::optional<QString> error) { error_ = std::move(error); }

    EngineStatus status() const override { return status_; }
    PlaybackState playback() const override { return playback_; }
    MediaTracks tracks() const override { return tracks_; }
    QCoro::Task<void> play() override
    {
        // Only the playing flag changes, and the signal goes out even if it was already set;
        // status_ stays as it was.
        playback_.playing = true;
        emit playbackChanged();
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        playback_.playing = false;
        emit playbackChanged();
        co_return;
    }
    QCoro::Task<void> seek(std::chrono::milliseconds position) override
    {
        log_->seeks.append(position);
        co_return;
    }
    QCoro::Task<void> setVolume(double volume) override
    {
        log_->volumes.append(volume);
        co_return;
    }
    // Selections take effect and are published, as an engine's would.
    QCoro::Task<void> selectAudio(QString id) override
    {
        log_->audioSelections.append(id);
        tracks_.selectedAudio = id;
        emit tracksChanged();
        co_return;
    }
    QCoro::Task<void> selectSubtitle(std::optional<QString> id) override
    {
        log_->subtitleSelections.append(id);
        tracks_.selectedSubtitle = id;
        emit tracksChanged();
        co_return;
    }
    QCoro::Task<void> applyBuffer(BufferPlan) override { co_return; }
    QUrl view() const override { return {}; }
    std::optional<QString> error() const override { return error_; }
    QCoro::Task<void> dispose() override
    {
        ++log_->disposed;
        // Ends an open() that is still waiting with a PlaybackException, so its caller is not left
        // suspended.
        opening_->complete(QStringLiteral("Reproducción cancelada."));
        co_return;
    }

    VideoFit fit() const { return fit_; }

private:
    std::shared_ptr<Log> log_;
    // Made once per engine and never replaced, so each instance scripts a single opening.
    std::shared_ptr<AsyncResult<QString>> opening_ = AsyncResult<QString>::make();
    EngineStatus status_ = EngineStatus::opening;
    PlaybackState playback_;
    MediaTracks tracks_;
    VideoFit fit_ = VideoFit::original;
    std::optional<QString> error_;
};
