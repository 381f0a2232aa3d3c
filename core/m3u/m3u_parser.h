#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstring>
#include <optional>

// Routines shared by the M3U layers. They work on the UTF-8 bytes of a line and decode only
// the pieces that are kept: every character they look at (quotes, commas, "=", digits, white
// space) is recognised by its whole encoding, and a line feed or an ASCII byte never sits
// inside a multi-byte sequence, so each result equals the one on the decoded text.
class M3uParser {
public:
    // Calls visit(name, value) for every key="value" match from left to right: a name of
    // ASCII letters, digits, "_", "." and "-", then =" and a value up to the next quote. Text
    // between matches is skipped. The value is given as written (not trimmed).
    template <typename Visit> static void forEachAttribute(QByteArrayView text, Visit&& visit);

    // The attributes of a text, names lower-cased; a repeated name keeps its later value.
    static QMap<QString, QString> parseAttributes(QByteArrayView text);

    // The guide URLs of a header: "url-tvg", else "x-tvg-url", split at commas, trimmed,
    // empty pieces dropped.
    static QStringList epgUrls(const QMap<QString, QString>& header);

    // The bytes without white space (and U+FEFF) at both ends.
    static QByteArrayView trimmed(QByteArrayView text);

    // Length of the duration at the start of an #EXTINF attribute part (optional white space,
    // optional minus, digits, optional decimals); 0 when there is none.
    static qsizetype durationLength(QByteArrayView text);

    // Index of the comma that ends the attributes of an #EXTINF line: the first one outside
    // double quotes, else the last one; -1 without a comma.
    static qsizetype titleSeparator(QByteArrayView text);

    // A whole number: white space around, an optional sign, decimal digits or "0x" and
    // hexadecimal digits, within 64 bits. Nothing when the text is anything else.
    static std::optional<qint64> parseWholeNumber(QByteArrayView text);

    // True when the bytes are a name character of an attribute. A table: every name of every
    // #EXTINF line is scanned byte by byte, and one load beats six range checks.
    static constexpr bool isNameByte(uchar c) { return kNameBytes[c]; }

private:
    static constexpr std::array<bool, 256> kNameBytes = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '_' || c == '.' || c == '-';
        return table;
    }();
};

template <typename Visit> void M3uParser::forEachAttribute(QByteArrayView text, Visit&& visit)
{
    const char* const data = text.data();
    const qsizetype size = text.size();
    qsizetype from = 0; // a match may not begin before the end of the previous one
    qsizetype pos = 0;
    while (pos < size) {
        const void* hit = std::memchr(data + pos, '=', size_t(size - pos));
        if (!hit) return;
        const qsizetype eq = static_cast<const char*>(hit) - data;
        pos = eq + 1;
        if (eq + 1 >= size || data[eq + 1] != '"') continue;
        qsizetype nameStart = eq;
        while (nameStart > from && isNameByte(uchar(data[nameStart - 1])))
            --nameStart;
        if (nameStart == eq) continue;
        const void* close = std::memchr(data + eq + 2, '"', size_t(size - eq - 2));
        // Without a closing quote no later match can exist either.
        if (!close) return;
        const qsizetype end = static_cast<const char*>(close) - data;
        visit(text.sliced(nameStart, eq - nameStart), text.sliced(eq + 2, end - eq - 2));
        from = pos = end + 1;
    }
}
