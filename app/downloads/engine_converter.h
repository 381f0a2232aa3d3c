#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "core/downloads/conversion_job.h"

class ConversionEngine;

// Converts downloads with the installed converter: engineMissing while there is none (or its
// build no longer matches what was installed), otherwise convertToMp4 with its runner.
class EngineConverter {
public:
    explicit EngineConverter(std::shared_ptr<ConversionEngine> engine) : engine_(std::move(engine)) {}

    QCoro::Task<ConvertOutcome> convert(QString input, QString output, std::function<void(double)> onProgress = {},
                                        std::shared_ptr<ConvertAbort> abort = nullptr) const;

    // The download manager's converter.
    DownloadConverter downloadConverter() const;

private:
    std::shared_ptr<ConversionEngine> engine_;
};
