#pragma once

#include <QString>

enum class StreamFormat { hls, mpegTs, progressive, unknown };

// The format of a stream as its URL's path tells it (query and fragment ignored, any case).
StreamFormat detectStreamFormat(const QString& url);
