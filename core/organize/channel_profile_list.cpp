/*
 * Packs many profiles into an array of fixed-size records and one text block that the records
 * point into by offset and length. Profiles arrive singly, as stored parts or as a whole list; on
 * each path a record whose grouping key equals the one just before it reuses that key's offset.
 * Views read straight from the block, while at() rebuilds a full profile. Appending may move the
 * storage, so views must be fetched again afterwards.
 */
#include "core/organize/channel_profile_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <stdexcept>

ChannelProfileList::ChannelProfileList(const QList<ChannelProfile>& profiles)
{
    reserve(profiles.size());
    for (const ChannelProfile& profile : profiles)
        append(profile);
    squeeze();
}

quint32 ChannelProfileList::store(const QString& text)
{
    // Counts the closing zero too, since offsets have only 32 bits. Storing "ESPN" in an empty
    // block returns 0 and leaves 5 units, so the next text starts at 5.
    if (quint64(m_texts.size()) + quint64(text.size()) + 1 > 0xFFFFFFFFull)
        throw std::length_error("Channel profile texts beyond 4 GiB");
    const quint32 offset = quint32(m_texts.size());
    m_texts.append(text);
    // Each text ends in a zero, so a profile's text sharing the block is terminated like any
    // other QString.
    m_texts.append(QChar(0));
    return offset;
}

void ChannelProfileList::append(const ChannelProfile& profile)
{
    Record record;
    record.cleanName = store(profile.m_cleanName);
    record.cleanNameSize = quint32(profile.m_cleanName.size());
    // Copies of one channel in a row share their key.
    const qsizetype previous = m_records.size() - 1;
    // Only the record just before is compared; an equal key further back is stored again.
    if (previous >= 0 && groupKey(previous) == profile.m_groupKey) {
        record.groupKey = m_records[previous].groupKey;
    } else {
        record.groupKey = store(profile.m_groupKey);
    }
    record.groupKeySize = quint32(profile.m_groupKey.size());
    record.region = profile.m_region;
    record.genre = profile.m_genre;
    record.quality = profile.m_quality;
    record.type = profile.m_type;
    record.flags = profile.m_flags;
    std::memcpy(record.language, profile.m_language, 2);
    std::memcpy(record.country, profile.m_country, 2);
    m_records.append(record);
}

std::pair<quint32, quint32> ChannelProfileList::storeUtf8(QByteArrayView text)
{
    const qsizetype offset = m_texts.size();
    // Pure ASCII is widened straight into the block, without the temporary QString that decoding
    // needs.
    if (std::all_of(text.begin(), text.end(), [](char c) { return quint8(c) < 0x80; }))
        m_texts.append(QLatin1StringView(text.data(), text.size()));
    else
        m_texts.append(QString::fromUtf8(text));
    // Measured in the block because UTF-8 bytes and UTF-16 units differ: "é" is two bytes but one
    // unit.
    const qsizetype length = m_texts.size() - offset;
    m_texts.append(QChar(0));
    if (quint64(m_texts.size()) > 0xFFFFFFFFull) throw std::length_error("Channel profile texts beyond 4 GiB");
    return {quint32(offset), quint32(length)};
}

void ChannelProfileList::appendStored(const StoredParts& parts)
{
    const auto code = [](QLatin1StringView text, char(&into)[2], const char* what) {
        into[0] = into[1] = 0;
        if (text.isEmpty()) return;
        const auto printable = [](char c) { return c > 0x20 && c < 0x7F; };
        if (text.size() != 2 || !printable(text[0].toLatin1()) || !printable(text[1].toLatin1()))
            throw ChannelProfileError(std::string("Not a two-letter ") + what + " code");
        into[0] = text[0].toLatin1();
        into[1] = text[1].toLatin1();
    };
    Record record;
    // Both codes are checked before any text is stored, so a refused code leaves the list as it
    // was.
    code(parts.language, record.language, "language");
    code(parts.country, record.country, "country");
    std::tie(record.cleanName, record.cleanNameSize) = storeUtf8(parts.cleanName);
    const qsizetype previous = m_records.size() - 1;
    // Decoded into the block first, so that it can be compared with the previous key as UTF-16.
    const auto [keyAt, keySize] = storeUtf8(parts.groupKey);
    record.groupKey = keyAt;
    record.groupKeySize = keySize;
    // Copies of one channel in a row share their key, as with one profile at a time.
    if (previous >= 0 && groupKey(previous) == QStringView(m_texts).sliced(keyAt, keySize)) {
        // Drops the duplicate with its closing zero. The recorded size stays right because the
        // keys are equal.
        m_texts.truncate(keyAt);
        record.groupKey = m_records[previous].groupKey;
    }
    record.region = parts.region;
    record.genre = quint8(parts.genre);
    record.quality = quint8(parts.quality);
    record.type = quint8(parts.type);
    record.flags = quint8((parts.adult ? ChannelProfile::adultFlag : 0) | (parts.backup ? ChannelProfile::backupFlag : 0));
    m_records.append(record);
}

void ChannelProfileList::append(const ChannelProfileList& other)
{
    if (other.isEmpty()) return;
    if (quint64(m_texts.size()) + quint64(other.m_texts.size()) > 0xFFFFFFFFull)
        throw std::length_error("Channel profile texts beyond 4 GiB");
    // The other list's offsets count from its own block, so each moves by this block's length:
    // with 10 units here, a name at 0 is found at 10.
    const quint32 shift = quint32(m_texts.size());
    const qsizetype previous = m_records.size() - 1;
    // As with one profile at a time, a first key equal to the last one here is shared.
    const bool sharesKey = previous >= 0 && groupKey(previous) == other.groupKey(0);
    m_texts.append(other.m_texts);
    m_records.reserve(m_records.size() + other.m_records.size());
    for (qsizetype i = 0; i < other.m_records.size(); ++i) {
        Record record = other.m_records[i];
        // Compares offsets, not texts, so the records sharing the other list's first key are
        // redirected together.
        const bool sameKeyAsFirst = record.groupKey == other.m_records.first().groupKey;
        record.cleanName += shift;
        record.groupKey = sharesKey && sameKeyAsFirst ? m_records[previous].groupKey : record.groupKey + shift;
        m_records.append(record);
    }
}

void ChannelProfileList::squeeze()
{
    m_records.squeeze();
    m_texts.squeeze();
}

ChannelProfile ChannelProfileList::at(qsizetype index) const
{
    const Record& record = m_records[index];
    // Filled field by field, without checking codes or interning the region again, because the
    // record already holds them in stored form.
    ChannelProfile profile;
    profile.m_cleanName = sharedText(record.cleanName, record.cleanNameSize);
    profile.m_groupKey = sharedText(record.groupKey, record.groupKeySize);
    profile.m_region = record.region;
    profile.m_genre = record.genre;
    profile.m_quality = record.quality;
    profile.m_type = record.type;
    profile.m_flags = record.flags;
    std::memcpy(profile.m_language, record.language, 2);
    std::memcpy(profile.m_country, record.country, 2);
    return profile;
}

QString ChannelProfileList::sharedText(quint32 offset, quint32 size) const
{
    if (size == 0) return QString();
    // A part of the list's one text block, holding a reference to it: an organized list makes a
    // profile for each of its hundreds of thousands of entries, and two heap texts each would
    // double what the organization holds. Writing to the text detaches it as usual.
    QString::DataPointer part = m_texts.data_ptr();
    // Without a data header there is no reference to share, so the text is copied.
    if (!part.d) return QStringView(m_texts).sliced(offset, size).toString();
    // The part keeps the header of the whole block, so a single surviving name keeps the entire
    // block in memory.
    part.ptr += offset;
    part.size = size;
    return QString(std::move(part));
}

ChannelProfileList::Facts ChannelProfileList::facts(qsizetype index) const
{
    const Record& record = m_records[index];
    const auto code = [](const char(&letters)[2]) {
        return letters[0] ? QLatin1StringView(letters, 2) : QLatin1StringView();
    };
    return Facts{ChannelGenre(record.genre),
                 ChannelQuality(record.quality),
                 ChannelType(record.type),
                 record.region,
                 bool(record.flags & ChannelProfile::adultFlag),
                 bool(record.flags & ChannelProfile::backupFlag),
                 code(record.language),
                 code(record.country)};
}

QStringView ChannelProfileList::cleanName(qsizetype index) const
{
    const Record& record = m_records[index];
    return QStringView(m_texts).sliced(record.cleanName, record.cleanNameSize);
}

QStringView ChannelProfileList::groupKey(qsizetype index) const
{
    const Record& record = m_records[index];
    return QStringView(m_texts).sliced(record.groupKey, record.groupKeySize);
}

qsizetype ChannelProfileList::heldBytes() const
{
    constexpr qsizetype header = 16; // each of the two blocks
    // Uses capacities, so spare room counts until it is squeezed out. The extra unit is QString's
    // own terminator.
    return sizeof(*this) + header + m_records.capacity() * qsizetype(sizeof(Record)) + header +
           (m_texts.capacity() + 1) * qsizetype(sizeof(QChar));
}

bool operator==(const ChannelProfileList& a, const ChannelProfileList& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Compares rebuilt profiles, not records, because offsets depend on how the profiles were
        // appended and can differ between equal lists.
        if (a.at(i) != b.at(i)) return false;
    }
    return true;
}
