#pragma once

#include <QPointer>

#include "app/player/native_video_player.h"
#include "core/util/async_result.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoFrame;

// The platform player on Qt Multimedia's FFmpeg backend: QMediaPlayer, its pictures into a
// QVideoSink (passed on to the view's sink once one attaches) and its sound through QAudioOutput.
class QtMultimediaVideoPlayer : public NativeVideoPlayer {
    Q_OBJECT
public:
    // Chooses the FFmpeg backend unless QT_MEDIA_BACKEND already names one; effective only
    // before the first player of the process.
    static void chooseBackend();

    // Qt Multimedia sends no custom request headers: `headers` are not used.
    QtMultimediaVideoPlayer(QUrl url, bool hls, QMap<QString, QString> headers, QObject* parent = nullptr);
    ~QtMultimediaVideoPlayer() override;

    QString name() const override { return QStringLiteral("QMediaPlayer"); }
    QCoro::Task<void> initialize() override;
    QCoro::Task<void> seekTo(std::chrono::milliseconds position) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> setVolume(double volume) override;
    bool supportsAudioTrackSelection() const override;
    QList<MediaTrack> audioTracks() const override;
    std::optional<QString> selectedAudioTrack() const override;
    QCoro::Task<void> selectAudioTrack(QString id) override;
    NativePlayerValue value() const override;
    void setVideoSink(QVideoSink* sink) override;
    QCoro::Task<void> dispose() override;

private:
    void forwardFrame(const QVideoFrame& frame);

    QUrl url_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QPointer<QVideoSink> viewSink_;
    QSize pictureSize_;
    // The pending initialization's outcome; disposal ends it.
    std::shared_ptr<AsyncResult<QString>> initializing_;
};
