#pragma once

#include "core/epg/epg_guide.h"

#include <simdjson.h>

// The guide's JSON reader over a simdjson on-demand object, for readers of documents that hold
// a guide (the guide cache). Throws EpgFormatError.
EpgGuide readEpgGuideJson(simdjson::ondemand::object& object);

// The padded copy simdjson reads, made only when the buffer lacks room behind its end.
simdjson::padded_string_view paddedJson(const QByteArray& json, simdjson::padded_string& copy);
