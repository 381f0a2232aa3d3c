#include "core/util/utf8_decoder.h"

#include <simdjson.h>

#include <cstring>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Writes the decoding of bytes that are not well-formed UTF-8 to `out` (room for one unit per
// byte) and gives the end. Well-formed sequences as in the standard's table of them; an
// ill-formed one is replaced by one U+FFFD for its maximal subpart: the longest start of a
// well-formed sequence, or the single byte when it starts none.
QChar* decodeRepairing(QByteArrayView bytes, QChar* out)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const uchar lead = *p;
        if (lead < 0x80) {
            *out++ = QChar(lead);
            ++p;
            continue;
        }
        int length = 0;
        uchar low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (length == 0) { // a continuation byte, C0, C1 or F5..FF: no sequence starts here
            *out++ = QChar(kReplacement);
            ++p;
            continue;
        }
        char32_t code = lead & (0xFF >> (length + 1));
        int taken = 1;
        for (; taken < length && p + taken < end; ++taken) {
            const uchar b = p[taken];
            const bool fits = taken == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
            if (!fits) break;
            code = code << 6 | (b & 0x3F);
        }
        p += taken;
        if (taken < length) {
            *out++ = QChar(kReplacement);
            continue;
        }
        if (code >= 0x10000) {
            *out++ = QChar(QChar::highSurrogate(code));
            *out++ = QChar(QChar::lowSurrogate(code));
        } else {
            *out++ = QChar(char16_t(code));
        }
    }
    return out;
}

bool isWellFormed(QByteArrayView bytes)
{
    if (bytes.size() <= 256 && isAsciiBytes(bytes)) return true;
    return simdjson::validate_utf8(bytes.data(), size_t(bytes.size()));
}

} // namespace

QString decodeUtf8(QByteArrayView bytes)
{
    if (isWellFormed(bytes)) {
        // QString::fromUtf8 drops a leading byte order mark (once: putting it back in front of
        // the rest would lose a second one); a decoder told to keep it keeps all.
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            QStringDecoder keepingMarks(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                                  QStringDecoder::Flag::ConvertInitialBom);
            return keepingMarks.decode(bytes);
        }
        return QString::fromUtf8(bytes);
    }
    QString text(bytes.size(), Qt::Uninitialized);
    text.truncate(decodeRepairing(bytes, text.data()) - text.constData());
    return text;
}

bool isWellFormedUtf8(QByteArrayView bytes)
{
    return isWellFormed(bytes);
}

QByteArrayView wellFormedUtf8Checked(QByteArrayView bytes, QByteArray& repaired)
{
    if (isWellFormed(bytes)) return bytes;
    repaired = decodeUtf8(bytes).toUtf8();
    return repaired;
}

QString Utf8Decoder::decode(QByteArrayView bytes)
{
    QString text(m_decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    const QChar* end = isWellFormed(bytes) ? m_decoder.appendToBuffer(text.data(), bytes)
                                           : decodeRepairing(bytes, text.data());
    text.truncate(end - text.constData());
    return text;
}

const QString& Utf8Decoder::decodeScratch(QByteArrayView bytes)
{
    const qsizetype space = m_decoder.requiredSpace(bytes.size());
    // Reuse the buffer unless someone still shares it.
    if (!m_scratch.isDetached() || m_scratch.capacity() < space)
        m_scratch = QString(space, Qt::Uninitialized);
    else
        m_scratch.resize(space);
    const QChar* end = isWellFormed(bytes) ? m_decoder.appendToBuffer(m_scratch.data(), bytes)
                                           : decodeRepairing(bytes, m_scratch.data());
    m_scratch.truncate(end - m_scratch.constData());
    return m_scratch;
}
