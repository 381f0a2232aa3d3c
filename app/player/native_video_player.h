#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/player/playback_values.h"

class QVideoSink;

// What the platform engine reads of its video player at one moment.
struct NativePlayerValue {
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    QSize size; // of the picture; empty while there is none
    bool isPlaying = false;
    bool isBuffering = false;
    bool isCompleted = false;
    std::optional<QString> errorDescription;
};

// A platform video player for one network stream. Its value changes are announced on the UI
// thread by valueChanged().
class NativeVideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Short name for console lines.
    virtual QString name() const = 0;
    // Prepares the stream; fails with a description when it cannot be opened.
    virtual QCoro::Task<void> initialize() = 0;
    virtual QCoro::Task<void> seekTo(std::chrono::milliseconds position) = 0;
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    // 0 to 1.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    virtual bool supportsAudioTrackSelection() const = 0;
    virtual QList<MediaTrack> audioTracks() const = 0;
    virtual std::optional<QString> selectedAudioTrack() const = 0;
    virtual QCoro::Task<void> selectAudioTrack(QString id) = 0;
    virtual NativePlayerValue value() const = 0;
    // Where the view wants the frames; none detaches it.
    virtual void setVideoSink(QVideoSink* sink) = 0;
    virtual QCoro::Task<void> dispose() = 0;

signals:
    void valueChanged();
};

// A platform player made for a URL, a format hint (HLS or none) and the request headers.
using NativePlayerFactory =
    std::function<std::unique_ptr<NativeVideoPlayer>(QUrl url, bool hls, QMap<QString, QString> headers)>;
