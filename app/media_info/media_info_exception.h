/*
 * Gives media-info loading one exception type whose named factories cover a bad HTTP status, a
 * timeout, no connection and an unusable reply, each with its own fixed text.
 */
#pragma once

#include <QString>

#include <stdexcept>

// A media-info request failed; the text is for the log, no screen shows it.
class MediaInfoException : public std::runtime_error {
public:
    // The base class gets a UTF-8 copy for what(), while the QString is kept so that message()
    // needs no conversion.
    explicit MediaInfoException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

    static MediaInfoException status(int code)
    {
        return MediaInfoException(QStringLiteral("El servidor respondió %1.").arg(code));
    }
    static MediaInfoException timeout()
    {
        return MediaInfoException(QStringLiteral("El servidor tardó demasiado."));
    }
    static MediaInfoException offline()
    {
        return MediaInfoException(QStringLiteral("Sin conexión con el servidor."));
    }
    static MediaInfoException invalid()
    {
        return MediaInfoException(QStringLiteral("Respuesta no válida del servidor."));
    }

private:
    QString message_;
};
