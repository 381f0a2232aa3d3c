#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/downloads/download_record.h"

// The cancel token of one converter run or install: cancel sets the flag (once, for good) and
// stops what runs now: the converter process, or the install's request, which then ends at once.
class ConvertAbort {
public:
    void cancel()
    {
        cancelled_ = true;
        if (stop_) {
            const std::function<void()> stop = stop_;
            stop();
        }
    }
    bool cancelled() const { return cancelled_; }
    // How to stop what runs under the token now; cleared (empty) when it ends.
    void setStop(std::function<void()> stop) { stop_ = std::move(stop); }

private:
    bool cancelled_ = false;
    std::function<void()> stop_;
};

// The result of one conversion: its state and a detail text (Spanish) for the record.
struct ConvertOutcome {
    ConversionState state = ConversionState::failed;
    std::optional<QString> detail;
};

// Converts `input` into an MP4 at `output`, reporting fractions 0..1; ends with the cancelled
// state when its token is cancelled. May throw: the caller records a failed conversion.
using DownloadConverter = std::function<QCoro::Task<ConvertOutcome>(QString input, QString output,
                                                                    std::function<void(double)> onProgress,
                                                                    std::shared_ptr<ConvertAbort> abort)>;
