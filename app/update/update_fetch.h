#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

// A failure of an update request or download; its text (Spanish, URLs redacted) is what the
// console lines print.
class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const QString& text, std::optional<int> httpStatus = std::nullopt)
        : std::runtime_error(text.toStdString()), text_(text), httpStatus_(httpStatus)
    {
    }
    const QString& text() const { return text_; }
    // The server's status when it answered with one other than 200 ("HTTP 404").
    std::optional<int> httpStatus() const { return httpStatus_; }

private:
    QString text_;
    std::optional<int> httpStatus_;
};

// The request was stopped by its caller.
class UpdateCancelled : public UpdateError {
public:
    UpdateCancelled() : UpdateError(QStringLiteral("Cancelado")) {}
};

struct UpdateFetch {
    QUrl url;
    QByteArray userAgent;
    // Until the status line and headers arrive.
    std::chrono::milliseconds headerLimit{10000};
    // Between two pieces of the body.
    std::chrono::milliseconds idleLimit{10000};
    // Called once the headers are in, with the declared length when there is one.
    std::function<void(std::optional<qint64>)> onHeaders;
    // Called for each piece of the body, in order.
    std::function<void(const QByteArray&)> onPiece;
    // Asked whenever the request wakes up: true ends it at once with UpdateCancelled.
    std::function<bool()> cancelled;
    // Given, when the request starts, what wakes it (call it after `cancelled` turned true, so a
    // stalled request ends too); given an empty function when the request ends.
    std::function<void(std::function<void()>)> setWaker;
};

// GETs the address with its own network client, following redirects that stay on https (or, for
// a plain-http loopback address, on loopback). A status other than 200 fails with "HTTP " and the
// code (httpStatus set); a limit that passes fails with a time-out. Throws UpdateError (also for
// whatever the callbacks throw as UpdateError).
QCoro::Task<void> fetchForUpdate(UpdateFetch fetch);
