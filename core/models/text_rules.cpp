#include "core/models/text_rules.h"

#include <unicode/ustring.h>

bool isWordBoundary(QStringView text, qsizetype i)
{
    const bool before = i > 0 && isAsciiWordChar(text[i - 1].unicode());
    const bool after = i < text.size() && isAsciiWordChar(text[i].unicode());
    return before != after;
}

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
    // Latin-1 maps within Latin-1 one to one, so the common case needs no ICU.
    bool latin1 = true;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            latin1 = false;
            break;
        }
    }
    if (latin1) {
        QString out(text.size(), Qt::Uninitialized);
        char16_t* dst = reinterpret_cast<char16_t*>(out.data());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
            dst[i] = upper ? char16_t(c + 0x20) : c;
        }
        return out;
    }

    const auto* src = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Lower-casing grows a text by at most a little (U+0130 becomes two units); retry once with
    // the exact size if that guess is short.
    QString out(text.size() + text.size() / 8 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                   src, length, "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(written);
        status = U_ZERO_ERROR;
        written = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), src,
                               length, "", &status);
    }
    if (U_FAILURE(status)) return text.toString().toLower();
    out.resize(written);
    return out;
}
