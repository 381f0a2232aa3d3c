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
    explicit UpdateError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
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
};

// GETs the address with its own network client, following redirects that stay on https. A
// status other than 200 fails with "HTTP " and the code; a limit that passes fails with a time-out.
// Throws UpdateError (also for whatever the callbacks throw as UpdateError).
QCoro::Task<void> fetchForUpdate(UpdateFetch fetch);
