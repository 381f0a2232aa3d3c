/*
 * Runs the converter as a child process and turns its output into results. The queries and
 * conversions of FfmpegRunner go through runFfmpegProcess, which starts the child, collects its
 * two streams, waits in a coroutine and drains the rest before it reads the exit code. Queries
 * pass a time limit and no token; a conversion passes its token and no limit. A non-zero exit code
 * is not thrown but returned in the result for the caller to judge.
 */
#include "core/downloads/ffmpeg_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <QCoro/QCoroProcess>

#include <csignal>
#include <sys/stat.h>
#include <sys/prctl.h>

#include "core/util/utf8_decoder.h"

namespace {

// The error stream's start and end, the middle of a very long one left out.
class BoundedErrorText {
public:
    BoundedErrorText(qsizetype head, qsizetype tail) : headLimit_(head), tailLimit_(tail) {}

    void append(QByteArray piece)
    {
        // The head fills first and then stays; later bytes push older ones out of the tail. With
        // limits of 4 and 4, "abcdefghij" keeps "abcd" and "ghij", and cut_ records that "ef" was
        // dropped.
        if (head_.size() < headLimit_) {
            const qsizetype room = headLimit_ - head_.size();
            head_ += piece.left(room);
            piece.remove(0, qMin(room, piece.size()));
        }
        if (piece.isEmpty()) return;
        tail_ += piece;
        if (tail_.size() > tailLimit_) {
            tail_.remove(0, tail_.size() - tailLimit_);
            cut_ = true;
        }
    }

    QString text() const
    {
        QString text = decodeUtf8(head_);
        if (cut_) text += QStringLiteral("\n…\n");
        return text + decodeUtf8(tail_);
    }

private:
    qsizetype headLimit_;
    qsizetype tailLimit_;
    QByteArray head_;
    QByteArray tail_;
    bool cut_ = false;
};

// Splits the output stream into lines as it arrives.
class OutputLines {
public:
    explicit OutputLines(std::function<void(const QString&)> onLine) : onLine_(std::move(onLine)) {}

    void append(const QByteArray& piece)
    {
        // A piece may end in the middle of a line or of a UTF-8 character. Only whole lines are
        // decoded, and the rest waits: "ab\ncd" emits "ab" and keeps "cd".
        pending_ += piece;
        qsizetype start = 0;
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n', start)) {
            emitLine(QByteArrayView(pending_).sliced(start, end - start));
            start = end + 1;
        }
        // Removed only after the loop, since start and end are positions in the unchanged buffer.
        pending_.remove(0, start);
    }

    void finish()
    {
        // A last line without a line break would otherwise be lost.
        if (!pending_.isEmpty()) emitLine(pending_);
        pending_.clear();
    }

private:
    void emitLine(QByteArrayView line)
    {
        if (line.endsWith('\r')) line.chop(1);
        if (onLine_) onLine_(decodeUtf8(line));
    }

    std::function<void(const QString&)> onLine_;
    QByteArray pending_;
};

struct FfmpegRunRequest {
    QString program;
    QStringList arguments;
    std::shared_ptr<ConvertAbort> abort;
    std::function<void(const QString&)> onLine;
    std::optional<std::chrono::milliseconds> limit;
    FfmpegRunner::Limits limits;
};

// The request is taken by value, so it lives in the coroutine's frame across the waits.
QCoro::Task<FfmpegResult> runFfmpegProcess(FfmpegRunRequest request)
{
    if (!QFileInfo(request.program).isAbsolute())
        throw FfmpegError(QStringLiteral("El conversor no tiene una ruta absoluta"));
    // Before the process: its destructor may still hand over output while it kills the child.
    BoundedErrorText errors(request.limits.errorHead, request.limits.errorTail);
    OutputLines lines(request.onLine);
    auto process = std::make_unique<QProcess>();
    process->setProgram(request.program);
    process->setArguments(request.arguments);
    // A converter that reads its input gets an end of file at once instead of waiting for an
    // answer.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // A conversion left running after the program ended would go on writing the user's disk.
    // What it writes is the user's own from the first byte, as the download it converts (0600).
    process->setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::umask(077);
    });

    QProcess* raw = process.get();
    // The handlers refer to locals of this coroutine. With the process as their context, the
    // connections end with it.
    QObject::connect(raw, &QProcess::readyReadStandardError, raw,
                     [raw, &errors] { errors.append(raw->readAllStandardError()); });
    QObject::connect(raw, &QProcess::readyReadStandardOutput, raw,
                     [raw, &lines] { lines.append(raw->readAllStandardOutput()); });

    process->start(QIODevice::ReadOnly);
    // Exec succeeds or fails within moments of the fork: waiting for it here keeps a failed
    // start from looking like a process that never ends.
    if (!process->waitForStarted(30000)) {
        const QString reason = process->errorString();
        process->kill();
        throw FfmpegError(QStringLiteral("No se pudo iniciar el conversor: ") + reason);
    }
    // Named: its waits refer to it after they suspend.
    auto watched = qCoro(*process);
    const auto clearStop = [&request] {
        if (request.abort) request.abort->setStop({});
    };
    if (request.abort) {
        // The stop is set before the token is checked: a cancel that came earlier had no stop to
        // call, so the check kills the process for it.
        request.abort->setStop([raw] { raw->kill(); });
        if (request.abort->cancelled()) raw->kill();
    }

    bool timedOut = false;
    // A very short run may already be over here, and then there is nothing left to wait for.
    if (process->state() != QProcess::NotRunning) {
        QCoro::Task<bool> waiting =
            request.limit ? watched.waitForFinished(*request.limit) : watched.waitForFinished(-1);
        const bool ended = co_await std::move(waiting);
        // After the kill a second wait, without a limit, lets the process really end, so its
        // remaining output can be read and it is not destroyed while running.
        if (!ended) {
            timedOut = true;
            process->kill();
            QCoro::Task<bool> ending = watched.waitForFinished(-1);
            co_await std::move(ending);
        }
    }
    // The stop holds a plain pointer to the process, so the token must drop it before this
    // coroutine destroys the process.
    clearStop();
    // Output may still be buffered when the process ends. It has to be added before finish(),
    // which closes the last line.
    errors.append(process->readAllStandardError());
    lines.append(process->readAllStandardOutput());
    lines.finish();
    if (timedOut) throw FfmpegError(QStringLiteral("El conversor no respondió a tiempo"));

    int code = process->exitCode();
    const bool stopped = process->exitStatus() == QProcess::CrashExit;
    // Keeps a stopped run from looking like a success to a caller that reads only the exit code.
    if (stopped && code == 0) code = -1;
    co_return FfmpegResult{code, errors.text(), stopped};
}

} // namespace

QCoro::Task<QString> FfmpegRunner::versionText() const
{
    // The line handler writes into this local, which outlives the run because it is awaited below.
    QString output;
    FfmpegRunRequest request{path_,         {QStringLiteral("-hide_banner"), QStringLiteral("-version")},
                             nullptr,       [&output](const QString& line) { output += line + u'\n'; },
                             limits_.query, limits_};
    QCoro::Task<FfmpegResult> running = runFfmpegProcess(std::move(request));
    co_await std::move(running);
    co_return output;
}

QCoro::Task<bool> FfmpegRunner::isLgpl() const
{
    QCoro::Task<QString> asking = versionText();
    const QString text = co_await std::move(asking);
    co_return isLgplBuild(text);
}

QCoro::Task<QSet<QString>> FfmpegRunner::videoEncoders() const
{
    QString output;
    FfmpegRunRequest request{path_,         {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")},
                             nullptr,       [&output](const QString& line) { output += line + u'\n'; },
                             limits_.query, limits_};
    QCoro::Task<FfmpegResult> running = runFfmpegProcess(std::move(request));
    co_await std::move(running);
    co_return parseVideoEncoders(output);
}

QCoro::Task<std::optional<MediaProbe>> FfmpegRunner::probe(QString input) const
{
    FfmpegRunRequest request{
        path_,         {QStringLiteral("-hide_banner"), QStringLiteral("-i"), ffmpegFileArgument(input)},
        nullptr,       {},
        limits_.query, limits_};
    QCoro::Task<FfmpegResult> running = runFfmpegProcess(std::move(request));
    const FfmpegResult result = co_await std::move(running);
    // The exit code is not tested: with an input and no output file ffmpeg reports an error even
    // after it has described the file. Only an end by signal makes the text unusable.
    if (result.stopped) throw ConverterStopped();
    co_return parseFfmpegProbe(result.errorText);
}

QCoro::Task<FfmpegResult> FfmpegRunner::run(QStringList arguments, std::optional<qint64> expectedDurationMs,
                                            std::function<void(double)> onProgress,
                                            std::shared_ptr<ConvertAbort> abort) const
{
    std::function<void(const QString&)> onLine;
    // A duration of 0 would make the division below meaningless, so without a positive one no
    // progress is reported.
    if (expectedDurationMs && *expectedDurationMs > 0 && onProgress) {
        // Milliseconds to microseconds: for 10000 ms, "out_time_us=2500000" gives 2500000 /
        // 10000000 = 0.25. A value that is not plain digits, such as "N/A", does not match and is
        // skipped.
        const double expectedUs = double(*expectedDurationMs) * 1000.0;
        onLine = [expectedUs, onProgress](const QString& line) {
            static const QRegularExpression progressLine(QStringLiteral(R"(^out_time_us=(\d+)$)"));
            const QRegularExpressionMatch match = progressLine.match(line);
            if (!match.hasMatch()) return;
            onProgress(qBound(0.0, match.captured(1).toDouble() / expectedUs, 1.0));
        };
    }
    FfmpegRunRequest request{path_,  std::move(arguments), std::move(abort), std::move(onLine), std::nullopt,
                             limits_};
    QCoro::Task<FfmpegResult> running = runFfmpegProcess(std::move(request));
    co_return co_await std::move(running);
}

bool isLgplBuild(const QString& versionText)
{
    static const QRegularExpression configuration(QStringLiteral("^configuration:(.*)$"),
                                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = configuration.match(versionText);
    // A build that does not state its options counts as not LGPL.
    if (!match.hasMatch()) return false;
    const QString options = match.captured(1);
    return !options.contains(QLatin1String("--enable-gpl")) &&
           !options.contains(QLatin1String("--enable-nonfree"));
}

QSet<QString> parseVideoEncoders(const QString& encodersText)
{
    // A line such as " V....D h264_nvenc" gives "h264_nvenc"; lines whose flags start with "A" or
    // "S" do not match.
    static const QRegularExpression videoLine(QStringLiteral(R"(^\s*V[.\w]{5}\s+(\S+))"),
                                              QRegularExpression::MultilineOption);
    QSet<QString> names;
    QRegularExpressionMatchIterator lines = videoLine.globalMatch(encodersText);
    while (lines.hasNext())
        names.insert(lines.next().captured(1));
    return names;
}

QString ffmpegFileArgument(const QString& path)
{
    // A relative path is resolved against the current directory: "-y" in "/v" becomes
    // "file:/v/-y".
    return QStringLiteral("file:") + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
