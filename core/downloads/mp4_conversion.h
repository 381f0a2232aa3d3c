#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/downloads/conversion_job.h"
#include "core/downloads/ffmpeg_runner.h"
#include "core/downloads/media_probe.h"

// What a file needs to become H.264/AAC in MP4. alreadyCompatible first, unsupported last.
enum class ConversionKind { alreadyCompatible, remux, audio, video, unsupported };

struct ConversionPlan {
    ConversionKind kind = ConversionKind::unsupported;
    // One per audio stream of the probe, in order: true when it is AAC already.
    QList<bool> copyAudio;
    // The text subtitles kept, counted among the subtitle streams only, ascending.
    QList<int> keptSubtitles;
    friend bool operator==(const ConversionPlan&, const ConversionPlan&) = default;
};

struct H264Encoder {
    QString name;
    QStringList inputArguments;
    std::optional<QString> filter;
    std::optional<QString> pixelFormat;
    QStringList extraArguments;
};

// The video encoders tried, in order of preference; a run keeps those the converter lists.
const QList<H264Encoder>& h264EncoderCandidates();

ConversionPlan planConversion(const MediaProbe& probe, bool namedAsMp4);

// The converter's argument list; the paths are given to it absolute, behind "file:". Kind video
// without an encoder throws std::invalid_argument.
QStringList ffmpegArguments(const H264Encoder* encoder, const QString& input, const QString& output,
                            const ConversionPlan& plan, const MediaProbe& probe);

// What a conversion asks of the converter program (FfmpegRunner, or a stand-in in tests).
class ConversionRunner {
public:
    virtual ~ConversionRunner() = default;
    virtual QCoro::Task<std::optional<MediaProbe>> probe(QString input) = 0;
    virtual QCoro::Task<QSet<QString>> videoEncoders() = 0;
    virtual QCoro::Task<FfmpegResult> run(QStringList arguments, std::optional<qint64> expectedDurationMs,
                                          std::function<void(double)> onProgress,
                                          std::shared_ptr<ConvertAbort> abort) = 0;
};

// The converter program itself.
class FfmpegConversionRunner : public ConversionRunner {
public:
    explicit FfmpegConversionRunner(FfmpegRunner runner) : runner_(std::move(runner)) {}
    QCoro::Task<std::optional<MediaProbe>> probe(QString input) override;
    QCoro::Task<QSet<QString>> videoEncoders() override;
    QCoro::Task<FfmpegResult> run(QStringList arguments, std::optional<qint64> expectedDurationMs,
                                  std::function<void(double)> onProgress,
                                  std::shared_ptr<ConvertAbort> abort) override;

private:
    FfmpegRunner runner_;
};

// Converts `input` to an MP4 at `output`, checking the result by probing it again. The input is
// never changed; the output exists afterwards only on success (copied, audioConverted,
// converted). Errors of the runner (a converter that cannot start) reach the caller.
QCoro::Task<ConvertOutcome> convertToMp4(QString input, QString output, std::function<void(double)> onProgress,
                                         std::shared_ptr<ConvertAbort> abort,
                                         std::shared_ptr<ConversionRunner> runner);
