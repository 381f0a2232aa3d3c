/*
 * Recognizes a panel account in a stream or export address and builds the panel's request
 * addresses from it. The factories cut an address into base URL, user name and password; action()
 * joins them again as a "player_api.php" query, and the more specific request methods all go
 * through it. hostKey() reduces the base URL to host and port. The free functions at the end work
 * on plain text and need no account.
 */
#include "xtream_api.h"

#include "core/epg/channel_name.h"
#include "core/models/library_keys.h"
#include "core/models/text_rules.h"
#include "core/sources/xtream_source.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Case-insensitive for ASCII only, like the rest of the panel URL rules; "." stops at line
// breaks.
const QString kKind = QStringLiteral("(?:[lL][iI][vV][eE]|[mM][oO][vV][iI][eE]|[sS][eE][rR][iI][eE][sS])");
const QString kVodKind = QStringLiteral("(?:[mM][oO][vV][iI][eE]|[sS][eE][rR][iI][eE][sS])");
// An optional query or fragment up to the very end; "\z", unlike "$", does not match before a
// final line break.
const QString kRest = QStringLiteral(R"((?:[?#][^\n\r\x{2028}\x{2029}]*)?\z)");

const QRegularExpression& streamPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^([hH][tT][tT][pP][sS]?://[^/?#]+(?:/[^?#]*?)?)/)") +
                                       kKind + QStringLiteral(R"(/([^/?#]+)/([^/?#]+)/[^/?#]+)") + kRest);
    return re;
}

// Not anchored at the start, so scheme and host are not checked. The id needs at least one
// character before the first dot: "/movie/u/p/42.mkv?x=1" gives "42", while "/movie/u/p/.mkv" does
// not match.
const QRegularExpression& streamIdPattern()
{
    static const QRegularExpression re(QStringLiteral("/") + kVodKind +
                                       QStringLiteral(R"(/[^/?#]+/[^/?#]+/([^/?#.]+)(?:\.[^/?#]*)?)") +
                                       kRest);
    return re;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Percent escapes decoded as UTF-8 ("+" stays); a segment that does not decode stays as it is.
QString decodeSegment(const QString& segment)
{
    if (!segment.contains(QLatin1Char('%'))) return segment;
    // Bytes are gathered first and decoded together, because one character may span several
    // escapes: "%C3%A9" is two bytes but the single letter "é".
    QByteArray bytes;
    bytes.reserve(segment.size());
    qsizetype plainFrom = 0; // runs between escapes are encoded whole, surrogate pairs intact
    for (qsizetype i = 0; i < segment.size(); ++i) {
        if (segment.at(i) != QLatin1Char('%')) continue;
        bytes += QStringView(segment).sliced(plainFrom, i - plainFrom).toUtf8();
        // An escape cut short, as in "ab%4", makes the whole segment count as plain text,
        // including escapes already read.
        if (i + 2 >= segment.size()) return segment;
        const int hi = hexValue(segment.at(i + 1));
        const int lo = hexValue(segment.at(i + 2));
        if (hi < 0 || lo < 0) return segment;
        bytes += char(hi * 16 + lo);
        // Steps over the two digits. In "a%20b" the escape at 1 moves i to 3 and plainFrom to 4,
        // so the last run is "b".
        i += 2;
        plainFrom = i + 1;
    }
    bytes += QStringView(segment).sliced(plainFrom).toUtf8();
    // Stateless makes an unfinished sequence at the end an error at once, where a stateful decoder
    // would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    return decoder.hasError() ? segment : decoded;
}

// The -1 for other schemes equals what QUrl::port() gives when no port is set, so hostKey() leaves
// their explicit ports alone.
int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("http")) return 80;
    if (scheme == QLatin1String("https")) return 443;
    return -1;
}

} // namespace

XtreamApi::XtreamApi(QString baseUrl, QString username, QString password)
    : m_baseUrl(std::move(baseUrl)), m_username(std::move(username)), m_password(std::move(password))
{
}

XtreamApi XtreamApi::forSource(const XtreamSource& source)
{
    // serverUri() has no trailing slash in its path, which action() relies on when it appends
    // "/player_api.php".
    return XtreamApi(source.serverUri().toString(QUrl::FullyEncoded), source.username(), source.password());
}

std::optional<XtreamApi> XtreamApi::fromStreamUrl(const QString& url)
{
    const QRegularExpressionMatch m = streamPattern().match(trimText(url));
    if (!m.hasMatch()) return std::nullopt;
    // Only the credentials are decoded; the base URL keeps its escapes because it is used as
    // address text again.
    return XtreamApi(m.captured(1), decodeSegment(m.captured(2)), decodeSegment(m.captured(3)));
}

std::optional<XtreamApi> XtreamApi::fromPlaylistUri(const QUrl& uri)
{
    const QString path = uri.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1String("/get.php"), Qt::CaseInsensitive)) return std::nullopt;
    const FormFields fields = parseFormQuery(uri.query(QUrl::FullyEncoded));
    const std::optional<QString> username = formValue(fields, QStringLiteral("username"));
    const std::optional<QString> password = formValue(fields, QStringLiteral("password"));
    // An empty password is accepted as long as the field is present; an empty user name is not.
    if (!username || username->isEmpty() || !password) return std::nullopt;
    // Eight is the length of "/get.php" with its slash, so "/p/get.php" leaves "/p" and the base
    // URL ends without a slash.
    return XtreamApi(uri.scheme() + QStringLiteral("://") + uri.authority(QUrl::FullyEncoded) +
                         path.left(path.size() - 8),
                     *username, *password);
}

// Neither scheme nor path prefix enters the key, so accounts under different prefixes of one host
// and port share it.
QString XtreamApi::hostKey() const
{
    QUrl uri(m_baseUrl);
    if (uri.isValid() && !uri.host().isEmpty()) {
        uri.setUserInfo(QString());
        if (uri.port() == defaultPort(asciiLowerCased(uri.scheme()))) uri.setPort(-1);
        return asciiLowerCased(uri.authority(QUrl::FullyEncoded));
    }
    // Not a well-formed address: the text of its authority, still without user information.
    const qsizetype schemeEnd = m_baseUrl.indexOf(QLatin1String("://"));
    const qsizetype start = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype end = start;
    while (end < m_baseUrl.size() && m_baseUrl.at(end) != QLatin1Char('/') &&
           m_baseUrl.at(end) != QLatin1Char('?') && m_baseUrl.at(end) != QLatin1Char('#'))
        ++end;
    QStringView authority = QStringView(m_baseUrl).mid(start, end - start);
    // The last "@" is the one that counts, since an unescaped password may hold another:
    // "u:p@x@Host" gives "host". A default port is not removed on this path.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) authority = authority.mid(at + 1);
    return lowerCased(authority);
}

QUrl XtreamApi::action(const QString& name, const FormFields& extra) const
{
    FormFields query{{QStringLiteral("username"), m_username},
                     {QStringLiteral("password"), m_password},
                     {QStringLiteral("action"), name}};
    query += extra;
    // The script name is joined to the base URL as text, so a base URL passed to the constructor
    // must carry no query, fragment or trailing slash.
    return withQuery(QUrl(m_baseUrl + QStringLiteral("/player_api.php")), query);
}

QUrl XtreamApi::vodInfoUri(const QString& streamId) const
{
    return action(QStringLiteral("get_vod_info"), {{QStringLiteral("vod_id"), streamId}});
}

QUrl XtreamApi::seriesInfoUri(const QString& seriesId) const
{
    return action(QStringLiteral("get_series_info"), {{QStringLiteral("series_id"), seriesId}});
}

QUrl XtreamApi::seriesListUri() const
{
    return action(QStringLiteral("get_series"));
}

std::optional<QString> xtreamStreamId(const QString& url)
{
    const QRegularExpressionMatch m = streamIdPattern().match(trimText(url));
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

QStringList seriesInfoKeys(const QString& title)
{
    // The first key is present even when the normalized title is empty, so callers can count on at
    // least one.
    QStringList keys{normalizeSeriesTitle(title)};
    const QString loose = normalizeChannelName(title);
    // The prefix keeps loose forms apart from normalized titles that happen to read the same.
    if (!loose.isEmpty() && loose != keys.first()) keys.append(QStringLiteral("loose:") + loose);
    return keys;
}
