/*
 * Trims and lower-cases text. Both trims use one pair of loops, and lowerCased() has a quick ASCII
 * path before it turns to ICU.
 */
#include "core/models/text_rules.h"

#include <unicode/ustring.h>

QStringView trimText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimText(const QString& text)
{
    const QStringView trimmed = trimText(QStringView(text));
    if (trimmed.size() == text.size()) return text;
    return trimmed.toString();
}

QString lowerCased(QStringView text)
{
    const qsizetype size = text.size();
    // Any unit of 0x80 or more leaves a high bit in the combined value, so one test after the loop
    // tells whether all the text is ASCII.
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    if (bits < 0x80) {
        QString out(size, Qt::Uninitialized);
        QChar* o = out.data();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = text[i].unicode();
            o[i] = QChar(c >= 'A' && c <= 'Z' ? char16_t(c + 0x20) : c);
        }
        return out;
    }
    // ICU's full mapping in the root locale: linear in the length (QString::toLower is not when
    // characters grow), with the final-sigma rule.
    static_assert(sizeof(UChar) == sizeof(QChar));
    // The sixteen spare units cover most growth. Twenty "İ" need 40 units but get 36: ICU then
    // reports the full length, and the second attempt has room. Any other failure falls through to
    // Qt's mapping.
    QString out(size + 16, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            u_strToLower(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                         reinterpret_cast<const UChar*>(text.utf16()), int32_t(size), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(status)) break;
        out.truncate(length);
        return out;
    }
    return text.toString().toLower();
}
