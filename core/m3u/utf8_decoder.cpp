/*
 * Turns UTF-8 bytes into QString text by sizing a buffer for the most the decoder may write, then
 * cutting it to what was written.
 */
#include "core/m3u/utf8_decoder.h"

QString Utf8Decoder::decode(QByteArrayView bytes)
{
    QString text(m_decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    const QChar* end = m_decoder.appendToBuffer(text.data(), bytes);
    text.truncate(end - text.constData());
    return text;
}

const QString& Utf8Decoder::decodeScratch(QByteArrayView bytes)
{
    // An upper bound, not the final length, so the buffer must be truncated after decoding.
    const qsizetype space = m_decoder.requiredSpace(bytes.size());
    // Reuse the buffer unless someone still shares it.
    if (!m_scratch.isDetached() || m_scratch.capacity() < space)
        m_scratch = QString(space, Qt::Uninitialized);
    else
        m_scratch.resize(space);
    const QChar* end = m_decoder.appendToBuffer(m_scratch.data(), bytes);
    m_scratch.truncate(end - m_scratch.constData());
    return m_scratch;
}
