#include "core/models/library_keys.h"

#include "core/models/stream_path.h"
#include "core/models/text_rules.h"

QString normalizeSeriesTitle(QStringView title)
{
    const QString lower = lowerCased(trimText(title));
    QString out;
    out.reserve(lower.size());
    bool inSpace = false;
    for (const QChar c : lower) {
        if (isPatternSpace(c.unicode())) {
            if (!inSpace) out.append(u' ');
            inSpace = true;
        } else {
            out.append(c);
            inSpace = false;
        }
    }
    return out;
}

QString showKey(QStringView title)
{
    return QStringLiteral("show:") + normalizeSeriesTitle(title);
}

QString contentKey(const Channel& channel)
{
    const QStringView url = trimText(QStringView(channel.url));
    const auto match = findStreamPath(url, true);
    if (!match) return trimText(channel.url);
    QLatin1StringView kind;
    switch (match->kind) {
    case ContentKind::live:
        kind = QLatin1StringView("live:");
        break;
    case ContentKind::movie:
        kind = QLatin1StringView("movie:");
        break;
    case ContentKind::series:
        kind = QLatin1StringView("series:");
        break;
    }
    QString key;
    key.reserve(kind.size() + match->streamId.size());
    key.append(kind).append(match->streamId);
    return key;
}
