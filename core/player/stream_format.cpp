/*
 * Guesses a stream's format from the suffix of its URL path alone, without any request; a suffix
 * in none of the lists gives unknown.
 */
#include "stream_format.h"

#include "core/models/text_rules.h"

#include <QUrl>

StreamFormat detectStreamFormat(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // An invalid URL leaves the path empty, so it matches no suffix and ends as unknown.
    const QString path = parsed.isValid() ? asciiLowerCased(parsed.path()) : QString();
    const auto endsWithAny = [&](std::initializer_list<const char*> suffixes) {
        for (const char* suffix : suffixes)
            if (path.endsWith(QLatin1String(suffix))) return true;
        return false;
    };
    if (endsWithAny({".m3u8", ".m3u"})) return StreamFormat::hls;
    if (endsWithAny({".ts", ".mts", ".m2ts"})) return StreamFormat::mpegTs;
    if (endsWithAny({".mp4", ".m4v", ".mkv", ".mov", ".avi", ".webm", ".mp3", ".aac"}))
        return StreamFormat::progressive;
    return StreamFormat::unknown;
}
