/*
 * Builds file names from titles and chooses their extensions. A title is cleaned, cut to length,
 * replaced when empty and changed when it is a reserved name, and the extension is added last, so
 * the limits apply to the name without it. Finding a free name is left to a caller's `exists`
 * test, which keeps the disk out of this code. The extension choice and the not-a-video test read
 * the content type through the same helper.
 */
#include "download_file_name.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/models/episode_title.h"
#include "core/models/text_rules.h"

namespace {

constexpr qsizetype maxNameUnits = 120;
// With " (n)", ".part" or ".convirtiendo" and an extension, still far below 255 bytes.
constexpr qsizetype maxNameBytes = 180;

// What a file name must not hold, or what would make it read differently from what it is.
bool isForbiddenInName(char16_t c)
{
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        break;
    }
    // Besides control characters, this covers the Unicode marks that embed, override or isolate
    // text direction, which can make a name appear in another order than it is stored.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString cleanTitle(QStringView title)
{
    QString spaced;
    spaced.reserve(title.size());
    bool inSpace = false;
    for (const QChar ch : title) {
        char16_t c = ch.unicode();
        if (isForbiddenInName(c)) c = ' ';
        // Runs of spaces collapse to one, including those made from forbidden characters: "A: B"
        // becomes "A B".
        if (isPatternSpace(c)) {
            if (!inSpace) spaced += u' ';
            inSpace = true;
            continue;
        }
        inSpace = false;
        spaced += QChar(c);
    }
    QStringView text = trimText(QStringView(spaced));
    // A leading dot would make the file hidden on Unix, and a name made of dots alone could mean a
    // folder.
    while (!text.isEmpty() && text.front() == u'.')
        text = text.mid(1);
    // Dots and spaces go in one loop because removing one can expose the other: "End. ." becomes
    // "End".
    while (!text.isEmpty() && (text.back() == u'.' || text.back() == u' '))
        text.chop(1);
    return text.toString();
}

qsizetype utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// At most maxNameUnits units and maxNameBytes bytes of UTF-8, never half a surrogate pair.
QString cutName(const QString& name)
{
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < name.size()) {
        const bool pair =
            end + 1 < name.size() && name[end].isHighSurrogate() && name[end + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(name[end], name[end + 1]) : name[end].unicode();
        // Whichever limit is met first ends the name: 120 ASCII letters reach the unit limit at
        // 120 bytes, while 60 characters of three bytes reach the byte limit at 60 units. A
        // surrogate pair costs 2 units and 4 bytes and is taken whole or not at all.
        if (end + units > maxNameUnits || bytes + utf8Length(codePoint) > maxNameBytes) break;
        end += units;
        bytes += utf8Length(codePoint);
    }
    if (end == name.size()) return name;
    // The cut can fall right after a space, so the ends are trimmed again.
    return trimText(QStringView(name).left(end)).toString();
}

QString mediaTypeOfContentType(const std::optional<QString>& contentType)
{
    if (!contentType) return {};
    // Parameters are dropped: "Video/MP4; codecs=x" gives "video/mp4".
    const qsizetype semicolon = contentType->indexOf(u';');
    return lowerCased(
        trimText(QStringView(*contentType).left(semicolon < 0 ? contentType->size() : semicolon)));
}

QString paddedNumber(qint64 number)
{
    // Pads but never shortens: 7 gives "07" and 123 gives "123".
    return QString::number(number).rightJustified(2, u'0');
}

} // namespace

QString downloadFileName(const QString& extension, const QString& title)
{
    QString name;
    if (const std::optional<EpisodeTitle> episode = parseEpisodeTitle(title))
        name = cleanTitle(episode->title) + QLatin1String(" - S") + paddedNumber(episode->season) + u'E' +
               paddedNumber(episode->episode);
    else
        name = cleanTitle(title);
    name = cutName(name);
    if (name.isEmpty()) name = QStringLiteral("video");
    // Windows keeps these device names for itself. The pattern must match the whole name, so "con"
    // becomes "con_" while "Console" stays.
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(name).hasMatch()) name += u'_';
    return name + extension;
}

QString uniqueFileName(const QString& name, const std::function<bool(const QString&)>& exists)
{
    if (!exists(name)) return name;
    // A dot in first place does not start an extension, so such a name is numbered at its end.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot >= 1 ? name.left(dot) : name;
    const QString extension = dot >= 1 ? name.mid(dot) : QString();
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QLatin1String(" (") + QString::number(n) + u')' + extension;
        if (!exists(candidate)) return candidate;
    }
}

QString downloadExtensionFor(const QString& url, const std::optional<QString>& contentType)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // The path excludes the query, so "/x.MKV?t=1" gives ".mkv".
    const QString path = parsed.isValid() ? lowerCased(parsed.path()) : QString();
    for (const char* extension : {".mp4", ".m4v", ".mkv", ".mov", ".avi", ".webm"})
        if (path.endsWith(QLatin1String(extension))) return QLatin1String(extension);
    static const std::pair<const char*, const char*> byType[] = {
        {"video/mp4", ".mp4"},   {"video/x-m4v", ".m4v"},     {"video/x-matroska", ".mkv"},
        {"video/webm", ".webm"}, {"video/quicktime", ".mov"}, {"video/x-msvideo", ".avi"}};
    const QString type = mediaTypeOfContentType(contentType);
    for (const auto& [mediaType, extension] : byType)
        if (type == QLatin1String(mediaType)) return QLatin1String(extension);
    return QStringLiteral(".mp4");
}

bool isNotVideoContentType(const std::optional<QString>& contentType)
{
    const QString type = mediaTypeOfContentType(contentType);
    if (type.isEmpty()) return false;
    // Unlisted types such as "application/octet-stream" pass, since servers also send videos under
    // them.
    return type.startsWith(QLatin1String("text/")) || type.contains(QLatin1String("mpegurl")) ||
           type == QLatin1String("application/json") || type == QLatin1String("application/xml") ||
           type == QLatin1String("application/xhtml+xml");
}
