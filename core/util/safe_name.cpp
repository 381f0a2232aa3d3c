/*
 * Works on single UTF-16 units, so the length never changes: "a/b c" gives "a_b_c", and an emoji
 * stored as a surrogate pair gives "__".
 */
#include "safe_name.h"

QString safeName(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          u == '_' || u == '.' || u == '-';
        if (!keep) c = QLatin1Char('_');
    }
    return out;
}
