#include "url_redaction.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isSchemeChar(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || isAsciiDigit(c) || u == '+' || u == '.' || u == '-';
}

// The white-space set of ECMAScript's \s, without U+0085.
bool isEcmaSpace(QChar c)
{
    const char16_t u = c.unicode();
    switch (u) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

bool endsUrl(QChar c)
{
    const char16_t u = c.unicode();
    return isEcmaSpace(c) || u == '"' || u == '\'' || u == '<' || u == '>' || u == ')' || u == ']';
}

// Where a link without a scheme may begin: the start of the text or after one of these.
bool isWordBoundaryBefore(const QString& text, qsizetype i)
{
    if (i == 0) return true;
    const char16_t u = text[i - 1].unicode();
    return isEcmaSpace(text[i - 1]) || u == '"' || u == '\'' || u == '(' || u == '<' || u == '[' ||
           u == ',' || u == ';' || u == '=';
}

bool isHostChar(QChar c)
{
    const char16_t u = c.unicode();
    return !endsUrl(c) && u != '/' && u != '?' && u != '#' && u != ':' && u != '@' && u != '[';
}

struct Match {
    qsizetype start = 0;
    qsizetype end = 0;
    QString hostAndPort; // as written, for the URI parser
};

// Reads a link from the authority at `from` on: the user information, which may hold any
// character up to the last "@" before the path (a password with a blank, ")" or "]" in an error
// text); the host, an IPv6 literal in brackets included; then the rest. The rest ends where the
// pattern ends a link, unless the link has a path or query and the next word still looks like
// part of one (holds "=", "&", "%", "/" or "@"): Qt's error texts decode "%20" to a blank.
Match readLink(const QString& text, qsizetype start, qsizetype from)
{
    const qsizetype n = text.size();
    // User information longer than this is not looked for: it keeps a long text linear.
    const qsizetype authorityEnd = std::min(n, from + 2048);
    qsizetype pathStart = from;
    while (pathStart < authorityEnd) {
        const QChar c = text[pathStart];
        const char16_t u = c.unicode();
        if (u == '/' || u == '?' || u == '#' || isLineBreak(c)) break;
        if (u == ':' && text.mid(pathStart, 3) == QLatin1String("://")) break;
        ++pathStart;
    }
    qsizetype hostStart = from;
    const qsizetype at = QStringView(text).mid(from, pathStart - from).lastIndexOf(u'@');
    if (at >= 0) hostStart = from + at + 1;

    qsizetype p = hostStart;
    if (p < n && text[p] == u'[') {
        const qsizetype close = text.indexOf(u']', p);
        if (close > p && close < pathStart) p = close + 1;
    }
    while (p < n && isHostChar(text[p]))
        ++p;
    const qsizetype hostEnd = p;
    if (p < n && text[p] == u':') {
        ++p;
        while (p < n && isAsciiDigit(text[p]))
            ++p;
    }
    Match match;
    match.start = start;
    match.hostAndPort = text.mid(hostStart, p - hostStart);
    if (hostEnd == hostStart) match.hostAndPort.clear();

    bool hasRest = false;
    for (;;) {
        while (p < n && !endsUrl(text[p])) {
            const char16_t u = text[p].unicode();
            if (u == '/' || u == '?' || u == '#') hasRest = true;
            ++p;
        }
        if (p >= n || !hasRest) break;
        // Qt writes "Error transferring <link> - server replied: <reason>" with the link's
        // escapes decoded: all of it up to that separator is the link.
        const qsizetype replied = text.indexOf(QLatin1String(" - server replied:"), p);
        if (replied >= 0) {
            const QStringView between = QStringView(text).mid(p, replied - p);
            bool oneLine = !between.contains(QLatin1String("://"));
            for (const QChar c : between)
                oneLine = oneLine && !isLineBreak(c);
            if (oneLine) {
                p = replied;
                break;
            }
        }
        // A stop: look at the next word.
        qsizetype q = p;
        bool lineEnds = false;
        while (q < n && endsUrl(text[q])) {
            lineEnds = lineEnds || isLineBreak(text[q]);
            ++q;
        }
        qsizetype wordEnd = q;
        while (wordEnd < n && !isEcmaSpace(text[wordEnd]))
            ++wordEnd;
        const QStringView word = QStringView(text).mid(q, wordEnd - q);
        const bool continues = !lineEnds && !word.isEmpty() && !word.contains(QLatin1String("://")) &&
                               (word.contains(u'=') || word.contains(u'&') || word.contains(u'%') ||
                                word.contains(u'/') || word.contains(u'@'));
        if (!continues) break;
        p = q;
    }
    match.end = p;
    return match;
}

// A host name a link without a scheme can have: a dotted name whose last label holds a letter,
// four dotted numbers, "localhost", or an IPv6 literal.
bool looksLikeHost(QStringView host)
{
    if (host.isEmpty()) return false;
    if (host.startsWith(u'[')) return host.endsWith(u']');
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const qsizetype lastDot = host.lastIndexOf(u'.');
    if (lastDot <= 0 || lastDot == host.size() - 1) return false;
    bool letter = false;
    for (const QChar c : host.sliced(lastDot + 1)) {
        if (isAsciiLetter(c)) letter = true;
        else if (!isAsciiDigit(c) && c != u'-') return false;
    }
    if (letter) return true;
    return host.count(u'.') == 3; // an IPv4 address
}

// A link without a scheme at `start`: "//host…", or "[user[:password]@]host[:port]" followed by
// a path or a query (or with a password).
std::optional<Match> linkWithoutScheme(const QString& text, qsizetype start)
{
    const qsizetype n = text.size();
    if (!isWordBoundaryBefore(text, start)) return std::nullopt;
    if (text.mid(start, 2) == QLatin1String("//")) {
        if (start + 2 >= n || !(isHostChar(text[start + 2]) || text[start + 2] == u'[')) return std::nullopt;
        Match match = readLink(text, start, start + 2);
        if (match.hostAndPort.isEmpty()) return std::nullopt;
        return match;
    }
    const QChar first = text[start];
    if (!(isAsciiLetter(first) || isAsciiDigit(first) || first == u'[')) return std::nullopt;
    // Only a word with a path, a query or user information can be such a link.
    qsizetype wordEnd = start;
    bool linkLike = false;
    while (wordEnd < n && wordEnd - start < 2048 && !isEcmaSpace(text[wordEnd]) && !linkLike) {
        const char16_t u = text[wordEnd].unicode();
        linkLike = u == '/' || u == '?' || u == '@';
        ++wordEnd;
    }
    if (!linkLike) return std::nullopt;
    Match match = readLink(text, start, start);
    if (match.hostAndPort.isEmpty()) return std::nullopt;
    // The host as read, without its port.
    QStringView host = match.hostAndPort;
    if (host.startsWith(u'[')) {
        host = host.first(host.indexOf(u']') + 1);
    } else if (const qsizetype colon = host.indexOf(u':'); colon >= 0) {
        host = host.first(colon);
    }
    if (!looksLikeHost(host)) return std::nullopt;
    const qsizetype hostAt = text.indexOf(match.hostAndPort, start);
    const QStringView userInfo = QStringView(text).mid(start, hostAt - start);
    const qsizetype after = hostAt + match.hostAndPort.size();
    const bool pathFollows = after < n && (text[after] == u'/' || text[after] == u'?');
    const bool withPassword = userInfo.endsWith(u'@') && userInfo.contains(u':');
    if (!pathFollows && !withPassword) return std::nullopt;
    return match;
}

// The next link at or after `from`: a scheme ("letter, then letters, digits, '+', '.' or '-',
// then '://'"), or one of the forms without a scheme, whichever starts first.
std::optional<Match> nextLink(const QString& text, qsizetype from)
{
    const qsizetype n = text.size();
    std::optional<Match> withScheme;
    qsizetype searchFrom = from;
    while (searchFrom < n) {
        const qsizetype sep = text.indexOf(QLatin1String("://"), searchFrom);
        if (sep < 0) break;
        // Earliest start: the longest run of scheme characters before "://" that begins with a letter.
        qsizetype start = sep;
        while (start > from && isSchemeChar(text[start - 1]))
            --start;
        while (start < sep && !isAsciiLetter(text[start]))
            ++start;
        if (start == sep || sep + 3 >= n || endsUrl(text[sep + 3])) {
            searchFrom = sep + 1;
            continue;
        }
        withScheme = readLink(text, start, sep + 3);
        break;
    }
    const qsizetype limit = withScheme ? withScheme->start : n;
    for (qsizetype i = from; i < limit; ++i) {
        if (std::optional<Match> bare = linkWithoutScheme(text, i)) return bare;
    }
    return withScheme;
}

template <typename Replace>
QString replaceUrls(const QString& text, Replace replace)
{
    QString out;
    qsizetype copiedUpTo = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const std::optional<Match> match = nextLink(text, i);
        if (!match) break;
        out += QStringView(text).mid(copiedUpTo, match->start - copiedUpTo);
        out += replace(*match);
        copiedUpTo = match->end;
        i = std::max(match->end, match->start + 1);
    }
    if (copiedUpTo == 0) return text;
    out += QStringView(text).mid(copiedUpTo);
    return out;
}

QString hostOf(const Match& match)
{
    if (match.hostAndPort.isEmpty()) return {};
    const QUrl url(QStringLiteral("http://") + match.hostAndPort, QUrl::TolerantMode);
    return url.isValid() ? url.host() : QString();
}

} // namespace

QString redactUrls(const QString& text)
{
    if (!text.contains(u'/') && !text.contains(u'@')) return text;
    return replaceUrls(text, [](const Match& match) {
        const QString host = hostOf(match);
        return host.isEmpty() ? QStringLiteral("[enlace]") : QStringLiteral("[enlace: %1]").arg(host);
    });
}

QString stripUrls(const QString& text)
{
    if (!text.contains(u'/') && !text.contains(u'@')) return text;
    return replaceUrls(text, [](const Match&) { return QStringLiteral(" "); });
}

namespace {

// One character of a secret as it may stand in a text: itself, or its UTF-8 bytes
// percent-encoded in either case, or "+" for a blank.
QString characterPattern(QStringView character)
{
    QString alternatives = QRegularExpression::escape(character.toString());
    if (character == u" ") alternatives += QStringLiteral("|\\+");
    alternatives += u'|';
    for (const char byte : character.toUtf8()) {
        static const char hex[] = "0123456789ABCDEF";
        alternatives += u'%';
        for (const char digit : {hex[uchar(byte) >> 4], hex[uchar(byte) & 0xF]}) {
            if (digit >= 'A') {
                alternatives += u'[';
                alternatives += QLatin1Char(digit);
                alternatives += QLatin1Char(char(digit + 0x20));
                alternatives += u']';
            } else {
                alternatives += QLatin1Char(digit);
            }
        }
    }
    return QStringLiteral("(?:") + alternatives + u')';
}

} // namespace

QString redactSecrets(const QString& text, const QStringList& secrets)
{
    QString out = text;
    for (const QString& secret : secrets) {
        if (secret.isEmpty()) continue;
        QString pattern = QStringLiteral("(?<![A-Za-z0-9])");
        for (qsizetype i = 0; i < secret.size(); ++i) {
            const qsizetype length = secret[i].isHighSurrogate() && i + 1 < secret.size() ? 2 : 1;
            pattern += characterPattern(QStringView(secret).sliced(i, length));
            i += length - 1;
        }
        pattern += QStringLiteral("(?![A-Za-z0-9])");
        const QRegularExpression expression(pattern);
        if (expression.isValid()) out.replace(expression, QStringLiteral("[oculto]"));
    }
    return out;
}
