#include "url_redaction.h"

#include <QUrl>

namespace {

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isSchemeChar(QChar c)
{
    const ushort u = c.unicode();
    return isAsciiLetter(c) || (u >= '0' && u <= '9') || u == '+' || u == '.' || u == '-';
}

// The white-space set of ECMAScript's \s, without U+0085.
bool isEcmaSpace(QChar c)
{
    const ushort u = c.unicode();
    switch (u) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

bool endsUrl(QChar c)
{
    const ushort u = c.unicode();
    return isEcmaSpace(c) || u == '"' || u == '\'' || u == '<' || u == '>' || u == ')' || u == ']';
}

// Calls onMatch(start, length) for each URL, left to right, without overlaps: a letter, then
// letters, digits, "+", "." or "-", then "://", then at least one character that ends no URL.
template <typename OnMatch>
QString replaceUrls(const QString& text, OnMatch onMatch)
{
    const qsizetype n = text.size();
    QString out;
    qsizetype copiedUpTo = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype sep = text.indexOf(QLatin1String("://"), i);
        if (sep < 0) break;
        // Earliest start: the longest run of scheme characters before "://" that begins with a letter.
        qsizetype start = sep;
        while (start > i && isSchemeChar(text[start - 1])) --start;
        while (start < sep && !isAsciiLetter(text[start])) ++start;
        qsizetype end = sep + 3;
        while (end < n && !endsUrl(text[end])) ++end;
        if (start == sep || end == sep + 3) {
            i = sep + 1;
            continue;
        }
        out += QStringView(text).mid(copiedUpTo, start - copiedUpTo);
        out += onMatch(text.mid(start, end - start));
        copiedUpTo = end;
        i = end;
    }
    if (copiedUpTo == 0) return text;
    out += QStringView(text).mid(copiedUpTo);
    return out;
}

} // namespace

QString redactUrls(const QString& text)
{
    return replaceUrls(text, [](const QString& match) {
        const QUrl url(match, QUrl::TolerantMode);
        const QString host = url.isValid() ? url.host() : QString();
        return host.isEmpty() ? QStringLiteral("[enlace]") : QStringLiteral("[enlace: %1]").arg(host);
    });
}

QString stripUrls(const QString& text)
{
    return replaceUrls(text, [](const QString&) { return QStringLiteral(" "); });
}
