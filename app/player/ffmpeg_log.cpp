/*
 * Brings FFmpeg's log lines from its own threads to the relay's listeners. take installs
 * ffmpegLogLine as the callback of the FFmpeg that libmpv loaded; each line that is severe enough
 * is formatted, given a short prefix and queued to the relay, which emits it on its own thread.
 * The two FFmpeg functions are looked up once and kept, so libmpv must be open before the first
 * take.
 */
#include "app/player/ffmpeg_log.h"

#include <QCoreApplication>
#include <QThread>

#include <mpv/client.h>

#include <cstdarg>
#include <dlfcn.h>

namespace {

// libavutil's log interface (a stable C interface; its headers are not installed here).
using FfmpegLogCallback = void (*)(void*, int, const char*, va_list);
using FfmpegSetCallback = void (*)(FfmpegLogCallback);
using FfmpegFormatLine = int (*)(void*, int, const char*, va_list, char*, int, int*);
constexpr int ffmpegLogError = 16;
constexpr int ffmpegLogWarning = 24;

struct FfmpegLogFunctions {
    FfmpegSetCallback setCallback = nullptr;
    FfmpegFormatLine formatLine = nullptr;
};

// libmpv's own FFmpeg, found through libmpv (already open: a core has just started).
const FfmpegLogFunctions& ffmpegLogFunctions()
{
    static const FfmpegLogFunctions functions = [] {
        FfmpegLogFunctions found;
        const QByteArray name = "libmpv.so." + QByteArray::number(qulonglong(MPV_CLIENT_API_VERSION >> 16));
        // RTLD_NOLOAD only finds a library that is already loaded. If it is not, both pointers
        // stay null for the rest of the process, and take does nothing.
        void* library = dlopen(name.constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (!library) return found;
        // A lookup through this handle also searches the libraries libmpv depends on, which is
        // where these functions live.
        found.setCallback = reinterpret_cast<FfmpegSetCallback>(dlsym(library, "av_log_set_callback"));
        found.formatLine = reinterpret_cast<FfmpegFormatLine>(dlsym(library, "av_log_format_line2"));
        return found;
    }();
    return functions;
}

// Runs on FFmpeg's threads: formats the line and queues it to the relay.
void ffmpegLogLine(void* context, int level, const char* format, va_list arguments)
{
    // Lower numbers are more severe: 16 and 24 pass, 32 is dropped.
    if (level > ffmpegLogWarning || !ffmpegLogFunctions().formatLine) return;
    char text[1024];
    int printPrefix = 1;
    va_list copy;
    // Formatting uses up an argument list, so it works on a copy and leaves the caller's intact.
    va_copy(copy, arguments);
    ffmpegLogFunctions().formatLine(context, level, format, copy, text, int(sizeof text), &printPrefix);
    va_end(copy);
    // "[tcp @ 0x…] Connection refused" reads "tcp: Connection refused", as libmpv writes it.
    QString line = QString::fromUtf8(text).trimmed();
    QString name;
    // With several prefixes the last one wins: "[hls @ 0x1] [tcp @ 0x2] failed" becomes "tcp:
    // failed". A bracket without " @ " inside it is part of the message and stays.
    while (line.startsWith(u'[')) {
        const qsizetype at = line.indexOf(QLatin1String(" @ "));
        const qsizetype close = line.indexOf(u']');
        if (at < 0 || close < at) break;
        name = line.mid(1, at - 1);
        line = line.mid(close + 1).trimmed();
    }
    if (line.isEmpty()) return;
    if (!name.isEmpty()) line = name + QStringLiteral(": ") + line;
    const QString severity = level <= ffmpegLogError ? QStringLiteral("error") : QStringLiteral("warn");
    FfmpegLog* relay = FfmpegLog::instance();
    // Queued, so that listeners never run on the FFmpeg thread that logged the line.
    QMetaObject::invokeMethod(
        relay, [relay, severity, line = std::move(line)] { emit relay->line(severity, line); },
        Qt::QueuedConnection);
}

} // namespace

FfmpegLog* FfmpegLog::instance()
{
    // Never deleted, so a late line from an FFmpeg thread still finds it.
    static FfmpegLog* const relay = [] {
        auto* made = new FfmpegLog;
        // The first call may come from another thread, and queued lines are delivered on the
        // thread the relay belongs to.
        if (QCoreApplication* app = QCoreApplication::instance()) made->moveToThread(app->thread());
        return made;
    }();
    return relay;
}

void FfmpegLog::take()
{
    // Creates the relay before any line can arrive.
    instance();
    if (const FfmpegSetCallback set = ffmpegLogFunctions().setCallback) set(&ffmpegLogLine);
}
