#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <string_view>

// UTF-8 as outside data is decoded everywhere: each maximal subpart of an ill-formed sequence
// becomes one U+FFFD (the Unicode standard's practice, so "A\xE2\x80B" is "A\uFFFDB"), and a
// byte order mark stays where it stands (it is part of the text).
QString decodeUtf8(QByteArrayView bytes);
inline QString decodeUtf8(std::string_view bytes)
{
    return decodeUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Whether the bytes are well-formed UTF-8 (what decodeUtf8 decodes without replacing anything).
bool isWellFormedUtf8(QByteArrayView bytes);
// The bytes themselves when well-formed, else their decoding (decodeUtf8) encoded again into
// `repaired`: UTF-8 that decodes to the text the bytes decode to.
QByteArrayView wellFormedUtf8(QByteArrayView bytes, QByteArray& repaired);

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
