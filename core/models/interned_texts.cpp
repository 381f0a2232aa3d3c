#include "core/models/interned_texts.h"

#include "core/util/utf8_decoder.h"

namespace {

// Past this many different texts the table starts again.
constexpr qsizetype kInternedTextsLimit = 4096;

} // namespace

QString InternedTexts::text(QByteArrayView utf8)
{
    const auto found = m_texts.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (found != m_texts.cend()) return *found;
    if (m_texts.size() >= kInternedTextsLimit) m_texts.clear();
    // Keeps a leading U+FEFF, as every text read from a snapshot does.
    return *m_texts.insert(utf8.toByteArray(), decodeUtf8(utf8));
}
