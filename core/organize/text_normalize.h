#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

// The form every word table of the organizer is written in: lower case (full Unicode mapping),
// without U+0307, with the common accents of Latin letters and the hamza and madda forms of the
// Arabic alef made plain, and "ß" written "ss". A text with nothing to fold comes back as
// lowered, without a further copy.
QString foldText(QStringView text);

// A letter or number of any script (the Unicode L and N categories).
inline bool isLetterOrNumber(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return QChar::isLetterOrNumber(c);
}

// The code point that starts at `i` (a surrogate pair is read whole) and its length in units.
inline char32_t codePointAt(QStringView text, qsizetype i, int* units)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    *units = 1;
    return c;
}

// The code point that ends just before `end` (a surrogate pair is read whole).
inline char32_t codePointBefore(QStringView text, qsizetype end, int* units)
{
    const char16_t c = text[end - 1].unicode();
    if (QChar::isLowSurrogate(c) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(text[end - 2].unicode(), c);
    }
    *units = 1;
    return c;
}

// Calls `onWord` with every run of letters, numbers and "+" of the text, in order ("canal+",
// "24", "7"). Callers fold first.
template <class OnWord> void forEachWord(QStringView text, OnWord&& onWord)
{
    qsizetype start = -1;
    qsizetype i = 0;
    while (i < text.size()) {
        int units = 1;
        const char32_t c = codePointAt(text, i, &units);
        const bool inWord = c == '+' || isLetterOrNumber(c);
        if (inWord && start < 0) start = i;
        if (!inWord && start >= 0) {
            onWord(text.sliced(start, i - start));
            start = -1;
        }
        i += units;
    }
    if (start >= 0) onWord(text.sliced(start));
}

// A hash for tables of the organizer's own fixed words (never keyed by outside data, so no
// seed is needed): a few nanoseconds a word.
struct FixedWordHash {
    size_t operator()(QStringView text) const
    {
        quint64 hash = 0x9E3779B97F4A7C15ull ^ quint64(text.size());
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 0x100000001B3ull;
        return size_t(hash ^ (hash >> 29));
    }
};

// The words of a folded text as views into it.
QList<QStringView> wordsOf(QStringView text);
