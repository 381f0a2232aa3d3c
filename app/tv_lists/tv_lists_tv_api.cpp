/*
 * Speaks the relay's JSON protocol: each public operation writes its body, hands it to post() and
 * reads what it needs from the object that comes back. post() does the network work for all of
 * them, with one time limit and one size limit per request, and turns every failure it detects
 * into an exception. Replies are read leniently down to an empty object, so the operations
 * themselves check the fields they cannot do without.
 */
#include "app/tv_lists/tv_lists_tv_api.h"

#include "app/update/update_settings.h"
#include "app/loading/capped_get.h"
#include "core/tv_lists/json_members.h"
#include "core/util/url_redaction.h"
#include "core/util/utf8_decoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::chrono::seconds defaultInterval{2};
constexpr std::chrono::seconds shortestInterval{1};
constexpr std::chrono::seconds longestInterval{60};

// By the charset of the content type; UTF-8 without one, or with one Qt does not know.
QString replyText(const QByteArray& body, const QByteArray& contentType)
{
    // The search runs on a lowercased copy, which has the same length, so the position also fits
    // the original; 8 is the length of "charset=". From charset="ISO-8859-1"; x=1 the cut at the
    // semicolon and the removal of the quotes leave ISO-8859-1.
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8);
        if (const qsizetype end = charset.indexOf(';'); end >= 0) charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1).chopped(1);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    return decodeUtf8(body);
}

QJsonObject replyObject(const QByteArray& body, const QByteArray& contentType)
{
    if (body.isEmpty()) return {};
    // The text is encoded again because fromJson() takes UTF-8. Invalid JSON, or JSON that is not
    // an object, gives an empty object and no error.
    return QJsonDocument::fromJson(replyText(body, contentType).toUtf8()).object();
}

std::chrono::seconds intervalOf(const QJsonValue& value)
{
    const double seconds = value.toDouble(-1);
    // Text, a missing value and fractions get the default: 2.5 gives 2 seconds. Whole numbers are
    // clamped while still doubles, so that the conversion to qint64 cannot overflow: 0 gives 1
    // second and 3600 gives 60.
    if (!value.isDouble() || seconds != std::floor(seconds)) return defaultInterval;
    // Zero or less would poll without a pause, hours would leave the phone unanswered.
    return std::chrono::seconds(
        qint64(std::clamp(seconds, double(shortestInterval.count()), double(longestInterval.count()))));
}

bool isPageUrl(const QString& text)
{
    const QUrl url(text);
    // The pairing key goes into the fragment: a page link must not carry one of its own.
    return url.isValid() && !url.hasFragment() && !text.contains(QLatin1Char('#')) &&
           isTrustedUpdateOrigin(url);
}

QByteArray tokenBody(const QString& tvToken)
{
    return jsonText([&](JsonTextWriter& out) {
        JsonMembers members(out);
        members.key("tv_token").string(tvToken);
        members.end();
    });
}

} // namespace

TvListsTvApi::TvListsTvApi(QUrl origin, std::chrono::milliseconds requestLimit)
    : m_origin(std::move(origin)), m_requestLimit(requestLimit),
      m_network(std::make_shared<QNetworkAccessManager>())
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<TvListsOpened> TvListsTvApi::open(QString pairingId, QString platform,
                                              std::optional<QString> locale)
{
    const QByteArray body = jsonText([&](JsonTextWriter& out) {
        JsonMembers members(out);
        members.key("v").integer(1);
        members.key("id").string(pairingId);
        members.key("platform").string(platform);
        // Without a locale the member is left out of the body altogether.
        if (locale) members.key("locale").string(*locale);
        members.end();
    });
    auto posting = post(QStringLiteral("open"), body);
    const QJsonObject answer = co_await std::move(posting);
    const QJsonValue token = answer.value(QLatin1String("tv_token"));
    const QJsonValue url = answer.value(QLatin1String("url"));
    // Both fields are required, so an empty or unreadable answer with a good status ends here as a
    // relay error. The interval is optional and falls back to its default.
    if (!token.isString()) throw TvListsRelayError(QStringLiteral("respuesta de apertura sin tv_token"));
    if (!url.isString() || !isPageUrl(url.toString()))
        throw TvListsRelayError(QStringLiteral("respuesta de apertura sin enlace https válido"));
    co_return TvListsOpened{token.toString(), url.toString(),
                            intervalOf(answer.value(QLatin1String("interval")))};
}

QCoro::Task<void> TvListsTvApi::state(QString tvToken, QString blob)
{
    const QByteArray body = jsonText([&](JsonTextWriter& out) {
        JsonMembers members(out);
        members.key("tv_token").string(tvToken);
        members.key("blob").string(blob);
        members.end();
    });
    auto posting = post(QStringLiteral("state"), body);
    // The content of the answer is not used; the wait is for the exceptions that post() throws.
    co_await std::move(posting);
}

QCoro::Task<TvListsPoll> TvListsTvApi::poll(QString tvToken)
{
    auto posting = post(QStringLiteral("poll"), tokenBody(tvToken));
    const QJsonObject answer = co_await std::move(posting);
    TvListsPoll poll;
    // Only a JSON true counts; a missing member, the number 1 or the text "true" leaves it false.
    poll.phone = answer.value(QLatin1String("phone")) == QJsonValue(true);
    for (const QJsonValue& item : answer.value(QLatin1String("changes")).toArray()) {
        // A malformed change is skipped and the others are still delivered. An n of 3.0 is taken
        // as 3, while 2.5 or the text "3" is passed over. The upper bound is exclusive because
        // 2^63 is a double that qint64 cannot hold.
        const QJsonValue n = item.toObject().value(QLatin1String("n"));
        const QJsonValue blob = item.toObject().value(QLatin1String("blob"));
        const double number = n.toDouble();
        // Whole numbers that a qint64 holds: -2^63 <= n < 2^63.
        if (!n.isDouble() || number != std::floor(number) || number < -0x1p63 || number >= 0x1p63 ||
            !blob.isString())
            continue;
        poll.pending.append(TvListsPending{qint64(number), blob.toString()});
    }
    co_return poll;
}

QCoro::Task<void> TvListsTvApi::result(QString tvToken, qint64 n, QString blob,
                                       std::optional<QString> stateBlob)
{
    const QByteArray body = jsonText([&](JsonTextWriter& out) {
        JsonMembers members(out);
        members.key("tv_token").string(tvToken);
        members.key("n").integer(n);
        members.key("blob").string(blob);
        // The new state can travel in the same request as the result; without one the member is
        // absent.
        if (stateBlob) members.key("state").string(*stateBlob);
        members.end();
    });
    auto posting = post(QStringLiteral("result"), body);
    co_await std::move(posting);
}

QCoro::Task<void> TvListsTvApi::close(QString tvToken)
{
    auto posting = post(QStringLiteral("close"), tokenBody(tvToken));
    co_await std::move(posting);
}

QCoro::Task<QJsonObject> TvListsTvApi::post(QString operation, QByteArray body)
{
    // Checked at each request and before anything is sent, so a bad origin shows up as an error of
    // the operation and not of the constructor.
    if (!isTrustedUpdateOrigin(m_origin))
        throw TvListsRelayError(QStringLiteral("origen del relé no seguro"));
    // Held here: the client outlives this request even when every copy of the API is gone.
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    QUrl url = m_origin;
    // Replaces any path the origin had: "poll" goes to /v1/tv-lists/poll.
    url.setPath(QStringLiteral("/v1/tv-lists/") + operation);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    FetchOptions options;
    options.method = QByteArrayLiteral("POST");
    options.payload = std::move(body);
    options.limits.total = m_requestLimit;
    options.limits.maxBody = maxReplyBytes;
    CappedReply fetch(*network, request, std::move(options));
    QNetworkReply* const reply = &fetch.reply();

    QByteArray answer;
    for (;;) {
        // The order matters: data is taken before the end is tested, so the last bytes are not
        // lost, and the wait comes only when neither a stop nor the end was seen. The size stop is
        // tested first because the general test after it would report it as a timeout.
        answer += fetch.readAll();
        if (fetch.stopped() == FetchStop::tooLarge)
            throw TvListsReplyTooLarge(QStringLiteral("respuesta del relé demasiado grande"));
        if (fetch.stopped()) throw TvListsRelayError(QStringLiteral("tiempo de espera agotado"));
        if (fetch.ended()) break;
        co_await fetch.changed();
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, as with a refused connection. Links are
    // redacted from the error text before it goes into the exception.
    if (!status.isValid()) throw TvListsRelayError(redactUrls(reply->errorString()));
    const QJsonObject object =
        replyObject(answer, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // Redirects are not followed, so a 302 also lands in the exception below. The body is parsed
    // before this test because a failed answer may carry its code there; a 503 without an "error"
    // text gets "http_503".
    if (status.toInt() < 300) co_return object;
    const QJsonValue code = object.value(QLatin1String("error"));
    throw TvListsHttpException(
        status.toInt(), code.isString() ? code.toString() : QStringLiteral("http_%1").arg(status.toInt()));
}
