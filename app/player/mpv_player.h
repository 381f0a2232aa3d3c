#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/util/async_result.h"

struct mpv_handle;
struct mpv_event;

// One track as libmpv's "track-list" describes it.
struct MpvRawTrack {
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;
    std::optional<QString> codec;
    std::optional<int> demuxChannels;   // "demux-channel-count"
    std::optional<int> decodedChannels; // "audio-channels"
};

struct MpvTrackLists {
    QList<MpvRawTrack> audio;
    QList<MpvRawTrack> subtitles;
    QList<MpvRawTrack> video;
};

struct MpvLogMessage {
    QString prefix;
    QString level;
    QString text;
};

// A failed libmpv request, with libmpv's own text for the code.
class MpvError : public std::runtime_error {
public:
    MpvError(int code, const QString& what);
    int code() const { return code_; }

private:
    int code_;
};

// Our binding over one libmpv instance (client API 2.0). libmpv's wakeup callback only queues
// a drain of its event queue on the UI thread; requests are asynchronous and matched to their
// replies by id, so nothing here blocks the UI thread. Property changes and log lines come out
// as signals on the UI thread.
class MpvPlayer : public QObject {
    Q_OBJECT
public:
    using Options = QList<QPair<QByteArray, QByteArray>>;

    // Sets the options in order, then starts the instance. Throws MpvError when libmpv refuses
    // an option or cannot start.
    explicit MpvPlayer(const Options& options, QObject* parent = nullptr);
    // Ends the instance on this thread when dispose() was not awaited.
    ~MpvPlayer() override;

    QCoro::Task<void> command(QList<QByteArray> args);
    QCoro::Task<void> setProperty(QString name, QString value);
    // A string-list property set as a list, never as one joined text.
    QCoro::Task<void> setStringList(QString name, QStringList values);
    // The property as text; throws MpvError when it cannot be read.
    QCoro::Task<QString> getProperty(QString name);

    // Loads the media and starts playing. Headers are sent with every HTTP request of the
    // stream; User-Agent and Referer through libmpv's own options so each is sent once.
    QCoro::Task<void> open(QString url, QMap<QString, QString> headers,
                           std::optional<std::chrono::milliseconds> startAt);
    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    QCoro::Task<void> seek(std::chrono::milliseconds position);
    QCoro::Task<void> setVolume(double percent);
    QCoro::Task<void> selectAudio(QString id);
    // None switches subtitles off.
    QCoro::Task<void> selectSubtitle(std::optional<QString> id);

    // Sets a property without waiting for libmpv's answer (view settings such as the fit).
    void setPropertyLater(const QString& name, const QString& value);
    // Ends the playback without waiting: no more sound, and the stream's connection closes,
    // while the instance itself may have to wait for its view.
    void stopLater();

    // The libmpv instance, for the video output's render context (which binds to it and must
    // be freed before dispose()); null once disposed.
    mpv_handle* handle() const { return handle_; }

    std::optional<int> videoWidth() const { return videoWidth_; }
    std::optional<int> videoHeight() const { return videoHeight_; }
    // What the last playing and buffering signals said (nothing before the first): an instance
    // made ahead has sent its first ones before anyone listened.
    std::optional<bool> reportedPlaying() const { return reportedPlaying_; }
    std::optional<bool> reportedBuffering() const { return lastBuffering_; }
    // The video output libmpv runs now ("libmpv", "null"…); empty while none runs.
    QString videoDriver() const { return videoDriver_; }

    // Stops events, fails pending requests and destroys the instance on a worker thread,
    // waiting at most the limit (a libmpv that does not finish is abandoned). Idempotent.
    QCoro::Task<void> dispose(std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool disposed() const { return handle_ == nullptr; }

signals:
    void log(const MpvLogMessage& message);
    void error(const QString& text);
    void position(std::chrono::milliseconds value);
    void completed(bool value);
    void buffer(std::chrono::milliseconds value);
    void duration(std::chrono::milliseconds value);
    void playing(bool value);
    void buffering(bool value);
    void tracks(const MpvTrackLists& lists);
    void videoSizeChanged();
    // The text of the subtitle on screen now ("sub-text"); empty when none shows.
    void subtitleText(const QString& text);
    void videoDriverChanged(const QString& name);

private:
    struct Reply {
        int error = 0;
        QString text;
    };
    using Pending = AsyncResult<Reply>;

    static void wakeup(void* context);
    void drain();
    void handleEvent(const mpv_event& event);
    void handleProperty(const char* name, int format, void* data);
    void emitLog(const QString& prefix, const QString& level, const QString& text);
    void updateBuffering();
    std::shared_ptr<Pending> track(quint64 id);
    QCoro::Task<Reply> await(std::shared_ptr<Pending> pending);
    void failPending();

    mpv_handle* handle_ = nullptr;
    std::atomic<bool> drainQueued_ = false;
    quint64 nextReplyId_ = 1;
    std::unordered_map<quint64, std::shared_ptr<Pending>> pending_;

    bool pause_ = true;
    bool coreIdle_ = true;
    bool pausedForCache_ = false;
    bool started_ = false; // playback ran since the file started
    std::optional<bool> lastBuffering_;
    std::optional<bool> reportedPlaying_;
    std::optional<int> videoWidth_;
    std::optional<int> videoHeight_;
    QString videoDriver_;
};

Q_DECLARE_METATYPE(MpvLogMessage)
Q_DECLARE_METATYPE(MpvTrackLists)
