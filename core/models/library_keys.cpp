#include "core/models/library_keys.h"

#include "core/models/stream_path.h"
#include "core/models/text_rules.h"

QString normalizeSeriesTitle(QStringView title)
{
    QString out = lowerCased(trimText(title));
    // Collapse white-space runs in place: the text only shrinks.
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype written = 0;
    bool inSpace = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = d[i];
        const bool space = isPatternSpace(c);
        if (!space || !inSpace) d[written++] = space ? u' ' : c;
        inSpace = space;
    }
    out.truncate(written);
    return out;
}

QString showKey(QStringView title)
{
    return QStringLiteral("show:") + normalizeSeriesTitle(title);
}

QString contentKey(const Channel& channel)
{
    const QString whole = channel.url();
    const QStringView url = trimText(QStringView(whole));
    const auto match = findStreamPath(url, true);
    if (!match) return trimText(whole);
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
