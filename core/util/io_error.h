#pragma once

#include <QString>

#include <stdexcept>

// A failure of file or operating-system input/output. Its text (Spanish, without secrets) is what
// console lines print after their own words.
class IoError : public std::runtime_error {
public:
    explicit IoError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}

    const QString& text() const { return text_; }

private:
    QString text_;
};
