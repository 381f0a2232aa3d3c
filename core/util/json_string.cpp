/*
 * Appends the literal by copying runs of plain characters whole and breaking off only where one
 * needs an escape.
 */
#include "json_string.h"

void appendJsonString(QString& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    out += QLatin1Char('"');
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    // Start of the run that has been scanned but not yet copied.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = data[i].unicode();
        // U+FEFF is written escaped: Qt's JSON reader drops it raw at the start of a string.
        if (u >= 0x20 && u != u'"' && u != u'\\' && u != 0xFEFF) continue;
        // In a"b the quote at index 1 first flushes "a" and moves the run's start to 2; the "b"
        // follows with the final append.
        out.append(data + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case 0xFEFF:
            out += QLatin1String("\\ufeff");
            break;
        default:
            // Only control characters below 0x20 without a short form get here, so two hex digits
            // are enough: 0x1F gives 1 and 15, written "1f".
            out += QLatin1String("\\u00");
            out += QLatin1Char(hex[u >> 4]);
            out += QLatin1Char(hex[u & 0xF]);
        }
    }
    // Copies what follows the last escape, or the whole text when nothing was escaped.
    out.append(data + plainFrom, size - plainFrom);
    out += QLatin1Char('"');
}
