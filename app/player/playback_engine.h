#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

#include "core/player/buffer_plan.h"
#include "core/player/diagnostic_line.h"
#include "core/player/playback_values.h"
#include "core/player/video_fit.h"

// Something that knows the shape of its decoded video.
class VideoSized {
public:
    virtual ~VideoSized() = default;
    // Width over height of the decoded video; none while unknown, zero-sized or released.
    virtual std::optional<double> videoAspectRatio() const = 0;
};

// One engine plays one stream for one opening attempt. The player controller creates it, sets
// its fit, opens it, listens to the three change signals only once open() has completed, and
// disposes it; it never calls anything after dispose(). Everything runs on the UI thread.
class PlaybackEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player controller")
public:
    using QObject::QObject;

    virtual void setVideoFit(VideoFit fit) = 0;
    // Completes once the stream plays; fails with PlaybackException (a start time-out, a
    // stream that cannot be opened, or "Reproducción cancelada." when disposed meanwhile).
    virtual QCoro::Task<void> open(StreamRequest request) = 0;

    virtual EngineStatus status() const = 0;
    virtual PlaybackState playback() const = 0;
    virtual MediaTracks tracks() const = 0;

    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> seek(std::chrono::milliseconds position) = 0;
    // 0 (silent) to 1.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    virtual QCoro::Task<void> selectAudio(QString id) = 0;
    // None turns subtitles off.
    virtual QCoro::Task<void> selectSubtitle(std::optional<QString> id) = 0;
    virtual QCoro::Task<void> applyBuffer(BufferPlan plan) = 0;

    // The QML component a surface instantiates to draw this engine's video (the engine is
    // handed to it); empty while the engine has nothing to show.
    virtual QUrl view() const = 0;
    // The message of the last playback error.
    virtual std::optional<QString> error() const = 0;

    // Stops and releases everything; nothing is published afterwards. A second call does nothing.
    virtual QCoro::Task<void> dispose() = 0;

    // The statistics lines of the running stream; none from an engine that keeps no statistics.
    virtual QCoro::Task<QList<DiagnosticLine>> diagnostics() { co_return {}; }

signals:
    void statusChanged();
    void playbackChanged();
    void tracksChanged();
};
