#pragma once

// Readable gtest output for Qt values. Included into every test file by the build.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << '"' << (value.size() > 2000 ? value.left(2000).toStdString() + "…" : value.toStdString()) << '"';
}
inline void PrintTo(const QUrl& value, std::ostream* os) { *os << value.toString().toStdString(); }
