#pragma once

#include <QString>

#include <stdexcept>

// A guide download that gave no guide. Its text is Spanish, for logs; screens never show it.
class EpgLoadException : public std::runtime_error {
public:
    explicit EpgLoadException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
