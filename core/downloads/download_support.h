#pragma once

#include <optional>

#include "core/downloads/download_record.h"
#include "core/models/channel.h"

// Whether an entry may be downloaded: no block means it may.
struct DownloadSupport {
    std::optional<DownloadBlock> block;

    bool operator==(const DownloadSupport&) const = default;
};

// Only plain files over http(s) are downloaded: live channels, HLS and transport streams
// (endless or in pieces) and audio are not.
DownloadSupport downloadSupportOf(const Channel& item);
