#include "mpv_playback_engine.h"

#include "core/models/text_rules.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/playback_labels.h"
#include "app/player/mpv_player_reserve.h"
#include "app/player/mpv_video_warmup.h"
#include "core/player/playback_exception.h"
#include "core/player/track_description.h"
#include "core/util/ascii_case.h"
#include "core/util/start_detached.h"

using namespace std::chrono_literals;

namespace {

const QString cancelledText = QStringLiteral("Reproducción cancelada.");
constexpr auto startedAbove = 300ms;
constexpr auto publishStep = 250ms;
constexpr auto disposeLimit = 10s;
// How long an opening waits for a view that shows it to make its render context.
constexpr auto mpvVideoAttachLimit = 500ms;
constexpr auto renderReleaseLimit = 2s;
constexpr auto openFailureGrace = 100ms;
constexpr qint64 baseDemuxerMaxBytes = 64 * 1024 * 1024;

const QStringList playableSchemes{"http", "https", "rtmp", "rtmps", "rtsp", "udp", "rtp"};
// Picture subtitles: the video view only draws text.
const QStringList pictureSubtitleCodecs{"hdmv_pgs_subtitle", "dvd_subtitle", "dvb_subtitle", "dvb_teletext",
                                        "xsub", "pgssub", "dvdsub"};

QString firstLineOf(const std::exception& failure)
{
    return PlaybackException::firstLine(QString::fromLocal8Bit(failure.what()));
}

std::chrono::milliseconds distance(std::chrono::milliseconds a, std::chrono::milliseconds b)
{
    return a > b ? a - b : b - a;
}

bool isRealTrack(const MpvRawTrack& track)
{
    return track.id != u"auto" && track.id != u"no";
}

QUrl mpvVideoViewUrl()
{
    return QUrl(QStringLiteral("qrc:/Vexilo/MpvVideoView.qml"));
}

// Holds the instance until its disposal has finished.
QCoro::Task<void> disposePlayerLater(std::shared_ptr<MpvPlayer> player)
{
    try {
        QCoro::Task<void> releasing = player->dispose(disposeLimit);
        co_await std::move(releasing);
    } catch (...) {
    }
}

} // namespace

std::optional<QString> playableStreamUrl(const QString& url)
{
    const auto allowed = [](const QUrl& parsed) {
        return parsed.isValid() && playableSchemes.contains(asciiLowerCased(parsed.scheme())) && !parsed.host().isEmpty();
    };
    const QString trimmed = url.trimmed();
    // A link that parses strictly goes as it stands; another is mended, never widened: the
    // scheme and host rules are the same.
    const QUrl strict(trimmed, QUrl::StrictMode);
    if (strict.isValid()) return allowed(strict) ? std::optional(trimmed) : std::nullopt;
    const QUrl tolerant(trimmed, QUrl::TolerantMode);
    if (!allowed(tolerant)) return std::nullopt;
    return tolerant.toString(QUrl::FullyEncoded);
}

bool isPlayableStreamUrl(const QString& url)
{
    return playableStreamUrl(url).has_value();
}

bool isBenignMpvMessage(const QString& text)
{
    const QString lower = lowerCased(text);
    return lower.contains(QLatin1String("cannot seek")) || lower.contains(QLatin1String("force-seekable")) ||
           lower.contains(QLatin1String("could not open codec"));
}

QString mpvOpenFailure(const QString& text, const QStringList& recentLines)
{
    QStringList extra;
    for (const QString& line : recentLines)
        if (!text.contains(line)) extra.append(line);
    if (extra.isEmpty()) return text;
    return text + QStringLiteral(" (") + extra.join(QStringLiteral(" | ")) + u')';
}

MediaTracks mediaTracksFrom(const MpvTrackLists& lists, const std::optional<QString>& aid,
                            const std::optional<QString>& sid, const AppLocalizations& l10n)
{
    MediaTracks tracks;
    for (const MpvRawTrack& raw : lists.audio) {
        if (!isRealTrack(raw)) continue;
        const std::optional<int> channels = raw.demuxChannels ? raw.demuxChannels : raw.decodedChannels;
        const TrackDescription description =
            describeTrack(raw.language, int(tracks.audio.size()) + 1, raw.title, channels);
        tracks.audio.append({raw.id, TrackDescriptionLabel::label(description, l10n), normalizeLanguage(raw.language)});
    }
    for (const MpvRawTrack& raw : lists.subtitles) {
        if (!isRealTrack(raw)) continue;
        if (raw.codec && pictureSubtitleCodecs.contains(raw.codec->toLower())) continue;
        const TrackDescription description = describeTrack(raw.language, int(tracks.subtitles.size()) + 1, raw.title);
        tracks.subtitles.append(
            {raw.id, TrackDescriptionLabel::label(description, l10n), normalizeLanguage(raw.language)});
    }
    if (aid && tracks.audioById(*aid)) tracks.selectedAudio = aid;
    else if (!tracks.audio.isEmpty()) tracks.selectedAudio = tracks.audio.first().id;
    if (sid && tracks.subtitleById(*sid)) tracks.selectedSubtitle = sid;
    tracks.subtitlesSupported = true;
    return tracks;
}

MpvPlaybackEngine::MpvPlaybackEngine(MpvEngineSettings settings, QObject* parent)
    : PlaybackEngine(parent), settings_(std::move(settings))
{
}

MpvPlaybackEngine::~MpvPlaybackEngine()
{
    disposed_ = true;
    if (started_) started_->fail(std::make_exception_ptr(PlaybackException(cancelledText)));
    if (output_ && player_) {
        // Not disposed: the render context must go first, once the video output has ended.
        player_->stopLater();
        output_->release();
        std::shared_ptr<MpvPlayer> player(player_.release());
        output_->whenFreed([player] {});
    }
}

QUrl MpvPlaybackEngine::view() const
{
    return hasVideo() ? mpvVideoViewUrl() : QUrl();
}

void MpvPlaybackEngine::enableVideo()
{
    if (disposed_ || !player_) return;
    player_->setPropertyLater(QStringLiteral("vo"), QStringLiteral("libmpv"));
    player_->setPropertyLater(QStringLiteral("hwdec"), QStringLiteral("auto"));
    // The video chain starts again, now into the view's render context.
    player_->setPropertyLater(QStringLiteral("vid"), QStringLiteral("no"));
    player_->setPropertyLater(QStringLiteral("vid"), QStringLiteral("auto"));
}

void MpvPlaybackEngine::setViewScaling(const QString& scaling)
{
    if (disposed_ || !player_) return;
    player_->setPropertyLater(QStringLiteral("keepaspect"), scaling == u"fill" ? QStringLiteral("no") : QStringLiteral("yes"));
    player_->setPropertyLater(QStringLiteral("panscan"), scaling == u"cover" ? QStringLiteral("1.0") : QStringLiteral("0.0"));
}

void MpvPlaybackEngine::onSubtitleText(const QString& text)
{
    if (disposed_ || text == subtitleText_) return;
    subtitleText_ = text;
    emit subtitleTextChanged();
}

QString MpvPlaybackEngine::baseDemuxerOptions()
{
    // No "file": a remote playlist must not reach local files through its segments.
    return QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                          "protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto,rtmp,rtmps,rtsp]");
}

MpvPlayer::Options MpvPlaybackEngine::baseOptions(const QString& cacheDirectory)
{
    const auto option = [](const char* name, const QString& value) {
        return qMakePair(QByteArray(name), value.toUtf8());
    };
    MpvPlayer::Options options;
    for (const char* name : {"idle", "pause", "keep-open", "cache", "cache-on-disk", "hr-seek", "subs-fallback",
                             "subs-with-matching-audio"})
        options.append(option(name, QStringLiteral("yes")));
    for (const char* name : {"hr-seek-framedrop", "sub-ass", "sub-visibility", "secondary-sub-visibility", "osc",
                             "audio-display", "dither", "correct-downscaling", "linear-downscaling",
                             "sigmoid-upscaling", "hdr-compute-peak", "ytdl", "load-scripts", "config",
                             "input-default-bindings", "terminal", "vid",
                             // libmpv's built-in scripts: each is a Lua state, and the console
                             // starts libass's font setup, which costs a start 150 ms or more.
                             "load-stats-overlay", "load-osd-console", "load-auto-profiles"})
        options.append(option(name, QStringLiteral("no")));
    options.append(option("network-timeout", QStringLiteral("5")));
    options.append(option("demuxer-max-bytes", QString::number(baseDemuxerMaxBytes)));
    options.append(option("demuxer-max-back-bytes", QString::number(baseDemuxerMaxBytes)));
    options.append(option("demuxer-lavf-o", baseDemuxerOptions()));
    options.append(option("osd-level", QStringLiteral("0")));
    // A frame reaches the view when it is due rather than up to 50 ms ahead: the view draws it
    // at once, and its draw never waits on libmpv for the frame's time.
    options.append(option("video-timing-offset", QStringLiteral("0")));
    options.append(option("scale", QStringLiteral("bilinear")));
    options.append(option("dscale", QStringLiteral("bilinear")));
    if (!cacheDirectory.isEmpty()) options.append(option("cache-dir", cacheDirectory));
    return options;
}

MpvPlayer::Options MpvPlaybackEngine::startOptions(const MpvEngineSettings& settings)
{
    MpvPlayer::Options options = baseOptions(settings.cacheDirectory);
    // Until a view has a render context, video decodes into the null output: the stream opens
    // and its clock runs whether or not a screen shows it, even without sound (a stream with
    // no audio device, or no audio track, would otherwise have nothing to play and end).
    options.append({QByteArrayLiteral("vo"), QByteArrayLiteral("null")});
    options.append({QByteArrayLiteral("vid"), QByteArrayLiteral("auto")});
    options.append(settings.extraOptions);
    return options;
}

void MpvPlaybackEngine::prepareAhead(const MpvEngineSettings& settings)
{
    MpvPlayerReserve& reserve = settings.reserve ? *settings.reserve : MpvPlayerReserve::instance();
    reserve.prepare(startOptions(settings), settings.cacheDirectory);
}

void MpvPlaybackEngine::prepareView(QQuickWindow* window, const MpvEngineSettings& settings)
{
    if (!window || settings.headless) return;
    if (QQmlEngine* engine = qmlEngine(window)) {
        // Compiled off the UI thread where Qt can; one view made and dropped at once makes the
        // types it uses ready too. The component stays, so the type stays compiled.
        auto* component = new QQmlComponent(engine, mpvVideoViewUrl(), QQmlComponent::Asynchronous, engine);
        const auto makeOne = [component] {
            if (component->status() != QQmlComponent::Ready) return;
            delete component->create();
        };
        if (component->isLoading())
            QObject::connect(component, &QQmlComponent::statusChanged, component, makeOne);
        else
            makeOne();
    }
    MpvVideoWarmup::start(window, startOptions(settings));
}

void MpvPlaybackEngine::setVideoFit(VideoFit fit)
{
    if (fit_ == fit) return;
    fit_ = fit;
    emit fitChanged();
}

void MpvPlaybackEngine::setStatus(EngineStatus status)
{
    if (status_ == status) return;
    status_ = status;
    emit statusChanged();
}

QCoro::Task<void> MpvPlaybackEngine::open(StreamRequest request)
{
    if (openCalled_) throw PlaybackException(QStringLiteral("El motor ya se abrió."));
    openCalled_ = true;
    MpvVideoWarmup::playStarted();
    if (disposed_) throw PlaybackException(cancelledText);
    const std::optional<QString> playable = playableStreamUrl(request.url);
    if (!playable) throw PlaybackException(QStringLiteral("Tipo de enlace no soportado."));
    request.url = *playable;

    QPointer<MpvPlaybackEngine> alive(this);
    try {
        QCoro::Task<std::unique_ptr<MpvPlayer>> making =
            (settings_.reserve ? *settings_.reserve : MpvPlayerReserve::instance())
                .take(startOptions(settings_), settings_.cacheDirectory);
        std::unique_ptr<MpvPlayer> made = co_await std::move(making);
        if (!alive || disposed_) {
            startDetached(disposePlayerLater(std::shared_ptr<MpvPlayer>(made.release())),
                          QStringLiteral("No se pudo liberar el reproductor"));
            throw PlaybackException(cancelledText);
        }
        player_ = std::move(made);
    } catch (const PlaybackException&) {
        throw;
    } catch (const std::exception& failure) {
        throw PlaybackException(firstLineOf(failure));
    }
    started_ = AsyncResult<bool>::make();
    subscribe();
    if (!settings_.headless) {
        // Video stays off until a view has made its render context (then enableVideo).
        output_ = MpvVideoOutput::make(player_->handle());
        // Followed until the instance goes, past the engine's disposal: the render context is
        // freed once the video output has ended.
        output_->setVideoRunning(player_->videoDriver() == u"libmpv");
        connect(player_.get(), &MpvPlayer::videoDriverChanged, player_.get(),
                [output = std::weak_ptr<MpvVideoOutput>(output_)](const QString& driver) {
                    if (const auto kept = output.lock()) kept->setVideoRunning(driver == u"libmpv");
                });
        QPointer<MpvPlaybackEngine> self(this);
        output_->setAttachedHandler([self, attached = videoAttached_] {
            attached->complete(true);
            if (self) self->enableVideo();
        });
        emit videoOutputChanged();
    }

    try {
        QCoro::Task<void> steps = openSteps(std::move(request));
        co_await std::move(steps);
        if (!alive || disposed_) throw PlaybackException(cancelledText);
        auto waiting = started_->wait(settings_.startTimeout);
        const std::optional<bool> started = co_await waiting;
        if (!alive || disposed_) throw PlaybackException(cancelledText);
        if (!started) throw PlaybackException(currentL10n().playerStartTimeout(), true);
    } catch (const PlaybackException&) {
        throw;
    } catch (const std::exception& failure) {
        if (!alive || disposed_) throw PlaybackException(cancelledText);
        throw PlaybackException(firstLineOf(failure));
    }
    opened_ = true;
    // libmpv may already wait for data (a stream that stalls as playback begins): that wait was
    // reported while the opening finished, and a stall watch only looks at a stream that waits.
    setStatus(waiting_ ? EngineStatus::buffering : EngineStatus::playing);
    // A short media can reach its end before the opening has finished: that end still counts.
    if (endReached_) setStatus(EngineStatus::ended);
}

QCoro::Task<void> MpvPlaybackEngine::openSteps(StreamRequest request)
{
    QPointer<MpvPlaybackEngine> alive(this);
    // Every request goes out at once, in order (libmpv runs them so): the stream is asked for
    // without a round trip through the UI thread for each setting, which a busy UI thread (the
    // player view being made) would make wait.
    // What a lighter plan later goes back to.
    QCoro::Task<std::optional<QString>> readingCache = read(QStringLiteral("cache-secs"));
    QCoro::Task<std::optional<QString>> readingDemuxer = read(QStringLiteral("demuxer-readahead-secs"));
    // A fresh instance holds its starting read-ahead already: no plan goes back to it here.
    std::vector<QCoro::Task<void>> settings;
    for (const auto& [name, value] : bufferSettings(request.plan, false))
        settings.push_back(player_->setProperty(name, value));
    if (request.liveEdge)
        settings.push_back(player_->setProperty(QStringLiteral("demuxer-lavf-o"),
                                                baseDemuxerOptions() + QStringLiteral(",live_start_index=-1")));
    // A view that shows the picture makes its render context at its next frame: the file opens
    // after it, into the view's output. libmpv switched to it while a file loads may stall for
    // good with its first picture undrawn; a view that does not draw in time gets it later.
    if (output_ && output_->hasViews() && !videoAttached_->settled()) {
        auto attaching = videoAttached_->wait(mpvVideoAttachLimit);
        co_await attaching;
        if (!alive || disposed_ || !player_) throw PlaybackException(cancelledText);
    }
    std::optional<std::chrono::milliseconds> startAt;
    if (request.startAt > 0ms) startAt = request.startAt;
    QCoro::Task<void> opening = player_->open(request.url, request.headers, startAt);

    const std::optional<QString> cacheSecs = co_await std::move(readingCache);
    const std::optional<QString> demuxerSecs = co_await std::move(readingDemuxer);
    for (QCoro::Task<void>& setting : settings) {
        try {
            co_await std::move(setting);
        } catch (...) {
        }
    }
    if (!alive || disposed_) throw PlaybackException(cancelledText);
    if (cacheSecs && demuxerSecs) startingReadAhead_ = qMakePair(*cacheSecs, *demuxerSecs);
    co_await std::move(opening);
}

void MpvPlaybackEngine::subscribe()
{
    MpvPlayer* player = player_.get();
    subscriptions_ = {
        connect(player, &MpvPlayer::log, this, &MpvPlaybackEngine::onLog),
        connect(player, &MpvPlayer::error, this, &MpvPlaybackEngine::onError),
        connect(player, &MpvPlayer::position, this, &MpvPlaybackEngine::onPosition),
        connect(player, &MpvPlayer::completed, this,
                [this](bool done) {
                    endReached_ = done;
                    if (!opened_ || disposed_ || status_ == EngineStatus::failed) return;
                    if (done)
                        setStatus(EngineStatus::ended);
                    else if (status_ == EngineStatus::ended) // sought back from the end
                        setStatus(waiting_ ? EngineStatus::buffering : EngineStatus::playing);
                }),
        connect(player, &MpvPlayer::buffer, this,
                [this](std::chrono::milliseconds until) {
                    cachedUntil_ = until;
                    publish(std::nullopt, std::nullopt, std::nullopt, true);
                }),
        connect(player, &MpvPlayer::duration, this,
                [this](std::chrono::milliseconds length) { publish(length, std::nullopt, std::nullopt); }),
        connect(player, &MpvPlayer::playing, this,
                [this](bool playing) { publish(std::nullopt, playing, std::nullopt); }),
        connect(player, &MpvPlayer::buffering, this,
                [this](bool waiting) {
                    waiting_ = waiting;
                    // At its end libmpv goes idle and pauses, in either order: neither is a wait
                    // nor playing again, and the end stays reported.
                    if (opened_ && !disposed_ && !endReached_ && status_ != EngineStatus::failed)
                        setStatus(waiting ? EngineStatus::buffering : EngineStatus::playing);
                }),
        connect(player, &MpvPlayer::subtitleText, this, &MpvPlaybackEngine::onSubtitleText),
        connect(player, &MpvPlayer::tracks, this,
                [this](const MpvTrackLists& lists) {
                    lastTracks_ = lists;
                    startDetached(refreshTracks(), QStringLiteral("No se pudieron leer las pistas"));
                }),
    };
    // An instance made on a worker (or kept ready) reported its idle state before these
    // connections: without it a stream that stalls as it starts would count as playing.
    if (const std::optional<bool> waiting = player->reportedBuffering()) waiting_ = *waiting;
    if (const std::optional<bool> playing = player->reportedPlaying()) publish(std::nullopt, *playing, std::nullopt);
}

void MpvPlaybackEngine::onPosition(std::chrono::milliseconds position)
{
    if (position > startedAbove && started_) started_->complete(true);
    publish(std::nullopt, std::nullopt, position);
}

void MpvPlaybackEngine::publish(std::optional<std::chrono::milliseconds> duration, std::optional<bool> playing,
                                std::optional<std::chrono::milliseconds> position, bool refreshBuffer)
{
    if (disposed_) return;
    if (position && distance(*position, playback_.position) < publishStep) return;
    const std::chrono::milliseconds reference = position.value_or(playback_.position);
    std::optional<std::chrono::milliseconds> ahead = playback_.bufferedAhead;
    if (cachedUntil_) {
        const std::chrono::milliseconds measured = std::max(*cachedUntil_ - reference, 0ms);
        if (refreshBuffer && playback_.bufferedAhead && distance(measured, *playback_.bufferedAhead) < publishStep)
            return;
        ahead = measured;
    }
    PlaybackState next = playback_;
    if (duration) next.duration = *duration;
    if (playing) next.playing = *playing;
    if (position) next.position = *position;
    next.bufferedAhead = ahead;
    if (next == playback_) return;
    playback_ = next;
    emit playbackChanged();
}

void MpvPlaybackEngine::onLog(const MpvLogMessage& message)
{
    // libavformat's warnings name the HTTP status behind a failed opening.
    const bool counts = message.level == u"error" ||
                        (message.level == u"warn" && message.prefix.startsWith(QLatin1String("ffmpeg")));
    if (!counts) return;
    const QString line = message.text.split(QRegularExpression(QStringLiteral("[\r\n]"))).value(0).trimmed();
    if (line.isEmpty() || recentErrors_.contains(line)) return;
    recentErrors_.append(line);
    while (recentErrors_.size() > 3) recentErrors_.removeFirst();
}

void MpvPlaybackEngine::onError(const QString& text)
{
    if (disposed_ || text.trimmed().isEmpty() || isBenignMpvMessage(text)) return;
    lastError_ = text;
    if (opened_) {
        setStatus(EngineStatus::failed);
        return;
    }
    if (!started_ || started_->settled() || failingOpen_) return;
    // libmpv reports one failure in several lines at once; those that follow within a moment
    // still join the message.
    failingOpen_ = true;
    QTimer::singleShot(openFailureGrace, this, [this, text] {
        if (started_ && !disposed_)
            started_->fail(std::make_exception_ptr(PlaybackException(mpvOpenFailure(text, recentErrors_))));
    });
}

QCoro::Task<std::optional<QString>> MpvPlaybackEngine::read(QString name)
{
    if (disposed_ || !player_) co_return std::nullopt;
    try {
        QCoro::Task<QString> reading = player_->getProperty(name);
        const QString text = (co_await std::move(reading)).trimmed();
        if (text.isEmpty()) co_return std::nullopt;
        co_return text;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> MpvPlaybackEngine::refreshTracks()
{
    if (!lastTracks_ || disposed_) co_return;
    const MpvTrackLists lists = *lastTracks_;
    QPointer<MpvPlaybackEngine> alive(this);
    std::optional<QString> aid;
    std::optional<QString> sid;
    try {
        QCoro::Task<QString> readingAudio = player_->getProperty(QStringLiteral("aid"));
        aid = co_await std::move(readingAudio);
    } catch (...) {
    }
    if (!alive || disposed_) co_return;
    if (aid) {
        try {
            QCoro::Task<QString> readingSubtitle = player_->getProperty(QStringLiteral("sid"));
            sid = co_await std::move(readingSubtitle);
        } catch (...) {
        }
        if (!alive || disposed_) co_return;
    }
    const MediaTracks next = mediaTracksFrom(lists, aid, sid, currentL10n());
    if (next == tracks_) co_return;
    tracks_ = next;
    emit tracksChanged();
}

QCoro::Task<void> MpvPlaybackEngine::play()
{
    if (!player_ || disposed_) co_return;
    QCoro::Task<void> task = player_->play();
    co_await std::move(task);
}

QCoro::Task<void> MpvPlaybackEngine::pause()
{
    if (!player_ || disposed_) co_return;
    QCoro::Task<void> task = player_->pause();
    co_await std::move(task);
}

QCoro::Task<void> MpvPlaybackEngine::seek(std::chrono::milliseconds position)
{
    if (!player_ || disposed_) co_return;
    QCoro::Task<void> task = player_->seek(position);
    co_await std::move(task);
}

QCoro::Task<void> MpvPlaybackEngine::setVolume(double volume)
{
    if (!player_ || disposed_) co_return;
    QCoro::Task<void> task = player_->setVolume(std::clamp(volume, 0.0, 1.0) * 100.0);
    co_await std::move(task);
}

QCoro::Task<void> MpvPlaybackEngine::selectAudio(QString id)
{
    if (!player_ || disposed_ || !lastTracks_) co_return;
    const bool known = std::any_of(lastTracks_->audio.cbegin(), lastTracks_->audio.cend(),
                                   [&](const MpvRawTrack& track) { return track.id == id; });
    if (!known) co_return;
    QPointer<MpvPlaybackEngine> alive(this);
    QCoro::Task<void> switching = player_->selectAudio(id);
    co_await std::move(switching);
    if (!alive || disposed_) co_return;
    QCoro::Task<void> refreshing = refreshTracks();
    co_await std::move(refreshing);
}

QCoro::Task<void> MpvPlaybackEngine::selectSubtitle(std::optional<QString> id)
{
    if (!player_ || disposed_) co_return;
    if (id) {
        if (!lastTracks_) co_return;
        const bool known = std::any_of(lastTracks_->subtitles.cbegin(), lastTracks_->subtitles.cend(),
                                       [&](const MpvRawTrack& track) { return track.id == *id; });
        if (!known) co_return;
    }
    QPointer<MpvPlaybackEngine> alive(this);
    QCoro::Task<void> switching = player_->selectSubtitle(id);
    co_await std::move(switching);
    if (!alive || disposed_) co_return;
    QCoro::Task<void> refreshing = refreshTracks();
    co_await std::move(refreshing);
}

QList<QPair<QString, QString>> MpvPlaybackEngine::bufferSettings(const BufferPlan& plan, bool restoreReadAhead) const
{
    QList<QPair<QString, QString>> settings{
        {QStringLiteral("cache-pause-wait"), secondsText(plan.wait)},
        {QStringLiteral("cache-pause-initial"), plan.fillAtStart ? QStringLiteral("yes") : QStringLiteral("no")},
    };
    if (plan.readAhead) {
        const QString seconds = secondsText(*plan.readAhead);
        settings.append({QStringLiteral("cache-secs"), seconds});
        settings.append({QStringLiteral("demuxer-readahead-secs"), seconds});
    } else if (restoreReadAhead && startingReadAhead_) {
        // A lighter plan after a deeper one: back to what the instance started with.
        settings.append({QStringLiteral("cache-secs"), startingReadAhead_->first});
        settings.append({QStringLiteral("demuxer-readahead-secs"), startingReadAhead_->second});
    }
    settings.append({QStringLiteral("demuxer-max-bytes"), QString::number(plan.maxBytes.value_or(baseDemuxerMaxBytes))});
    return settings;
}

QCoro::Task<void> MpvPlaybackEngine::applyBuffer(BufferPlan plan)
{
    if (!player_ || disposed_) co_return;
    QPointer<MpvPlaybackEngine> alive(this);
    const QList<QPair<QString, QString>> settings = bufferSettings(plan, true);
    try {
        for (const auto& [name, value] : settings) {
            if (!alive || disposed_ || !player_) co_return;
            QCoro::Task<void> setting = player_->setProperty(name, value);
            co_await std::move(setting);
        }
    } catch (...) {
    }
}

std::optional<double> MpvPlaybackEngine::videoAspectRatio() const
{
    if (disposed_ || !player_) return std::nullopt;
    const std::optional<int> width = player_->videoWidth();
    const std::optional<int> height = player_->videoHeight();
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return double(*width) / double(*height);
}

QCoro::Task<void> MpvPlaybackEngine::dispose()
{
    if (disposed_) co_return;
    disposed_ = true;
    if (started_) started_->fail(std::make_exception_ptr(PlaybackException(cancelledText)));
    for (const QMetaObject::Connection& subscription : std::as_const(subscriptions_)) disconnect(subscription);
    subscriptions_.clear();
    std::shared_ptr<MpvPlayer> player(player_.release());
    std::shared_ptr<MpvVideoOutput> output = std::move(output_);
    if (output) emit videoOutputChanged();
    if (!player) co_return;
    // Silent and off the network at once, even when a hidden view keeps the instance a while.
    player->stopLater();
    if (output) {
        // The render context goes before the instance, on the render thread of its window, once
        // the stop has ended the video output. A window that never draws again keeps the
        // instance alive.
        output->release();
        auto freed = AsyncResult<bool>::make();
        output->whenFreed([freed] { freed->complete(true); });
        auto waiting = freed->wait(renderReleaseLimit);
        const std::optional<bool> done = co_await waiting;
        if (!done) {
            output->whenFreed([player] {
                startDetached(disposePlayerLater(player),
                              QStringLiteral("No se pudo liberar el reproductor"));
            });
            co_return;
        }
    }
    try {
        QCoro::Task<void> releasing = player->dispose(disposeLimit);
        co_await std::move(releasing);
    } catch (...) {
    }
}

QCoro::Task<QList<DiagnosticLine>> MpvPlaybackEngine::diagnostics()
{
    if (disposed_ || !player_) co_return {};
    static const char* const names[] = {
        "hwdec-current", "video-format", "video-params/w", "video-params/h", "video-params/pixelformat",
        "container-fps", "estimated-vf-fps", "display-fps", "video-sync", "avsync", "video-bitrate",
        "cache-speed", "demuxer-cache-duration", "decoder-frame-drop-count", "frame-drop-count",
        "vo-delayed-frame-count", "mistimed-frame-count"};
    QPointer<MpvPlaybackEngine> alive(this);
    QMap<QString, std::optional<QString>> values;
    for (const char* name : names) {
        if (!alive || disposed_) co_return {};
        QCoro::Task<std::optional<QString>> reading = read(QLatin1String(name));
        values.insert(QLatin1String(name), co_await std::move(reading));
    }
    if (!alive || disposed_) co_return {};
    const auto value = [&](const char* name) { return values.value(QLatin1String(name)); };
    const AppLocalizations& l10n = currentL10n();

    QList<DiagnosticLine> lines;
    const auto add = [&](const QString& label, const std::optional<QString>& text, bool counter = false) {
        if (text) lines.append({label, *text, counter});
    };
    const std::optional<QString> hwdec = value("hwdec-current");
    add(l10n.engineDecoder(), !hwdec                ? l10n.engineNoData()
                              : *hwdec == u"no"     ? l10n.engineDecoderSoftware()
                                                    : l10n.engineDecoderHardware(*hwdec));
    if (const auto format = value("video-format")) {
        const auto pixels = value("video-params/pixelformat");
        add(l10n.engineCodec(), pixels ? *format + QStringLiteral(" · ") + *pixels : *format);
    }
    const auto width = value("video-params/w");
    const auto height = value("video-params/h");
    if (width && height) add(l10n.engineVideoResolution(), *width + u'×' + *height);
    add(l10n.engineVideoBitrate(), formatDiagnosticBitrate(value("video-bitrate")));
    if (const auto fps = formatDiagnosticNumber(value("container-fps"), 3)) add(l10n.engineContentFps(), *fps + QStringLiteral(" fps"));
    if (const auto fps = formatDiagnosticNumber(value("estimated-vf-fps"), 1)) add(l10n.engineOutputFps(), *fps + QStringLiteral(" fps"));
    add(l10n.engineDisplayRate(), formatDiagnosticNumber(value("display-fps"), 2, QStringLiteral(" Hz")));
    add(l10n.engineSync(), value("video-sync"));
    if (const auto avsync = value("avsync")) {
        bool ok = false;
        const double seconds = avsync->toDouble(&ok);
        if (ok && std::isfinite(seconds)) add(l10n.engineAvDesync(), QString::number(seconds * 1000, 'f', 0) + QStringLiteral(" ms"));
    }
    add(l10n.engineDroppedDecoder(), value("decoder-frame-drop-count"), true);
    add(l10n.engineDroppedOutput(), value("frame-drop-count"), true);
    add(l10n.engineDelayed(), value("vo-delayed-frame-count"), true);
    add(l10n.engineMistimed(), value("mistimed-frame-count"), true);
    add(l10n.engineBuffer(), formatDiagnosticNumber(value("demuxer-cache-duration"), 1, QStringLiteral(" s")));
    add(l10n.engineDownload(), formatDiagnosticSpeed(value("cache-speed")));
    co_return lines;
}
