#pragma once

#include <QString>
#include <QStringView>

#include "core/util/ascii_case.h"
#include "core/util/text_spaces.h"

// Character sets and text operations behind the stored library keys. Every key depends on the
// exact sets below, so they are written out instead of taken from QChar (which differs on
// U+0085 and U+FEFF).

constexpr bool isAsciiDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// "\w": ASCII letters, digits and "_" only.
constexpr bool isAsciiWordChar(char16_t c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// "\b" before index i of text.
inline bool isWordBoundary(QStringView text, qsizetype i)
{
    const bool before = i > 0 && isAsciiWordChar(text[i - 1].unicode());
    const bool after = i < text.size() && isAsciiWordChar(text[i].unicode());
    return before != after;
}

// The text without trim-set characters at both ends.
QStringView trimText(QStringView text);

// Same, as a QString that shares the buffer of `text` when nothing had to be removed.
QString trimText(const QString& text);

// The full Unicode lower-case mapping, independent of any locale: U+0130 becomes "i" and
// U+0307, and a capital sigma at the end of a word becomes the final "ς". Linear in the length.
// Every rule that lower-cases goes through here.
QString lowerCased(QStringView text);

