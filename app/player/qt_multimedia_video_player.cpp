/*
 * Plays one URL through QMediaPlayer and offers its state as a NativePlayerValue. The player's
 * signals are folded into one valueChanged, after which a listener reads value() afresh. Frames
 * arrive at an inner sink and are passed on to the view's sink, so the view can change during
 * playback and the picture size can be taken from the frames. initialize sets the source and waits
 * for an outcome; dispose and the destructor end that wait with a message. Audio tracks are
 * identified by their index written as text.
 */
#include "app/player/qt_multimedia_video_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QLocale>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include <stdexcept>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/playback_labels.h"
#include "core/player/track_description.h"
#include "core/util/async_result.h"

// Qt picks its backend when multimedia is first used, so the constructor calls this before
// creating any player object. A value already set in the environment is kept.
void QtMultimediaVideoPlayer::chooseBackend()
{
    // The FFmpeg backend reads HTTP, HLS, H.264 and AAC with what Qt Multimedia already
    // links; the GStreamer one would need a set of plugin packages.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QtMultimediaVideoPlayer::QtMultimediaVideoPlayer(QUrl url, bool hls, QMap<QString, QString> headers,
                                                 QObject* parent)
    : NativeVideoPlayer(parent), url_(std::move(url))
{
    Q_UNUSED(hls);     // the backend tells HLS by itself
    Q_UNUSED(headers); // QMediaPlayer has no way to send them
    chooseBackend();
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    sink_ = new QVideoSink(this);
    // Without a sound device the backend's clock would wait for sound that never plays.
    if (!QMediaDevices::audioOutputs().isEmpty()) player_->setAudioOutput(audio_);
    player_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &QtMultimediaVideoPlayer::forwardFrame);
    const auto changed = [this] { emit valueChanged(); };
    connect(player_, &QMediaPlayer::positionChanged, this, changed);
    connect(player_, &QMediaPlayer::durationChanged, this, changed);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, changed);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, changed);
    connect(player_, &QMediaPlayer::errorOccurred, this, changed);
    connect(player_, &QMediaPlayer::tracksChanged, this, changed);
}

QtMultimediaVideoPlayer::~QtMultimediaVideoPlayer()
{
    // A waiting initialization ends without touching this object again.
    if (initializing_) initializing_->complete(QStringLiteral("Reproducción cancelada."));
    if (player_) player_->stop();
}

QCoro::Task<void> QtMultimediaVideoPlayer::initialize()
{
    auto ready = AsyncResult<QString>::make();
    initializing_ = ready;
    // An empty text means success, any other text is the reason for the failure. Statuses not
    // listed, such as LoadingMedia, leave the wait open until the next signal.
    const auto check = [this, ready] {
        if (player_->error() != QMediaPlayer::NoError) {
            ready->complete(player_->errorString().isEmpty() ? QStringLiteral("error del reproductor")
                                                             : player_->errorString());
            return;
        }
        switch (player_->mediaStatus()) {
        case QMediaPlayer::InvalidMedia:
            ready->complete(QStringLiteral("medio no válido"));
            break;
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            ready->complete(QString());
            break;
        default:
            break;
        }
    };
    const QMetaObject::Connection statusWatch = connect(player_, &QMediaPlayer::mediaStatusChanged, this, check);
    const QMetaObject::Connection errorWatch = connect(player_, &QMediaPlayer::errorOccurred, this, check);
    // Both watches are connected before the source is set, so no change is missed. The direct call
    // afterwards covers an outcome that is already there.
    player_->setSource(url_);
    check();
    auto waiting = ready->wait();
    // The destructor may be what ends this wait, so everything after it works on the coroutine's
    // locals and not on members.
    const std::optional<QString> failure = co_await waiting;
    // Static disconnects: the player may be gone by now.
    QObject::disconnect(statusWatch);
    QObject::disconnect(errorWatch);
    if (failure && !failure->isEmpty()) throw std::runtime_error(failure->toStdString());
}

QCoro::Task<void> QtMultimediaVideoPlayer::seekTo(std::chrono::milliseconds position)
{
    // Only requests the move: the task completes without waiting for the position to be reached.
    player_->setPosition(position.count());
    co_return;
}

QCoro::Task<void> QtMultimediaVideoPlayer::play()
{
    player_->play();
    co_return;
}

QCoro::Task<void> QtMultimediaVideoPlayer::pause()
{
    player_->pause();
    co_return;
}

QCoro::Task<void> QtMultimediaVideoPlayer::setVolume(double volume)
{
    // Set on the audio output even when it was not attached to the player for lack of a sound
    // device. QAudioOutput takes a linear factor from 0 to 1.
    audio_->setVolume(float(volume));
    co_return;
}

bool QtMultimediaVideoPlayer::supportsAudioTrackSelection() const
{
    return !player_->audioTracks().isEmpty();
}

QList<MediaTrack> QtMultimediaVideoPlayer::audioTracks() const
{
    QList<MediaTrack> tracks;
    const QList<QMediaMetaData> list = player_->audioTracks();
    for (int i = 0; i < list.size(); ++i) {
        std::optional<QString> language;
        const QVariant code = list[i].value(QMediaMetaData::Language);
        // AnyLanguage stands for no particular language, so such a track is described without one.
        if (code.isValid() && code.value<QLocale::Language>() != QLocale::AnyLanguage)
            language = QLocale::languageToCode(code.value<QLocale::Language>());
        std::optional<QString> title;
        const QString text = list[i].stringValue(QMediaMetaData::Title);
        if (!text.isEmpty()) title = text;
        // Ids count from zero and descriptions from one: the first track has id "0" and number 1.
        const TrackDescription description = describeTrack(language, i + 1, title);
        tracks.append({QString::number(i), TrackDescriptionLabel::label(description, currentL10n()),
                       normalizeLanguage(language)});
    }
    return tracks;
}

std::optional<QString> QtMultimediaVideoPlayer::selectedAudioTrack() const
{
    const int active = player_->activeAudioTrack();
    // Qt reports -1 when no track is active.
    if (active < 0) return std::nullopt;
    return QString::number(active);
}

QCoro::Task<void> QtMultimediaVideoPlayer::selectAudioTrack(QString id)
{
    bool valid = false;
    const int index = id.toInt(&valid);
    // Unusable ids are ignored and the current track stays: with two tracks, "x", "-1" and "2" all
    // change nothing.
    if (valid && index >= 0 && index < player_->audioTracks().size()) player_->setActiveAudioTrack(index);
    co_return;
}

NativePlayerValue QtMultimediaVideoPlayer::value() const
{
    // A snapshot built from the player on each call; only the picture size is remembered between
    // calls.
    NativePlayerValue value;
    value.position = std::chrono::milliseconds(player_->position());
    value.duration = std::chrono::milliseconds(player_->duration());
    value.size = pictureSize_;
    value.isPlaying = player_->playbackState() == QMediaPlayer::PlayingState;
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    value.isBuffering = status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::StalledMedia;
    value.isCompleted = status == QMediaPlayer::EndOfMedia;
    if (player_->error() != QMediaPlayer::NoError)
        value.errorDescription =
            player_->errorString().isEmpty() ? QStringLiteral("error del reproductor") : player_->errorString();
    return value;
}

void QtMultimediaVideoPlayer::setVideoSink(QVideoSink* sink)
{
    viewSink_ = sink;
    // A view attached while playback is paused would stay blank until the next frame, so it gets
    // the latest one at once.
    if (viewSink_ && sink_->videoFrame().isValid()) viewSink_->setVideoFrame(sink_->videoFrame());
}

void QtMultimediaVideoPlayer::forwardFrame(const QVideoFrame& frame)
{
    if (viewSink_) viewSink_->setVideoFrame(frame);
    const QSize size = frame.isValid() ? frame.size() : QSize();
    // An invalid frame reaches the view but leaves the last known size in place. valueChanged is
    // emitted here only when the size differs, not for each frame.
    if (size != pictureSize_ && frame.isValid()) {
        pictureSize_ = size;
        emit valueChanged();
    }
}

QCoro::Task<void> QtMultimediaVideoPlayer::dispose()
{
    if (initializing_) initializing_->complete(QStringLiteral("Reproducción cancelada."));
    // Disconnected before the player is stopped and emptied, so those steps emit no valueChanged
    // and send no frame to the view. This also removes the watches of a pending initialize, whose
    // own disconnects then find nothing to do.
    disconnect(player_, nullptr, this, nullptr);
    disconnect(sink_, nullptr, this, nullptr);
    viewSink_ = nullptr;
    player_->stop();
    // An empty source makes the player let go of the current media and end its input.
    player_->setSource(QUrl());
    co_return;
}
