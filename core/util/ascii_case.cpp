/*
 * Maps UTF-16 units one to one, shifting only ASCII letters by 0x20, so the length stays the same
 * and the locale plays no part.
 */
#include "core/util/ascii_case.h"

QString asciiLowerCased(QStringView text)
{
    // The buffer starts with undefined content, and the loop writes each unit.
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 0x20) : u);
    }
    return out;
}

QString asciiUpperCased(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = QChar(u >= 'a' && u <= 'z' ? char16_t(u - 0x20) : u);
    }
    return out;
}
