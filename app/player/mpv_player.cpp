/*
 * Drives one libmpv instance through its asynchronous client API and turns its events into Qt
 * signals and awaitable replies. A libmpv thread only queues a drain; the drain then runs in the
 * object's own thread, where events become signals, updates of the buffering state, or answers to
 * pending requests. Each awaited request gets a fresh id, and the pending map joins its reply to
 * the coroutine waiting for it. Options have to be set before the instance is initialized, and
 * closing clears the handle first, so that later requests are refused. A receiver of a signal may
 * delete or dispose of the player, so the code checks that it is still alive before it goes on.
 */
#include "mpv_player.h"

#include <QPointer>
#include <QStringList>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/player/ffmpeg_log.h"
#include "core/util/header_text.h"
#include "core/util/off_thread.h"

namespace {

// Passed to libmpv as the tag of each observation. Changes are told apart by property name in
// handleProperty, so these ids need not differ from the reply ids counted by nextReplyId_.
enum ObservedProperty : quint64 {
    timePos = 1,
    eofReached,
    demuxerCacheTime,
    durationProperty,
    pauseProperty,
    coreIdle,
    pausedForCache,
    trackList,
    videoParams,
    subText,
    currentVo,
};

struct Observed {
    ObservedProperty id;
    const char* name;
    mpv_format format;
};

// The format asked for here is the one handleProperty tests for; a change to one side alone makes
// that property's values go unnoticed. While a property is unavailable libmpv reports it with no
// format and no data.
const Observed observed[] = {
    {timePos, "time-pos", MPV_FORMAT_DOUBLE},
    {eofReached, "eof-reached", MPV_FORMAT_FLAG},
    {demuxerCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {durationProperty, "duration", MPV_FORMAT_DOUBLE},
    {pauseProperty, "pause", MPV_FORMAT_FLAG},
    {coreIdle, "core-idle", MPV_FORMAT_FLAG},
    {pausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {trackList, "track-list", MPV_FORMAT_NODE},
    {videoParams, "video-params", MPV_FORMAT_NODE},
    {subText, "sub-text", MPV_FORMAT_STRING},
    {currentVo, "current-vo", MPV_FORMAT_STRING},
};

// The log prefixes whose error lines are errors of the stream itself.
bool isStreamErrorLine(const QString& prefix, const QString& text)
{
    // A computer without a sound device still shows the picture: not an error of the stream.
    if (prefix == u"cplayer" && text.contains(QLatin1String("-> no sound"))) return false;
    // Prefixes are compared whole, while "ffmpeg" counts only for lines that begin with "tcp:".
    // Other error lines still go out as log messages, just not as errors.
    static const QStringList prefixes{"file", "vd", "ad", "cplayer", "stream"};
    return prefixes.contains(prefix) || (prefix == u"ffmpeg" && text.startsWith(QLatin1String("tcp:")));
}

// Rounds to the nearest millisecond where a plain cast would cut off: 0.0416 s is 41.6 ms and
// gives 42, not 41.
std::chrono::milliseconds toMilliseconds(double seconds)
{
    return std::chrono::milliseconds(qint64(std::llround(seconds * 1000.0)));
}

// The result points into the map and lives only as long as the node does. A node that is no map
// and a missing key both give null, which textOf and integerOf accept, so lookups can be nested
// without checks.
const mpv_node* mapValue(const mpv_node& map, const char* key)
{
    if (map.format != MPV_FORMAT_NODE_MAP) return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (qstrcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
    return nullptr;
}

std::optional<QString> textOf(const mpv_node* node)
{
    if (node && node->format == MPV_FORMAT_STRING) return QString::fromUtf8(node->u.string);
    return std::nullopt;
}

// Accepts both number formats; a double loses its fraction, so 5.9 gives 5. Text and flags give
// none.
std::optional<qint64> integerOf(const mpv_node* node)
{
    if (!node) return std::nullopt;
    if (node->format == MPV_FORMAT_INT64) return node->u.int64;
    if (node->format == MPV_FORMAT_DOUBLE) return qint64(node->u.double_);
    return std::nullopt;
}

// Decoder threads for the largest picture of a track list. Each frame thread of libavcodec
// copies the whole decoder and holds frames back, so at the start they cost a large share of
// the time to the first picture; one core decodes SD easily. HD, and a size the container does
// not tell, keeps libmpv's automatic count ("0") so software decoding keeps up. The answer is
// set for every file, so an HD channel after an SD one gets its threads back.
const char* mpvDecoderThreadsFor(const mpv_node& list)
{
    // The limit is 589,824 pixels, inclusive. A 720x576 picture has 414,720 and gets one thread;
    // 1280x720 has 921,600 and keeps the automatic count.
    constexpr qint64 oneThreadPixels = 1024 * 576;
    constexpr const char* automatic = "0";
    if (list.format != MPV_FORMAT_NODE_ARRAY) return automatic;
    qint64 largest = 0;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        if (textOf(mapValue(entry, "type")) != u"video") continue;
        const std::optional<qint64> width = integerOf(mapValue(entry, "demux-w"));
        const std::optional<qint64> height = integerOf(mapValue(entry, "demux-h"));
        // One video track of unknown size settles the answer for the whole list, even when the
        // others are small: that track may be the one played.
        if (!width || !height || *width <= 0 || *height <= 0) return automatic;
        largest = std::max(largest, *width * *height);
    }
    // Zero means that the list had no video track, which also leaves the count automatic.
    return largest > 0 && largest <= oneThreadPixels ? "1" : automatic;
}

// Copies the tracks into Qt values, in libmpv's order, so nothing refers to the node afterwards. A
// node that is no array gives empty lists.
MpvTrackLists trackListsOf(const mpv_node& list)
{
    MpvTrackLists lists;
    if (list.format != MPV_FORMAT_NODE_ARRAY) return lists;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        const std::optional<QString> type = textOf(mapValue(entry, "type"));
        const std::optional<qint64> id = integerOf(mapValue(entry, "id"));
        // Without an id a track could not be selected, and without a type it has no list to go to.
        // The other fields are optional.
        if (!type || !id) continue;
        MpvRawTrack track;
        // Ids are kept as text because selectAudio and selectSubtitle set them as string
        // properties.
        track.id = QString::number(*id);
        track.title = textOf(mapValue(entry, "title"));
        track.language = textOf(mapValue(entry, "lang"));
        track.codec = textOf(mapValue(entry, "codec"));
        if (const auto channels = integerOf(mapValue(entry, "demux-channel-count"))) track.demuxChannels = int(*channels);
        if (const auto channels = integerOf(mapValue(entry, "audio-channels"))) track.decodedChannels = int(*channels);
        if (*type == u"audio") lists.audio.append(track);
        else if (*type == u"sub") lists.subtitles.append(track);
        else if (*type == u"video") lists.video.append(track);
    }
    return lists;
}

QString errorText(int code)
{
    return QString::fromUtf8(mpv_error_string(code));
}

} // namespace

MpvError::MpvError(int code, const QString& what)
    : std::runtime_error(what.toStdString()), code_(code)
{
}

MpvPlayer::MpvPlayer(const Options& options, QObject* parent) : QObject(parent)
{
    // A static initializer runs once per process, whichever thread makes the first player. The
    // registration lets these types travel through queued signal connections.
    static const int registered = [] {
        qRegisterMetaType<MpvLogMessage>();
        qRegisterMetaType<MpvTrackLists>();
        return 0;
    }();
    Q_UNUSED(registered);

    FfmpegLog::holdFirstCore();
    handle_ = mpv_create();
    if (!handle_) throw MpvError(MPV_ERROR_NOMEM, QStringLiteral("no se pudo crear el reproductor"));
    // Set before mpv_initialize, since some options take effect only at that point.
    for (const auto& [name, value] : options) {
        const int rc = mpv_set_option_string(handle_, name.constData(), value.constData());
        // Options come and go between libmpv releases; one this build lacks is left out.
        if (rc == MPV_ERROR_OPTION_NOT_FOUND) continue;
        // An exception from a constructor skips the destructor, so the handle has to be destroyed
        // here; the same holds for a failed mpv_initialize below.
        if (rc < 0) {
            mpv_terminate_destroy(std::exchange(handle_, nullptr));
            throw MpvError(rc, QStringLiteral("opción %1 rechazada: %2").arg(QString::fromUtf8(name), errorText(rc)));
        }
    }
    // Warnings too: libavformat reports HTTP statuses ("HTTP error 404") as warnings.
    mpv_request_log_messages(handle_, "warn");
    // Observing also reports each property's present value once, so listeners get a starting state
    // without asking for it.
    for (const Observed& property : observed) mpv_observe_property(handle_, property.id, property.name, property.format);
    // Between the opening of a file and the start of its decoders, to size the decoder.
    mpv_hook_add(handle_, 0, "on_preloaded", 0);
    // In place before the core starts, so no early event goes without a wakeup. The callback only
    // queues work, so nothing is handled while the constructor is still running.
    mpv_set_wakeup_callback(handle_, &MpvPlayer::wakeup, this);
    const int rc = mpv_initialize(handle_);
    if (rc < 0) {
        mpv_set_wakeup_callback(handle_, nullptr, nullptr);
        mpv_terminate_destroy(std::exchange(handle_, nullptr));
        throw MpvError(rc, QStringLiteral("el reproductor no arrancó: %1").arg(errorText(rc)));
    }
    // FFmpeg's lines reach every core, whichever libmpv gave the log to.
    FfmpegLog::take();
    // With this object as the context, the connection ends when the player is destroyed. The
    // "ffmpeg" prefix is what isStreamErrorLine looks for.
    connect(FfmpegLog::instance(), &FfmpegLog::line, this, [this](const QString& level, const QString& text) {
        emitLog(QStringLiteral("ffmpeg"), level, text);
    });
}

// Blocks until libmpv has shut down, unless dispose() has already taken the handle. The callback
// goes first, so that no libmpv thread reaches an object being destroyed.
MpvPlayer::~MpvPlayer()
{
    if (!handle_) return;
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    failPending();
    mpv_terminate_destroy(std::exchange(handle_, nullptr));
}

void MpvPlayer::wakeup(void* context)
{
    // Runs on a libmpv thread: only queue a drain, at most one at a time.
    auto* self = static_cast<MpvPlayer*>(context);
    // The exchange gives back the old value: true means that a queued drain has yet to start and
    // will pick up this event as well.
    if (self->drainQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(self, [self] { self->drain(); }, Qt::QueuedConnection);
}

void MpvPlayer::drain()
{
    // Cleared before the events are read. An event that arrives during the loop then queues
    // another drain; clearing it afterwards could leave that event lying until the next wakeup.
    drainQueued_ = false;
    QPointer<MpvPlayer> alive(this);
    // Both conditions are tested again after every event, as its signals may have deleted the
    // player or closed its handle.
    while (alive && handle_) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty. The event
        // stays valid only until the next call on this handle.
        mpv_event* event = mpv_wait_event(handle_, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        handleEvent(*event);
    }
}

// Sends every line as a log message, then the stream's own errors a second time as an error. The
// first signal may delete the player, hence the check before the second.
void MpvPlayer::emitLog(const QString& prefix, const QString& level, const QString& text)
{
    QPointer<MpvPlayer> alive(this);
    emit log(MpvLogMessage{prefix, level, text});
    if (alive && level == u"error" && isStreamErrorLine(prefix, text)) emit error(text);
}

void MpvPlayer::handleEvent(const mpv_event& event)
{
    // Everything is copied out of the event before a signal goes out: a receiver may dispose
    // of the player, and libmpv then frees the event.
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        QString text = QString::fromUtf8(message->text);
        while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
        emitLog(QString::fromUtf8(message->prefix), QString::fromUtf8(message->level), text);
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        // Files that end normally or are stopped pass without a line here. A failure is worded as
        // an error line of "cplayer", so that emitLog also raises the error signal for it.
        if (end->reason == MPV_END_FILE_REASON_ERROR || end->error < 0) {
            const QString text = QStringLiteral("error: %1 event:%2 reason=%3 error=%4")
                                     .arg(errorText(end->error))
                                     .arg(int(event.event_id))
                                     .arg(int(end->reason))
                                     .arg(end->error);
            emitLog(QStringLiteral("cplayer"), QStringLiteral("error"), text);
        }
        break;
    }
    case MPV_EVENT_HOOK: {
        // libmpv waits for this answer and serves these requests meanwhile, so they are short.
        const quint64 id = static_cast<const mpv_event_hook*>(event.data)->id;
        mpv_node list;
        // When the list cannot be read, the thread count stays as it was and loading goes on. The
        // node's contents belong to this code after a successful read and have to be freed.
        if (mpv_get_property(handle_, "track-list", MPV_FORMAT_NODE, &list) >= 0) {
            mpv_set_property_string(handle_, "vd-lavc-threads", mpvDecoderThreadsFor(list));
            mpv_free_node_contents(&list);
        }
        // Must be reached on every path through this case: the file's loading stands still until
        // the hook is continued.
        mpv_hook_continue(handle_, id);
        break;
    }
    // Forgets that playback ever ran, so the new file's loading counts as waiting even while the
    // player is paused.
    case MPV_EVENT_START_FILE:
        started_ = false;
        updateBuffering();
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        // The text is filled only by a successful read of a property; commands, settings and
        // failures leave it empty.
        Reply reply{event.error, {}};
        if (event.event_id == MPV_EVENT_GET_PROPERTY_REPLY && event.error >= 0) {
            const auto* property = static_cast<const mpv_event_property*>(event.data);
            if (property->format == MPV_FORMAT_STRING && property->data)
                reply.text = QString::fromUtf8(*static_cast<char**>(property->data));
        }
        const auto it = pending_.find(event.reply_userdata);
        // Replies nobody waits for end here, among them those with id 0 from setPropertyLater and
        // stopLater.
        if (it == pending_.end()) break;
        std::shared_ptr<Pending> pending = it->second;
        // Removed before it is completed, because completing may resume a coroutine that sends new
        // requests or closes the player. The shared pointer keeps the entry alive meanwhile.
        pending_.erase(it);
        pending->complete(reply);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        handleProperty(property->name, property->format, property->data);
        break;
    }
    default: break;
    }
}

// An unavailable property arrives without data. Position, buffer, duration and the flags then stay
// silent, while subtitle text, video driver and picture size are reset to empty.
void MpvPlayer::handleProperty(const char* name, int format, void* data)
{
    const auto isName = [name](const char* other) { return qstrcmp(name, other) == 0; };
    const bool hasDouble = format == MPV_FORMAT_DOUBLE && data;
    const bool hasFlag = format == MPV_FORMAT_FLAG && data;
    const bool flag = hasFlag && *static_cast<int*>(data) != 0;
    const double number = hasDouble ? *static_cast<double*>(data) : 0.0;

    if (isName("time-pos")) {
        if (hasDouble) emit position(toMilliseconds(number));
    } else if (isName("eof-reached")) {
        if (!hasFlag) return;
        // The end may come ahead of the last position in one batch of events, and a listener
        // judges an end by how far playback got (short of the length it is a cut stream): the
        // position where it really ended goes out first.
        double at = 0.0;
        // Asked for only when the end is reached, not when the flag falls back to false. If the
        // position cannot be read, the end is still reported.
        if (flag && handle_ && mpv_get_property(handle_, "time-pos", MPV_FORMAT_DOUBLE, &at) >= 0) {
            QPointer<MpvPlayer> alive(this);
            emit position(toMilliseconds(at));
            if (!alive) return;
        }
        emit completed(flag);
    } else if (isName("demuxer-cache-time")) {
        if (hasDouble) emit buffer(toMilliseconds(number));
    } else if (isName("duration")) {
        if (hasDouble) emit duration(toMilliseconds(number));
    } else if (isName("pause")) {
        if (!hasFlag) return;
        // The state is stored before the signal, so a receiver that causes further changes finds
        // it current. updateBuffering touches members and so needs the player alive.
        pause_ = flag;
        reportedPlaying_ = !flag;
        QPointer<MpvPlayer> alive(this);
        emit playing(!flag);
        if (alive) updateBuffering();
    } else if (isName("core-idle")) {
        if (!hasFlag) return;
        coreIdle_ = flag;
        // Stays set through later pauses and cache stops until the next file starts.
        if (!flag) started_ = true;
        updateBuffering();
    } else if (isName("paused-for-cache")) {
        if (!hasFlag) return;
        pausedForCache_ = flag;
        updateBuffering();
    } else if (isName("track-list")) {
        if (format != MPV_FORMAT_NODE || !data) return;
        emit tracks(trackListsOf(*static_cast<mpv_node*>(data)));
    } else if (isName("sub-text")) {
        const char* const* text = format == MPV_FORMAT_STRING && data ? static_cast<char**>(data) : nullptr;
        // Missing text becomes an empty string, which tells the view to clear the last subtitle.
        emit subtitleText(text && *text ? QString::fromUtf8(*text) : QString());
    } else if (isName("current-vo")) {
        // Unavailable while no video output runs.
        const char* const* driver = format == MPV_FORMAT_STRING && data ? static_cast<char**>(data) : nullptr;
        const QString name = driver && *driver ? QString::fromUtf8(*driver) : QString();
        if (name == videoDriver_) return;
        videoDriver_ = name;
        emit videoDriverChanged(name);
    } else if (isName("video-params")) {
        std::optional<int> width;
        std::optional<int> height;
        if (format == MPV_FORMAT_NODE && data) {
            const mpv_node& params = *static_cast<mpv_node*>(data);
            if (const auto w = integerOf(mapValue(params, "w"))) width = int(*w);
            if (const auto h = integerOf(mapValue(params, "h"))) height = int(*h);
        }
        // The node also changes for reasons other than size, such as colour details, and those go
        // unreported. Unset sizes compare equal to each other.
        if (width == videoWidth_ && height == videoHeight_) return;
        videoWidth_ = width;
        videoHeight_ = height;
        emit videoSizeChanged();
    }
}

// Call it as the last step after changing a flag, since its signal may delete the player. A user
// pause in mid-play has coreIdle_, pause_ and started_ all true and gives no wait; the same pause
// before the first playback has started_ false and does.
void MpvPlayer::updateBuffering()
{
    // Waiting for data: before playback first ran, or halted for the cache; a pause the user
    // asked for is no wait.
    const bool waiting = pausedForCache_ || (coreIdle_ && (!pause_ || !started_));
    // Several properties change together around a stall, so only a change of the combined result
    // goes out.
    if (lastBuffering_ == waiting) return;
    lastBuffering_ = waiting;
    emit buffering(waiting);
}

// Called after libmpv has accepted the request. The reply cannot be missed, because only a later
// drain in this same thread reads it; requests therefore have to be made from the player's thread.
std::shared_ptr<MpvPlayer::Pending> MpvPlayer::track(quint64 id)
{
    auto pending = Pending::make();
    pending_.emplace(id, pending);
    return pending;
}

// Turns a reply into a result or an MpvError: a negative code is thrown with libmpv's text, and a
// wait that ends without a reply becomes a generic error.
QCoro::Task<MpvPlayer::Reply> MpvPlayer::await(std::shared_ptr<Pending> pending)
{
    auto waiting = pending->wait();
    std::optional<Reply> reply = co_await waiting;
    if (!reply) throw MpvError(MPV_ERROR_GENERIC, QStringLiteral("sin respuesta del reproductor"));
    if (reply->error < 0) throw MpvError(reply->error, errorText(reply->error));
    co_return *reply;
}

// Empties the map before failing anything, so a waiter that resumes and changes pending_ does not
// disturb this loop.
void MpvPlayer::failPending()
{
    auto pending = std::exchange(pending_, {});
    for (auto& [id, result] : pending)
        result->fail(std::make_exception_ptr(MpvError(MPV_ERROR_UNINITIALIZED, QStringLiteral("reproductor cerrado"))));
}

// Runs at once up to its first wait, so the command is sent by the call itself and the await only
// collects the answer; open() relies on this. The arguments are taken by value to live in the
// coroutine's frame.
QCoro::Task<void> MpvPlayer::command(QList<QByteArray> args)
{
    if (!handle_) throw MpvError(MPV_ERROR_UNINITIALIZED, QStringLiteral("reproductor cerrado"));
    std::vector<const char*> argv;
    for (const QByteArray& arg : args) argv.push_back(arg.constData());
    // libmpv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const quint64 id = nextReplyId_++;
    const int rc = mpv_command_async(handle_, id, argv.data());
    // A request refused here gets no reply, so it must not be tracked: its waiter would never be
    // answered.
    if (rc < 0) throw MpvError(rc, errorText(rc));
    QCoro::Task<Reply> waiting = await(track(id));
    co_await std::move(waiting);
}

QCoro::Task<void> MpvPlayer::setProperty(QString name, QString value)
{
    if (!handle_) throw MpvError(MPV_ERROR_UNINITIALIZED, QStringLiteral("reproductor cerrado"));
    const QByteArray utf8Name = name.toUtf8();
    const QByteArray utf8Value = value.toUtf8();
    const char* text = utf8Value.constData();
    const quint64 id = nextReplyId_++;
    // For the string format libmpv expects the address of the char pointer, not the pointer
    // itself. It copies the value before returning.
    const int rc = mpv_set_property_async(handle_, id, utf8Name.constData(), MPV_FORMAT_STRING, &text);
    if (rc < 0) throw MpvError(rc, errorText(rc));
    QCoro::Task<Reply> waiting = await(track(id));
    co_await std::move(waiting);
}

// For callers that cannot wait: a refusal goes unnoticed, and without an instance nothing happens.
void MpvPlayer::setPropertyLater(const QString& name, const QString& value)
{
    if (!handle_) return;
    const QByteArray utf8Value = value.toUtf8();
    const char* text = utf8Value.constData();
    // Reply id 0 is never awaited: its answer is dropped.
    mpv_set_property_async(handle_, 0, name.toUtf8().constData(), MPV_FORMAT_STRING, &text);
}

void MpvPlayer::stopLater()
{
    if (!handle_) return;
    // The pause outlasts the stop, since it is a property of the player and not of the file;
    // open() sets it back to "no".
    const char* pause[] = {"set", "pause", "yes", nullptr};
    mpv_command_async(handle_, 0, pause);
    const char* stop[] = {"stop", nullptr};
    mpv_command_async(handle_, 0, stop);
}

// Sends the list as a node array, so values may contain commas without being split. An empty list
// is sent too and clears the earlier one, as open() needs for headers.
QCoro::Task<void> MpvPlayer::setStringList(QString name, QStringList values)
{
    if (!handle_) throw MpvError(MPV_ERROR_UNINITIALIZED, QStringLiteral("reproductor cerrado"));
    // Holds the bytes that the nodes point to, so it has to stay unchanged until libmpv has copied
    // the node in the call below.
    QList<QByteArray> utf8;
    for (const QString& value : values) utf8.append(value.toUtf8());
    std::vector<mpv_node> items(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = const_cast<char*>(utf8[i].constData());
    }
    mpv_node_list list{int(items.size()), items.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    const QByteArray utf8Name = name.toUtf8();
    const quint64 id = nextReplyId_++;
    const int rc = mpv_set_property_async(handle_, id, utf8Name.constData(), MPV_FORMAT_NODE, &node);
    if (rc < 0) throw MpvError(rc, errorText(rc));
    QCoro::Task<Reply> waiting = await(track(id));
    co_await std::move(waiting);
}

QCoro::Task<QString> MpvPlayer::getProperty(QString name)
{
    if (!handle_) throw MpvError(MPV_ERROR_UNINITIALIZED, QStringLiteral("reproductor cerrado"));
    const QByteArray utf8Name = name.toUtf8();
    const quint64 id = nextReplyId_++;
    // Asking for a string makes libmpv convert other types: a flag comes back as "yes" or "no".
    const int rc = mpv_get_property_async(handle_, id, utf8Name.constData(), MPV_FORMAT_STRING);
    if (rc < 0) throw MpvError(rc, errorText(rc));
    QCoro::Task<Reply> waiting = await(track(id));
    const Reply reply = co_await std::move(waiting);
    co_return reply.text;
}

// Finishes once libmpv has accepted the loading, not once anything plays. A stream that fails
// later is reported through the error signal.
QCoro::Task<void> MpvPlayer::open(QString url, QMap<QString, QString> headers,
                                  std::optional<std::chrono::milliseconds> startAt)
{
    QPointer<MpvPlayer> alive(this);
    // The player may be deleted during any wait below, so this goes through the guarded pointer
    // and never through the object itself.
    const auto stillOpen = [&alive] {
        if (!alive || !alive->handle_) throw MpvError(MPV_ERROR_UNINITIALIZED, QStringLiteral("reproductor cerrado"));
    };
    QStringList fields;
    std::optional<QString> userAgent;
    std::optional<QString> referrer;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QString name = it.key().trimmed();
        // Drops a header with an empty name or an unsafe part and opens the stream without it.
        if (name.isEmpty() || !isSafeHeaderPart(name) || !isSafeHeaderPart(it.value())) continue;
        // These two have libmpv properties of their own and are kept out of the field list, so
        // they are not sent twice. Header names ignore case.
        if (name.compare(QLatin1String("user-agent"), Qt::CaseInsensitive) == 0) userAgent = it.value();
        else if (name.compare(QLatin1String("referer"), Qt::CaseInsensitive) == 0) referrer = it.value();
        else fields.append(name + QStringLiteral(": ") + it.value());
    }
    // Every request goes out at once: libmpv runs them in order, so the file loads after the
    // settings, and the stream is asked for without a round trip through this thread for each.
    std::vector<QCoro::Task<void>> steps;
    // Each call sends its request as it is made, so the order of these lines is the order in which
    // libmpv applies them.
    steps.push_back(setStringList(QStringLiteral("http-header-fields"), fields));
    if (userAgent) steps.push_back(setProperty(QStringLiteral("user-agent"), *userAgent));
    if (referrer) steps.push_back(setProperty(QStringLiteral("referrer"), *referrer));
    if (startAt && startAt->count() > 0) {
        // An option of the file, not a seek once it plays.
        const QString start = QString::number(double(startAt->count()) / 1000.0, 'f', 3);
        // In seconds with three decimals: 90500 ms becomes "90.500". A missing, zero or negative
        // start leaves the property alone.
        steps.push_back(setProperty(QStringLiteral("start"), start));
    }
    steps.push_back(setProperty(QStringLiteral("pause"), QStringLiteral("no")));
    steps.push_back(command({QByteArrayLiteral("loadfile"), url.toUtf8()}));
    // Collects the answers in order. The first refusal is thrown and ends the loop, although the
    // later requests have already been sent.
    for (QCoro::Task<void>& step : steps) {
        co_await std::move(step);
        stillOpen();
    }
}

QCoro::Task<void> MpvPlayer::play()
{
    return setProperty(QStringLiteral("pause"), QStringLiteral("no"));
}

QCoro::Task<void> MpvPlayer::pause()
{
    return setProperty(QStringLiteral("pause"), QStringLiteral("yes"));
}

// Milliseconds become seconds from the start of the file: 75250 gives "75.250". The number always
// has a decimal point, whatever the system's language.
QCoro::Task<void> MpvPlayer::seek(std::chrono::milliseconds position)
{
    return command({QByteArrayLiteral("seek"), QByteArray::number(double(position.count()) / 1000.0, 'f', 3),
                    QByteArrayLiteral("absolute")});
}

// Takes libmpv's own scale, where 100 is full volume, and passes the value on without limiting it:
// 62.5 becomes "62.500".
QCoro::Task<void> MpvPlayer::setVolume(double percent)
{
    return setProperty(QStringLiteral("volume"), QString::number(percent, 'f', 3));
}

QCoro::Task<void> MpvPlayer::selectAudio(QString id)
{
    return setProperty(QStringLiteral("aid"), id);
}

// None turns subtitles off, as "no" is libmpv's value for no track.
QCoro::Task<void> MpvPlayer::selectSubtitle(std::optional<QString> id)
{
    return setProperty(QStringLiteral("sid"), id.value_or(QStringLiteral("no")));
}

// A second call returns at once, as the first has taken the handle. The limit bounds only the
// waiting: a slow shutdown carries on in the background after it.
QCoro::Task<void> MpvPlayer::dispose(std::chrono::milliseconds limit)
{
    if (!handle_) co_return;
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    // Cleared before the waiters fail, so one that resumes and sends another request is told that
    // the player is closed.
    mpv_handle* handle = std::exchange(handle_, nullptr);
    failPending();
    auto finished = AsyncResult<bool>::make();
    // Shutting down blocks until libmpv's threads have ended, so it leaves this thread. Only the
    // handle is captured, which lets the work outlive the player.
    QCoro::Task<void> destroying = runOffThread([handle] { mpv_terminate_destroy(handle); });
    // Captures nothing: its arguments are kept in the coroutine's frame, whereas captures would
    // vanish with the lambda object. Any exception is swallowed, so the result is completed either
    // way.
    auto watch = [](QCoro::Task<void> task, std::shared_ptr<AsyncResult<bool>> done) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        done->complete(true);
    };
    QCoro::Task<void> watching = watch(std::move(destroying), finished);
    auto waiting = finished->wait(limit);
    co_await waiting;
}
