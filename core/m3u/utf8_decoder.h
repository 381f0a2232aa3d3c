#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Decodes UTF-8 with every malformed sequence replaced by U+FFFD, keeping a byte order mark
// where it stands (it is part of the text). Holds no state between calls.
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
