/*
 * Keeps pairings in memory and lets a test act as the phone while the television talks HTTP to the
 * same object. Each request goes through handle(), which first serves a scripted fault, then makes
 * a pairing for "open" or finds one by token for the other operations. The phone's functions look
 * up the same pairings by id. One mutex guards pairings, faults and the shaping function, and
 * ended pairings are only marked, so their answers can still be read.
 */
#include "tests/support/loopback_tv_lists_relay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QUuid>

namespace {

const QByteArray kOperations[] = {"open", "state", "poll", "result", "close"};

QByteArray pathOf(const QByteArray& operation)
{
    return "/v1/tv-lists/" + operation;
}

HttpResponse json(const QJsonObject& object, int status = 200)
{
    return HttpResponse::text(QJsonDocument(object).toJson(QJsonDocument::Compact), status)
        .withHeader("Content-Type", "application/json");
}

HttpResponse notFound()
{
    return json({{QStringLiteral("error"), QStringLiteral("not_found")}}, 404);
}

} // namespace

LoopbackTvListsRelay::LoopbackTvListsRelay()
{
    // Each handler copies its operation name but uses the relay through `this`. m_server is the
    // last member, so it is destroyed before the mutex and maps that the handlers use.
    for (const QByteArray& operation : kOperations)
        m_server.route(pathOf(operation),
                       [this, operation](const HttpRequest& r) { return handle(operation, r); });
}

void LoopbackTvListsRelay::shapeOpenAnswer(std::function<void(QJsonObject&)> shape)
{
    QMutexLocker lock(&m_mutex);
    m_shapeOpen = std::move(shape);
}

void LoopbackTvListsRelay::failNext(const QByteArray& operation, HttpResponse response)
{
    QMutexLocker lock(&m_mutex);
    // Faults queue per operation and are used up in order: two calls for "poll" decide the next
    // two polls, and the third is handled normally.
    m_faults[operation].append(std::move(response));
}

int LoopbackTvListsRelay::requestCount(const QByteArray& operation) const
{
    return m_server.requestCount(pathOf(operation));
}

QList<QByteArray> LoopbackTvListsRelay::bodies(const QByteArray& operation) const
{
    // Reads the server's own record of requests, not the relay's state, so m_mutex is not needed.
    QList<QByteArray> found;
    for (const HttpRequest& request : m_server.requests())
        if (request.path == pathOf(operation)) found.append(request.body);
    return found;
}

HttpResponse LoopbackTvListsRelay::handle(const QByteArray& operation, const HttpRequest& request)
{
    QMutexLocker lock(&m_mutex);
    // Comes before any parsing or lookup, so a failed "open" makes no pairing and a failed
    // "result" leaves its change pending.
    if (!m_faults[operation].isEmpty()) return m_faults[operation].takeFirst();
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();

    if (operation == "open") {
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Pairing& pairing = m_pairings[token];
        pairing.id = body.value(QLatin1String("id")).toString();
        QJsonObject answer{{QStringLiteral("tv_token"), token},
                           {QStringLiteral("url"), origin().toString() + QStringLiteral("/p")},
                           {QStringLiteral("interval"), 1},
                           {QStringLiteral("expires_in"), 600}};
        // Runs with m_mutex held, so the function must not call back into relay methods that lock
        // it. The pairing is already stored under the original token: replacing "tv_token" here
        // makes later requests with the new one answer 404.
        if (m_shapeOpen) m_shapeOpen(answer);
        return json(answer);
    }
    Pairing* pairing = pairingOf(body);
    if (!pairing) return notFound();
    if (operation == "state") {
        pairing->state = body.value(QLatin1String("blob")).toString();
    } else if (operation == "poll") {
        QJsonArray changes;
        // Polling removes nothing: a change is repeated in every poll, in rising order of n, until
        // a "result" names it.
        for (const auto& [n, blob] : pairing->pending)
            changes.append(QJsonObject{{QStringLiteral("n"), n}, {QStringLiteral("blob"), blob}});
        return json({{QStringLiteral("changes"), changes},
                     {QStringLiteral("phone"), pairing->phone},
                     {QStringLiteral("expires_in"), 600}});
    } else if (operation == "result") {
        // A missing or non-numeric n becomes 0, which matches no change because numbering starts
        // at 1.
        const qint64 n = qint64(body.value(QLatin1String("n")).toDouble());
        Answer answer{body.value(QLatin1String("blob")).toString(), std::nullopt};
        // "state" is optional in a result; without it the pairing keeps the state it had.
        if (body.contains(QLatin1String("state"))) {
            answer.state = body.value(QLatin1String("state")).toString();
            pairing->state = answer.state;
        }
        // A second result for the same n replaces the first. With changes 1 and 2 pending, a
        // result for 1 leaves only 2 in the next poll.
        pairing->answers[n] = answer;
        pairing->pending.erase(n);
    } else if (operation == "close") {
        // Marked, not erased, so answerTo() and state() still find it. This request still gets
        // "ok", while a second "close" gets 404.
        pairing->gone = true;
    }
    return json({{QStringLiteral("ok"), true}});
}

// The caller must hold m_mutex while it uses the pointer. A body without a token looks up an empty
// string, which is no pairing's key.
LoopbackTvListsRelay::Pairing* LoopbackTvListsRelay::pairingOf(const QJsonObject& body)
{
    const auto found = m_pairings.find(body.value(QLatin1String("tv_token")).toString());
    if (found == m_pairings.end() || found->second.gone) return nullptr;
    return &found->second;
}

LoopbackTvListsRelay::Pairing* LoopbackTvListsRelay::pairingById(const QString& id, bool evenGone)
{
    // The map is ordered by random token, so when pairings share an id the one found need not be
    // the newest.
    for (auto& [token, pairing] : m_pairings)
        if (pairing.id == id && (evenGone || !pairing.gone)) return &pairing;
    return nullptr;
}

const LoopbackTvListsRelay::Pairing* LoopbackTvListsRelay::pairingById(const QString& id, bool evenGone) const
{
    // The cast only reuses the search, which changes nothing itself.
    return const_cast<LoopbackTvListsRelay*>(this)->pairingById(id, evenGone);
}

bool LoopbackTvListsRelay::hasPairing(const QString& id) const
{
    QMutexLocker lock(&m_mutex);
    return pairingById(id) != nullptr;
}

void LoopbackTvListsRelay::connectPhone(const QString& id)
{
    QMutexLocker lock(&m_mutex);
    if (Pairing* pairing = pairingById(id)) pairing->phone = true;
}

qint64 LoopbackTvListsRelay::sendChanges(const QString& id, const QString& blob)
{
    QMutexLocker lock(&m_mutex);
    Pairing* pairing = pairingById(id);
    // 0 means that no live pairing has this id; real changes are numbered from 1.
    if (!pairing) return 0;
    const qint64 n = pairing->nextN++;
    pairing->pending[n] = blob;
    return n;
}

std::optional<LoopbackTvListsRelay::Answer> LoopbackTvListsRelay::answerTo(const QString& id, qint64 n) const
{
    QMutexLocker lock(&m_mutex);
    const Pairing* pairing = pairingById(id, true);
    // An unknown pairing and a change not yet answered both give nullopt.
    if (!pairing) return std::nullopt;
    const auto found = pairing->answers.find(n);
    if (found == pairing->answers.end()) return std::nullopt;
    return found->second;
}

std::optional<QString> LoopbackTvListsRelay::state(const QString& id) const
{
    QMutexLocker lock(&m_mutex);
    const Pairing* pairing = pairingById(id, true);
    return pairing ? pairing->state : std::nullopt;
}

void LoopbackTvListsRelay::drop(const QString& id)
{
    QMutexLocker lock(&m_mutex);
    if (Pairing* pairing = pairingById(id)) pairing->gone = true;
}
