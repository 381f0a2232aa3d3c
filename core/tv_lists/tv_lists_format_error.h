#pragma once

#include <QString>

#include <stdexcept>

// A list message that does not have the expected form ("cid", "ops", "url no es texto"...).
// Whoever receives one treats the whole envelope as unreadable.
class TvListsFormatError : public std::runtime_error {
public:
    explicit TvListsFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
