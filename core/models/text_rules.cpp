#include "core/models/text_rules.h"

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
    // Qt maps each character on its own with the full mapping (U+0130 becomes two units).
    return text.toString().toLower();
}
