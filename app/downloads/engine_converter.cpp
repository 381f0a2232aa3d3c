/*
 * Each conversion asks the engine for a runner first, then hands it to convertToMp4 with the
 * paths, progress callback and abort token; without a runner, neither file is touched here.
 */
#include "app/downloads/engine_converter.h"

#include "app/downloads/conversion_engine.h"
#include "core/downloads/mp4_conversion.h"

QCoro::Task<ConvertOutcome> EngineConverter::convert(QString input, QString output,
                                                     std::function<void(double)> onProgress,
                                                     std::shared_ptr<ConvertAbort> abort) const
{
    // The coroutine may outlive this object, so it keeps its own reference to the engine, taken
    // before the first suspension; no member may be read after a co_await.
    const std::shared_ptr<ConversionEngine> engine = engine_;
    if (!engine) co_return ConvertOutcome{ConversionState::engineMissing, {}};
    QCoro::Task<std::optional<FfmpegRunner>> asking = engine->runner();
    std::optional<FfmpegRunner> runner = co_await std::move(asking);
    if (!runner) co_return ConvertOutcome{ConversionState::engineMissing, {}};
    QCoro::Task<ConvertOutcome> converting =
        convertToMp4(std::move(input), std::move(output), std::move(onProgress), std::move(abort),
                     std::make_shared<FfmpegConversionRunner>(std::move(*runner)));
    co_return co_await std::move(converting);
}

DownloadConverter EngineConverter::downloadConverter() const
{
    // Captures a copy, not `this`, so the returned function stays usable after this object is gone
    // and shares ownership of the engine.
    return [converter = *this](QString input, QString output, std::function<void(double)> onProgress,
                               std::shared_ptr<ConvertAbort> abort) {
        return converter.convert(std::move(input), std::move(output), std::move(onProgress), std::move(abort));
    };
}
