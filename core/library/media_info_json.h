#pragma once

#include "core/library/media_info.h"
#include "core/util/strict_json.h"

// MediaInfo::fromJson, the reader of the compact JSON form (MediaInfo::toJson), over an object of
// a document read on demand (strict_json.h). A member of the wrong type counts as absent, and so
// does an image that is not a web address; everything is still checked as strict JSON. `depth`
// is the object's own.
simdjson::error_code mediaInfoFromJson(simdjson::ondemand::object object, int depth, MediaInfo& info);
