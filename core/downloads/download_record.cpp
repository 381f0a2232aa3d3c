#include "download_record.h"

#include <algorithm>

std::optional<double> DownloadRecord::progress() const
{
    if (!bytesTotal || *bytesTotal <= 0) return std::nullopt;
    return std::clamp(double(bytesDone) / double(*bytesTotal), 0.0, 1.0);
}
