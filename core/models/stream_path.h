#pragma once

#include "core/models/content_kind.h"

#include <QStringView>

#include <optional>

// The panel stream layout at the end of a URL: "/<kind>/<user>/<password>/<file>" followed
// by nothing or by "?" or "#" and a rest without line breaks. The leftmost place where the
// layout runs to the end of the URL counts.
struct StreamPath {
    ContentKind kind;
    // The file name up to its first "." (only when asked for; then it is never empty).
    QStringView streamId;
};

// With `withStreamId` the file name must not begin with "." and the stream id is filled in;
// the leftmost match can then differ from the one without it.
std::optional<StreamPath> findStreamPath(QStringView url, bool withStreamId);
