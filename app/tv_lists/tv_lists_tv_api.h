#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QNetworkAccessManager;

// The relay answered with a status of 300 or above; `code` is its "error" text, else
// "http_" and the status.
class TvListsHttpException : public std::exception {
public:
    TvListsHttpException(int status, QString code)
        : m_status(status), m_code(std::move(code)),
          m_what("TvListsHttpException(" + std::to_string(status) + ", " + m_code.toStdString() + ")")
    {
    }
    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_status;
    QString m_code;
    std::string m_what;
};

// A relay request without a usable answer: no connection, its time limit passed, a body over
// the limit, an origin that is not https, an answer without the fields it must have.
class TvListsRelayError : public std::runtime_error {
public:
    explicit TvListsRelayError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// An answer larger than TvListsTvApi::maxReplyBytes: what it carried cannot be read.
class TvListsReplyTooLarge : public TvListsRelayError {
public:
    using TvListsRelayError::TvListsRelayError;
};

struct TvListsOpened {
    QString tvToken;
    QString url; // the phone page, https, without a fragment
    std::chrono::seconds interval{2};
};

struct TvListsPending {
    qint64 n = 0;
    QString blob;
};

struct TvListsPoll {
    bool phone = false;
    QList<TvListsPending> pending;
};

// The relay protocol of the maker's web service: JSON by POST to "/v1/tv-lists/<operation>".
// The origin is https (plain http on a loopback host only, for tests); no redirect is followed.
// Copies share one network client, which lives as long as any of them or of their requests.
class TvListsTvApi {
public:
    static constexpr std::chrono::milliseconds defaultRequestLimit{20000};
    static constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;

    explicit TvListsTvApi(QUrl origin, std::chrono::milliseconds requestLimit = defaultRequestLimit);

    const QUrl& origin() const { return m_origin; }

    QCoro::Task<TvListsOpened> open(QString pairingId, QString platform, std::optional<QString> locale);
    QCoro::Task<void> state(QString tvToken, QString blob);
    QCoro::Task<TvListsPoll> poll(QString tvToken);
    QCoro::Task<void> result(QString tvToken, qint64 n, QString blob, std::optional<QString> stateBlob);
    QCoro::Task<void> close(QString tvToken);

private:
    // The answer's JSON object (an empty one when the body is none); TvListsHttpException for a
    // status of 300 or above, TvListsRelayError when there is no answer.
    QCoro::Task<QJsonObject> post(QString operation, QByteArray body);

    QUrl m_origin;
    std::chrono::milliseconds m_requestLimit;
    std::shared_ptr<QNetworkAccessManager> m_network;
};
