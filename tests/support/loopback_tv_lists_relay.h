#pragma once

#include "tests/support/loopback_http_server.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>

// The phone-to-TV relay on 127.0.0.1, kept as the television expects it: "open" makes a pairing
// with a token, "state" and "result" store sealed blobs, "poll" gives the change envelopes not
// yet answered (numbered per pairing) and whether a phone is connected, "close" ends the
// pairing. A closed, dropped or unknown pairing answers 404 {"error": "not_found"}.
// The phone's side is the plain functions below. Faults are scripted per operation.
class LoopbackTvListsRelay {
public:
    struct Answer {
        QString blob;
        std::optional<QString> state;
    };

    LoopbackTvListsRelay();

    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())); }
    LoopbackHttpServer& server() { return m_server; }

    // Shapes the answer to "open" ({"tv_token", "url", "interval": 1, "expires_in": 600}) before
    // it is sent.
    void shapeOpenAnswer(std::function<void(QJsonObject&)> shape);
    // The next request of the operation gets this answer, and nothing is done.
    void failNext(const QByteArray& operation, HttpResponse response);

    int requestCount(const QByteArray& operation) const;
    // The JSON bodies of the operation's requests, in order.
    QList<QByteArray> bodies(const QByteArray& operation) const;

    // The phone's side, by pairing id.
    bool hasPairing(const QString& id) const;
    void connectPhone(const QString& id);
    qint64 sendChanges(const QString& id, const QString& blob);
    // What the television posted stays readable after the pairing closed.
    std::optional<Answer> answerTo(const QString& id, qint64 n) const;
    std::optional<QString> state(const QString& id) const;
    // The relay forgets the pairing, as when it expires.
    void drop(const QString& id);

private:
    struct Pairing {
        QString id;
        bool phone = false;
        bool gone = false;
        qint64 nextN = 1;
        std::map<qint64, QString> pending;
        std::map<qint64, Answer> answers;
        std::optional<QString> state;
    };

    HttpResponse handle(const QByteArray& operation, const HttpRequest& request);
    Pairing* pairingOf(const QJsonObject& body);
    // A closed or dropped pairing is found only when `evenGone`.
    Pairing* pairingById(const QString& id, bool evenGone = false);
    const Pairing* pairingById(const QString& id, bool evenGone = false) const;

    mutable QMutex m_mutex;
    std::function<void(QJsonObject&)> m_shapeOpen;
    QHash<QByteArray, QList<HttpResponse>> m_faults;
    std::map<QString, Pairing> m_pairings; // by token
    LoopbackHttpServer m_server;
};
