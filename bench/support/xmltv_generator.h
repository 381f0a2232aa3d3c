#pragma once

#include "bench/support/guide_generator.h"

#include <functional>
#include <string_view>

// The generated guide as XMLTV text (channels with their display names and icons, programmes
// with title, sub-title, description, categories, episode numbers, icon and rating), handed
// out in chunks of about `chunkBytes`, never whole. Gives the total number of bytes.
qint64 forEachXmltvChunk(const GuideGeneratorOptions& options, size_t chunkBytes,
                         const std::function<void(std::string_view)>& onChunk);

// About how many programmes make `bytes` of XMLTV text with this generator.
qint64 programmesForXmltvBytes(qint64 bytes);
