/*
 * Writes Qt values as readable text in gtest's messages.
 */
#include "tests/support/qt_printers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <ostream>

void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

// Cuts after 2000 bytes, so a large body cannot flood the output.
void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << '"' << (value.size() > 2000 ? value.left(2000).toStdString() + "…" : value.toStdString()) << '"';
}

void PrintTo(const QUrl& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
