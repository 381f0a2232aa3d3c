/*
 * Both functions build the key in one pass while the id is ASCII, and lower-case the whole id
 * through QString at the first character beyond it.
 */
#include "channel_id_key.h"

#include "core/epg/epg_text_store.h"
#include "core/models/text_rules.h"

void channelIdKey(QStringView id, std::string& key)
{
    key.clear();
    for (const QChar qc : id) {
        const char16_t c = qc.unicode();
        if (c >= 0x80) {
            // Drops the ASCII prefix already written, because the whole id is appended next.
            key.clear();
            appendUtf8(lowerCased(id), key);
            return;
        }
        key.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
}

void channelIdKeyUtf8(std::string_view id, std::string& key)
{
    key.clear();
    for (const char byte : id) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80) {
            const QString lower = lowerCased(QString::fromUtf8(id.data(), qsizetype(id.size())));
            key.clear();
            appendUtf8(lower, key);
            return;
        }
        key.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
}
