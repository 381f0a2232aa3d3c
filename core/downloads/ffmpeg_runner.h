#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/downloads/conversion_job.h"
#include "core/downloads/media_probe.h"

// One finished conversion run: the exit code (non-zero when the process was killed) and what it
// wrote to its error stream.
struct FfmpegResult {
    int exitCode = 0;
    QString errorText;
    bool stopped = false; // ended by a signal (killed or crashed), not by an exit of its own
};

// The converter could not be started, or a query did not end in time. Its text is Spanish.
class FfmpegError : public std::runtime_error {
public:
    explicit FfmpegError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A query's converter was ended by a signal (killed, crashed) before it answered: nothing is
// known of the file.
class ConverterStopped : public FfmpegError {
public:
    ConverterStopped() : FfmpegError(QStringLiteral("El conversor se detuvo antes de terminar")) {}
};

// How long a query may take and how much of the error stream is kept.
struct FfmpegRunnerLimits {
    // The version, encoder and probe queries are killed after this long (a conversion is not).
    std::chrono::milliseconds query{30000};
    // The error stream kept: this much of its start and this much of its end.
    qsizetype errorHead = 512 * 1024;
    qsizetype errorTail = 512 * 1024;
};

// Runs the converter program at an absolute path as a child process: an argument list, never a
// shell; no input; the child dies with the program. Output that is not UTF-8 is read with
// U+FFFD in place of the bad bytes (a file's tags may be Latin-1). Holds no state between runs.
class FfmpegRunner {
public:
    using Limits = FfmpegRunnerLimits;

    explicit FfmpegRunner(QString path, Limits limits = {}) : path_(std::move(path)), limits_(limits) {}

    const QString& path() const { return path_; }

    // The output of "-hide_banner -version".
    QCoro::Task<QString> versionText() const;
    // isLgplBuild of versionText().
    QCoro::Task<bool> isLgpl() const;
    // The video encoders of "-hide_banner -encoders".
    QCoro::Task<QSet<QString>> videoEncoders() const;
    // parseFfmpegProbe of the error stream of "-hide_banner -i <input>". Throws ConverterStopped
    // when the converter was ended by a signal.
    QCoro::Task<std::optional<MediaProbe>> probe(QString input) const;
    // A conversion run. With an expected duration above 0 and a callback, each "out_time_us="
    // line of the output stream gives the callback a fraction, clamped to 0..1. The token holds
    // the process while it runs; cancelling it kills the process, and the run then ends with the
    // killed process's exit code.
    QCoro::Task<FfmpegResult> run(QStringList arguments, std::optional<qint64> expectedDurationMs,
                                  std::function<void(double)> onProgress,
                                  std::shared_ptr<ConvertAbort> abort) const;

private:
    QString path_;
    Limits limits_;
};

// False without a "configuration:" line, or when it names "--enable-gpl" or "--enable-nonfree".
bool isLgplBuild(const QString& versionText);

// The names of the encoder list's video lines (a "V" and five more flag characters).
QSet<QString> parseVideoEncoders(const QString& encodersText);

// A file path as the converter is given it: absolute, behind "file:", so that no file name can be
// read as an option ("-y") or a protocol ("http:").
QString ffmpegFileArgument(const QString& path);
