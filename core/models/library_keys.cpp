#include "core/models/library_keys.h"

#include "core/models/stream_path.h"
#include "core/models/text_rules.h"
#include "core/util/utf8_decoder.h"

#include <QVarLengthArray>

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

namespace {

// The key of a trimmed URL that matches the panel layout.
QString contentKeyOfMatch(const StreamPath& match)
{
    QLatin1StringView kind;
    switch (match.kind) {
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
    key.reserve(kind.size() + match.streamId.size());
    key.append(kind).append(match.streamId);
    return key;
}

} // namespace

QString contentKey(const Channel& channel)
{
    // Keys are made for every channel of a list: an ASCII URL, nearly all of them, is widened on
    // the stack rather than decoded into a text of its own.
    const Channel::Utf8 utf8 = channel.urlUtf8();
    if (utf8.size() <= 1024 && isAsciiBytes(utf8.head) && isAsciiBytes(utf8.rest)) {
        QVarLengthArray<char16_t, 1024> wide(utf8.size());
        char16_t* out = wide.data();
        for (const QByteArrayView part : {utf8.head, utf8.rest})
            for (const char c : part)
                *out++ = char16_t(uchar(c));
        const QStringView url = trimText(QStringView(wide.constData(), wide.size()));
        const auto match = findStreamPath(url, true);
        return match ? contentKeyOfMatch(*match) : url.toString();
    }
    const QString whole = channel.url();
    const QStringView url = trimText(QStringView(whole));
    const auto match = findStreamPath(url, true);
    return match ? contentKeyOfMatch(*match) : trimText(whole);
}
