/*
 * Decides from the entry's URL alone whether it may be downloaded. The first test that matches
 * wins: scheme, audio ending, stream format, then kind of content.
 */
#include "download_support.h"

#include <QUrl>

#include "core/models/content_kind.h"
#include "core/models/text_rules.h"
#include "core/player/stream_format.h"

DownloadSupport downloadSupportOf(const Channel& item)
{
    const QString url = trimText(item.url());
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty()) return {DownloadBlock::live};
    const QString scheme = lowerCased(parsed.scheme());
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {DownloadBlock::live};
    const QString path = lowerCased(parsed.path());
    // The parsed path leaves the query out, so "/a.MP3?t=1" still ends in ".mp3" here.
    if (path.endsWith(QLatin1String(".mp3")) || path.endsWith(QLatin1String(".aac")))
        return {DownloadBlock::audioOnly};
    switch (detectStreamFormat(url)) {
    case StreamFormat::hls:
        return {DownloadBlock::hls};
    case StreamFormat::mpegTs:
        return {DownloadBlock::transportStream};
    case StreamFormat::progressive:
        return {};
    case StreamFormat::unknown:
        break;
    }
    // Reached only for an unknown format: a movie or series URL is then taken as a plain file.
    const ContentKind kind = contentKindOfUrl(url);
    if (kind == ContentKind::movie || kind == ContentKind::series) return {};
    return {DownloadBlock::live};
}
