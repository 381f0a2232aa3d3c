#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstring>
#include <string_view>

// UTF-8 as outside data is decoded everywhere: each maximal subpart of an ill-formed sequence
// becomes one U+FFFD (the Unicode standard's practice, so "A\xE2\x80B" is "A\uFFFDB"), and a
// byte order mark stays where it stands (it is part of the text).
QString decodeUtf8(QByteArrayView bytes);
inline QString decodeUtf8(std::string_view bytes)
{
    return decodeUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Whether every byte is ASCII, eight at a time: most texts of a list are short and ASCII, and
// this settles them without a validator's call and dispatch.
inline bool isAsciiBytes(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const size_t size = size_t(bytes.size());
    quint64 high = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= uchar(p[i]);
    return !(high & 0x8080808080808080ull);
}

// Whether the bytes are well-formed UTF-8 (what decodeUtf8 decodes without replacing anything).
bool isWellFormedUtf8(QByteArrayView bytes);
// The bytes themselves when well-formed, else their decoding (decodeUtf8) encoded again into
// `repaired`: UTF-8 that decodes to the text the bytes decode to.
QByteArrayView wellFormedUtf8Checked(QByteArrayView bytes, QByteArray& repaired);
// The same, settling short ASCII texts (most texts of a list) without a call.
inline QByteArrayView wellFormedUtf8(QByteArrayView bytes, QByteArray& repaired)
{
    if (bytes.size() <= 256 && isAsciiBytes(bytes)) return bytes;
    return wellFormedUtf8Checked(bytes, repaired);
}

// The same, reusing its buffers from call to call. Holds no state between calls.
class Utf8Decoder {
public:
    QString decode(QByteArrayView bytes);
    // Decodes into a buffer that is reused by the next call; valid until then.
    const QString& decodeScratch(QByteArrayView bytes);

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QString m_scratch;
};
