#include "url_redaction.h"

#include "core/util/text_spaces.h"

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
    return isPatternSpace(c.unicode());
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

// User information or a host longer than this is not looked for.
constexpr qsizetype authorityLimit = 2048;
// The longest host name a link without a scheme may have.
constexpr qsizetype hostLimit = 255;

using PositionTest = bool (*)(const QString&, qsizetype);

// "The first position at or after `start` where the test holds (or the text's end)", for
// questions that mostly move forward: the last answer is kept, so a run of questions reads each
// character about once and the whole text stays linear.
class ForwardSearch {
public:
    ForwardSearch(const QString& text, PositionTest holds) : m_text(text), m_holds(holds) {}

    qsizetype from(qsizetype start)
    {
        if (m_asked >= 0 && m_asked <= start && start <= m_found) return m_found;
        qsizetype i = start;
        while (i < m_text.size() && !m_holds(m_text, i))
            ++i;
        m_asked = start;
        m_found = i;
        return i;
    }

private:
    const QString& m_text;
    PositionTest m_holds;
    qsizetype m_asked = -1;
    qsizetype m_found = -1;
};

bool startsWithAt(const QString& text, qsizetype i, QLatin1StringView what)
{
    return QStringView(text).sliced(i).startsWith(what);
}

const QLatin1StringView schemeSeparator("://");
// Qt writes "Error transferring <link> - server replied: <reason>" with the link's escapes
// decoded: all of it up to this separator is the link.
const QLatin1StringView serverReplied(" - server replied:");

struct Match {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype hostStart = 0;
    qsizetype hostEnd = 0;      // without the port
    qsizetype authorityEnd = 0; // after the port
};

class LinkScanner {
public:
    // `wholeTail`: a link with a query runs to the end of its line (a password's tail after a
    // blank or a bracket goes with it); otherwise it ends with the word, as a classifier wants.
    LinkScanner(const QString& text, bool wholeTail) : m_text(text), m_n(text.size()), m_wholeTail(wholeTail)
    {
    }

    // The next link at or after `from`: one with a scheme ("letter, then letters, digits, '+',
    // '.' or '-', then '://'"), or one of the forms without a scheme, whichever starts first.
    std::optional<Match> next(qsizetype from)
    {
        const bool known = m_schemeSearchedFrom >= 0 && m_schemeSearchedFrom <= from &&
                           (!m_withScheme || m_withScheme->start >= from);
        if (!known) {
            m_withScheme = linkWithScheme(from);
            m_schemeSearchedFrom = from;
        }
        const qsizetype limit = m_withScheme ? m_withScheme->start : m_n;
        for (qsizetype i = from; i < limit; ++i) {
            if (std::optional<Match> bare = linkWithoutScheme(i)) return bare;
        }
        return m_withScheme;
    }

    QString hostAndPort(const Match& match) const
    {
        return m_text.mid(match.hostStart, match.authorityEnd - match.hostStart);
    }

private:
    std::optional<Match> linkWithScheme(qsizetype from)
    {
        qsizetype searchFrom = from;
        while (searchFrom < m_n) {
            const qsizetype sep = m_schemeSeparator.from(searchFrom);
            if (sep >= m_n) break;
            // Earliest start: the longest run of scheme characters before "://" that begins with a letter.
            qsizetype start = sep;
            while (start > from && isSchemeChar(m_text[start - 1]))
                --start;
            while (start < sep && !isAsciiLetter(m_text[start]))
                ++start;
            if (start == sep || sep + 3 >= m_n || endsUrl(m_text[sep + 3])) {
                searchFrom = sep + 1;
                continue;
            }
            Match match = readAuthority(start, sep + 3);
            match.end = readRest(match.authorityEnd, false);
            return match;
        }
        return std::nullopt;
    }

    // A link without a scheme at `start`: "//host…", "[user[:password]@]host[:port]" followed by
    // a path or a query (or with a password), or a bare query "?name=value…".
    std::optional<Match> linkWithoutScheme(qsizetype start)
    {
        if (!isWordBoundaryBefore(m_text, start)) return std::nullopt;
        const QChar first = m_text[start];
        if (first == u'?') {
            if (m_equals.from(start) >= m_space.from(start)) return std::nullopt;
            Match match{start, start, start, start, start};
            match.end = readRest(start, false);
            return match;
        }
        if (first == u'/' && start + 1 < m_n && m_text[start + 1] == u'/') {
            if (start + 2 >= m_n || !(isHostChar(m_text[start + 2]) || m_text[start + 2] == u'['))
                return std::nullopt;
            Match match = readAuthority(start, start + 2);
            if (match.hostEnd == match.hostStart) return std::nullopt;
            match.end = readRest(match.authorityEnd, false);
            return match;
        }
        if (!(isAsciiLetter(first) || isAsciiDigit(first) || first == u'[')) return std::nullopt;
        // Only a word with a path, a query or user information can be such a link.
        if (m_linkLike.from(start) >= std::min(m_space.from(start), start + authorityLimit))
            return std::nullopt;
        Match match = readAuthority(start, start);
        if (!looksLikeHost(match)) return std::nullopt;
        const qsizetype after = match.authorityEnd;
        const bool pathFollows = after < m_n && (m_text[after] == u'/' || m_text[after] == u'?');
        const bool withPassword = match.hostStart > start && m_text[match.hostStart - 1] == u'@' &&
                                  m_colon.from(start) < match.hostStart;
        if (!pathFollows && !withPassword) return std::nullopt;
        match.end = readRest(after, false);
        return match;
    }

    // The authority from `from` on: the user information, which may hold any character up to
    // the last "@" before the path (a password with a blank, ")" or "]" in an error text); the
    // host, an IPv6 literal in brackets included; then the port.
    Match readAuthority(qsizetype start, qsizetype from)
    {
        const qsizetype pathStart = std::min({m_authorityStop.from(from), from + authorityLimit, m_n});
        const qsizetype at = lastAtBefore(pathStart, from);
        Match match;
        match.start = start;
        match.hostStart = at >= 0 ? at + 1 : from;
        qsizetype p = match.hostStart;
        if (p < m_n && m_text[p] == u'[') {
            const qsizetype close = m_closeBracket.from(p);
            if (close < pathStart) p = close + 1;
        }
        p = m_nonHost.from(p);
        match.hostEnd = p;
        if (p < m_n && m_text[p] == u':') p = m_nonDigit.from(p + 1);
        match.authorityEnd = p;
        if (match.hostEnd == match.hostStart) match.authorityEnd = match.hostStart;
        return match;
    }

    // The end of the rest of a link (path, query, fragment) that starts at `p`. It ends where a
    // link's word ends, unless the link has a path or query and either Qt's separator follows,
    // or (with `wholeTail`) it has a query, or the next word still looks like part of one (holds
    // "=", "&", "%", "/" or "@"): Qt's error texts decode "%20" to a blank.
    qsizetype readRest(qsizetype p, bool hasRest)
    {
        bool hasQuery = false;
        for (;;) {
            const qsizetype wordEnd = wordEndAcrossBreaks(p);
            hasRest = hasRest || m_restMark.from(p) < wordEnd;
            hasQuery = hasQuery || m_question.from(p) < wordEnd;
            p = wordEnd;
            if (p >= m_n || !hasRest) return p;
            const qsizetype replied = m_replied.from(p);
            if (replied < m_n && m_schemeSeparator.from(p) >= replied) return replied;
            if (m_wholeTail && hasQuery) return lineTailEnd(p);
            // A stop: look at the next word.
            const qsizetype q = m_notEndsUrl.from(p);
            if (m_lineBreak.from(p) < q) return p;
            const qsizetype nextWordEnd = m_space.from(q);
            const bool continues = nextWordEnd > q && m_schemeSeparator.from(q) >= nextWordEnd &&
                                   m_continuationMark.from(q) < nextWordEnd;
            if (!continues) return p;
            p = q;
        }
    }

    // The end of the word at `p`, where a line break with no blank on either side does not end
    // it: a link holding one (from a list or a panel) goes on after it, and its tail must not
    // stay behind.
    qsizetype wordEndAcrossBreaks(qsizetype p)
    {
        qsizetype end = m_endsUrl.from(p);
        while (end > p && end < m_n && isLineBreak(m_text[end]) && !endsUrl(m_text[end - 1])) {
            qsizetype after = end + 1;
            if (m_text[end] == u'\r' && after < m_n && m_text[after] == u'\n') ++after;
            if (after >= m_n || endsUrl(m_text[after])) break;
            end = m_endsUrl.from(after);
        }
        return end;
    }

    // The end of the line from `p` on, or of the last word before another link with a scheme,
    // without the blanks before it.
    qsizetype lineTailEnd(qsizetype p)
    {
        qsizetype end = m_lineBreak.from(p);
        const qsizetype sep = m_schemeSeparator.from(p);
        if (sep < end) {
            end = sep;
            while (end > p && isSchemeChar(m_text[end - 1]))
                --end;
        }
        while (end > p && isEcmaSpace(m_text[end - 1]))
            --end;
        return end;
    }

    // The last "@" in [floor, pos), or -1. Both mostly grow: what was read is kept.
    qsizetype lastAtBefore(qsizetype pos, qsizetype floor)
    {
        qsizetype scanFloor = floor;
        qsizetype known = -1;
        if (m_atPos >= 0 && m_atPos <= pos && m_atFloor <= floor) {
            scanFloor = std::max(m_atPos, floor);
            known = m_atFound >= floor ? m_atFound : -1;
        }
        m_atFloor = floor;
        qsizetype found = -1;
        for (qsizetype i = pos - 1; i >= scanFloor; --i) {
            if (m_text[i] == u'@') {
                found = i;
                break;
            }
        }
        if (found < 0) found = known;
        m_atPos = pos;
        m_atFound = found;
        return found;
    }

    // A host name a link without a scheme can have: a dotted name whose last label holds a
    // letter, four dotted numbers, "localhost", or an IPv6 literal.
    bool looksLikeHost(const Match& match)
    {
        if (match.hostStart == m_hostChecked.first && match.hostEnd == m_hostChecked.second)
            return m_hostLooked;
        m_hostChecked = {match.hostStart, match.hostEnd};
        const QStringView host = QStringView(m_text).sliced(match.hostStart, match.hostEnd - match.hostStart);
        m_hostLooked = host.size() <= hostLimit && looksLikeHostName(host);
        return m_hostLooked;
    }

    static bool looksLikeHostName(QStringView host)
    {
        if (host.isEmpty()) return false;
        if (host.startsWith(u'[')) return host.endsWith(u']');
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
        const qsizetype lastDot = host.lastIndexOf(u'.');
        if (lastDot <= 0 || lastDot == host.size() - 1) return false;
        bool letter = false;
        for (const QChar c : host.sliced(lastDot + 1)) {
            if (isAsciiLetter(c))
                letter = true;
            else if (!isAsciiDigit(c) && c != u'-')
                return false;
        }
        if (letter) return true;
        return host.count(u'.') == 3; // an IPv4 address
    }

    const QString& m_text;
    const qsizetype m_n;
    const bool m_wholeTail;
    std::optional<Match> m_withScheme; // the first link with a scheme at or after the search's start
    qsizetype m_schemeSearchedFrom = -1;
    qsizetype m_atPos = -1;
    qsizetype m_atFloor = 0;
    qsizetype m_atFound = -1;
    std::pair<qsizetype, qsizetype> m_hostChecked{-1, -1};
    bool m_hostLooked = false;

    ForwardSearch m_schemeSeparator{m_text, [](const QString& t, qsizetype i) {
                                        return t[i] == u':' && startsWithAt(t, i, schemeSeparator);
                                    }};
    ForwardSearch m_replied{m_text, [](const QString& t, qsizetype i) {
                                return t[i] == u' ' && startsWithAt(t, i, serverReplied);
                            }};
    ForwardSearch m_authorityStop{m_text, [](const QString& t, qsizetype i) {
                                      const char16_t u = t[i].unicode();
                                      return u == '/' || u == '?' || u == '#' || isLineBreak(t[i]) ||
                                             (u == ':' && startsWithAt(t, i, schemeSeparator));
                                  }};
    ForwardSearch m_endsUrl{m_text, [](const QString& t, qsizetype i) { return endsUrl(t[i]); }};
    ForwardSearch m_notEndsUrl{m_text, [](const QString& t, qsizetype i) { return !endsUrl(t[i]); }};
    ForwardSearch m_space{m_text, [](const QString& t, qsizetype i) { return isEcmaSpace(t[i]); }};
    ForwardSearch m_lineBreak{m_text, [](const QString& t, qsizetype i) { return isLineBreak(t[i]); }};
    ForwardSearch m_nonHost{m_text, [](const QString& t, qsizetype i) { return !isHostChar(t[i]); }};
    ForwardSearch m_nonDigit{m_text, [](const QString& t, qsizetype i) { return !isAsciiDigit(t[i]); }};
    ForwardSearch m_closeBracket{m_text, [](const QString& t, qsizetype i) { return t[i] == u']'; }};
    ForwardSearch m_colon{m_text, [](const QString& t, qsizetype i) { return t[i] == u':'; }};
    ForwardSearch m_equals{m_text, [](const QString& t, qsizetype i) { return t[i] == u'='; }};
    ForwardSearch m_question{m_text, [](const QString& t, qsizetype i) { return t[i] == u'?'; }};
    ForwardSearch m_restMark{m_text, [](const QString& t, qsizetype i) {
                                 const char16_t u = t[i].unicode();
                                 return u == '/' || u == '?' || u == '#';
                             }};
    ForwardSearch m_linkLike{m_text, [](const QString& t, qsizetype i) {
                                 const char16_t u = t[i].unicode();
                                 return u == '/' || u == '?' || u == '@';
                             }};
    ForwardSearch m_continuationMark{m_text, [](const QString& t, qsizetype i) {
                                         const char16_t u = t[i].unicode();
                                         return u == '=' || u == '&' || u == '%' || u == '/' || u == '@';
                                     }};
};

template <typename Replace> QString replaceUrls(const QString& text, bool wholeTail, Replace replace)
{
    LinkScanner scanner(text, wholeTail);
    QString out;
    qsizetype copiedUpTo = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const std::optional<Match> match = scanner.next(i);
        if (!match) break;
        out += QStringView(text).mid(copiedUpTo, match->start - copiedUpTo);
        out += replace(scanner.hostAndPort(*match));
        copiedUpTo = match->end;
        i = std::max(match->end, match->start + 1);
    }
    if (copiedUpTo == 0) return text;
    out += QStringView(text).mid(copiedUpTo);
    return out;
}

QString hostOf(const QString& hostAndPort)
{
    if (hostAndPort.isEmpty()) return {};
    const QUrl url(QStringLiteral("http://") + hostAndPort, QUrl::TolerantMode);
    return url.isValid() ? url.host() : QString();
}

} // namespace

QString redactUrls(const QString& text)
{
    return replaceUrls(text, true, [](const QString& hostAndPort) {
        const QString host = hostOf(hostAndPort);
        return host.isEmpty() ? QStringLiteral("[enlace]") : QStringLiteral("[enlace: %1]").arg(host);
    });
}

QString stripUrls(const QString& text)
{
    return replaceUrls(text, false, [](const QString&) { return QStringLiteral(" "); });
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

namespace {

// The text with every lone surrogate replaced by U+FFFD, one unit for one: the regular
// expression engine refuses to search a text that is not valid UTF-16 at all.
QString withoutLoneSurrogates(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out;
}

} // namespace

QString redactSecrets(const QString& text, const QStringList& rawSecrets)
{
    // Fails closed: a text or a secret that is not valid UTF-16 is still searched.
    QString out = withoutLoneSurrogates(text);
    QStringList secrets;
    for (const QString& secret : rawSecrets)
        secrets.append(withoutLoneSurrogates(secret));
    for (const QString& secret : std::as_const(secrets)) {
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
