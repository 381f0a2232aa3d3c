#pragma once

#include "core/epg/epg_guide.h"
#include "core/epg/json_stream_reader.h"

// The guide's JSON reader over a streamed text standing at the guide's object, for readers of
// documents that hold a guide (the guide cache). Builds the compact guide as it reads, so no
// whole text is ever held. Throws EpgFormatError for a time out of range and JsonSyntaxError
// for text that is not JSON.
EpgGuide readEpgGuideJson(JsonStreamReader& in);
