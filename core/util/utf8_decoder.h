#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// UTF-8 as outside data is decoded everywhere: each maximal subpart of an ill-formed sequence
// becomes one U+FFFD (the Unicode standard's practice, so "A\xE2\x80B" is "A\uFFFDB"), and a
// byte order mark stays where it stands (it is part of the text).
QString decodeUtf8(QByteArrayView bytes);
inline QString decodeUtf8(std::string_view bytes)
{
    return decodeUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Whether every byte is ASCII, sixteen at a time: most texts of a list are short and ASCII, and
// this settles them without a validator's call and dispatch. The last eight bytes are read as
// one word that may overlap the ones before, rather than byte by byte.
inline bool isAsciiBytes(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const size_t size = size_t(bytes.size());
    quint64 high = 0;
    if (size < 8) {
        for (size_t i = 0; i < size; ++i)
            high |= uchar(p[i]);
        return !(high & 0x80);
    }
    size_t i = 0;
#ifdef __SSE2__
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (_mm_movemask_epi8(any)) return false;
#endif
    quint64 word;
    for (; i + 8 <= size; i += 8) {
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    std::memcpy(&word, p + size - 8, 8);
    high |= word;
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
