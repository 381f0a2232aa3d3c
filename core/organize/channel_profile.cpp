/*
 * Turns the classification of one channel into a small value and back: enumerations and flags
 * become bytes, codes sit inline, and the region becomes an id in a process-wide table.
 * Construction checks the codes, then interns the region; the accessors look the id up again. The
 * JSON reader checks a list item by item, gathers the results in a Fields and uses the same
 * constructor, so both ways in obey one code rule.
 */
#include "core/organize/channel_profile.h"

#include <QHash>
#include <QJsonValue>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Every region text a profile has held, by index. Regions come from a small vocabulary (region
// words and time shifts), so the table stays tiny; entries are never removed or moved, which
// lets readers look an index up without a lock.
class RegionTable {
public:
    static RegionTable& shared()
    {
        static RegionTable table;
        return table;
    }

    // The text's index + 1 (0 is kept for "no region").
    quint16 intern(QStringView text)
    {
        // Lookup and insertion happen under one lock, so two threads adding the same text get the
        // same id. Profile equality rests on that, as it compares ids.
        const std::lock_guard lock(m_mutex);
        const auto found = m_indices.constFind(text.toString());
        if (found != m_indices.cend()) return found.value();
        const int index = m_size.load(std::memory_order_relaxed);
        if (index >= chunkCount * chunkSize) throw ChannelProfileError("Too many different channel regions");
        // Index 300 lands in chunk 1, slot 44. A chunk is allocated on first need and never
        // resized, so references to its texts survive later insertions.
        auto& chunk = m_chunks[size_t(index / chunkSize)];
        if (!chunk.load(std::memory_order_relaxed))
            chunk.store(new std::array<QString, chunkSize>(), std::memory_order_release);
        (*chunk.load(std::memory_order_relaxed))[size_t(index % chunkSize)] = text.toString();
        m_size.store(index + 1, std::memory_order_release);
        // The text is already in its slot when the id leaves this function, so at() can read it
        // without the lock.
        const quint16 id = quint16(index + 1);
        m_indices.insert(text.toString(), id);
        return id;
    }

    // The id must come from intern. Zero would become index -1, so callers test for "no region"
    // first.
    const QString& at(quint16 id) const
    {
        const int index = id - 1;
        return (
            *m_chunks[size_t(index / chunkSize)].load(std::memory_order_acquire))[size_t(index % chunkSize)];
    }

private:
    static constexpr int chunkSize = 256;
    // 255 chunks of 256 make 65280 the largest id. A 256th chunk would allow 65536, which wraps to
    // 0 and would read as no region.
    static constexpr int chunkCount = 255; // indices + 1 fit 16 bits

    std::mutex m_mutex;
    QHash<QString, quint16> m_indices;
    std::atomic<int> m_size{0};
    std::array<std::atomic<std::array<QString, chunkSize>*>, chunkCount> m_chunks{};
};

// Refuses the zero byte along with space and control characters, so a stored code never starts
// with zero, the mark of an absent one.
bool isCodeCharacter(char16_t c)
{
    return c > 0x20 && c < 0x7F;
}

// An empty code leaves the target untouched, so the caller must have zeroed it.
void copyCode(QLatin1StringView code, char (&into)[2], const char* what)
{
    if (code.isEmpty()) return;
    if (code.size() != 2 || !isCodeCharacter(code[0].unicode()) || !isCodeCharacter(code[1].unicode()))
        throw ChannelProfileError(std::string("Not a two-letter ") + what + " code");
    into[0] = code[0].toLatin1();
    into[1] = code[1].toLatin1();
}

// A code read back: two printable ASCII characters (the classifier makes no other).
QByteArray codeLatin1(const std::optional<QString>& code, const char* what)
{
    if (!code) return {};
    // Checked before the conversion, because toLatin1 may turn a character it cannot hold into
    // '?', which would then pass as printable.
    if (code->size() != 2 || !isCodeCharacter(code->at(0).unicode()) ||
        !isCodeCharacter(code->at(1).unicode()))
        throw ChannelProfileError(std::string("A channel profile list holds a ") + what +
                                  " that is not a two-letter code");
    return code->toLatin1();
}

std::optional<QString> codeText(QLatin1StringView code)
{
    if (code.isEmpty()) return std::nullopt;
    return QString(code);
}

QJsonValue optionalJson(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Reading the list form: every failure names the item.
class ProfileListReader {
public:
    // Keeps a reference, so the list must outlive the reader. The length check covers items 0 to
    // 8, the ones fromJson reads.
    explicit ProfileListReader(const QJsonArray& list) : m_list(list)
    {
        if (list.size() < 9)
            throw ChannelProfileError("A channel profile list has " + std::to_string(list.size()) +
                                      " items instead of 9");
    }

    qint64 integer(int item) const
    {
        const QJsonValue value = m_list.at(item);
        // Integers are whole numbers within the range a double holds exactly.
        if (!value.isDouble()) fail(item, "is not a number");
        const double number = value.toDouble();
        // 2.5 truncates to 2 and fails the first test. The bound is 2^53, which also keeps the
        // cast to qint64 in range.
        if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
            fail(item, "is not an integer");
        return qint64(number);
    }

    template <class E> E enumeration(int item) const
    {
        const std::optional<E> value = channelEnumAt<E>(integer(item));
        if (!value) fail(item, "is outside its enumeration");
        return *value;
    }

    QString text(int item) const
    {
        const QJsonValue value = m_list.at(item);
        if (!value.isString()) fail(item, "is not a text");
        return value.toString();
    }

    std::optional<QString> optionalText(int item) const
    {
        if (m_list.at(item).isNull()) return std::nullopt;
        return text(item);
    }

private:
    [[noreturn]] static void fail(int item, const char* problem)
    {
        throw ChannelProfileError("Item " + std::to_string(item) + " of a channel profile list " + problem);
    }

    const QJsonArray& m_list;
};

} // namespace

// The codes are checked before the region is interned, so a refused code adds nothing to the
// table. The views in the fields need to last only for this call.
ChannelProfile::ChannelProfile(const Fields& fields)
    : m_cleanName(fields.cleanName), m_groupKey(fields.groupKey), m_genre(quint8(fields.genre)),
      m_quality(quint8(fields.quality)), m_type(quint8(fields.type)),
      m_flags(quint8((fields.adult ? adultFlag : 0) | (fields.backup ? backupFlag : 0)))
{
    copyCode(fields.language, m_language, "language");
    copyCode(fields.country, m_country, "country");
    if (fields.region) m_region = RegionTable::shared().intern(*fields.region);
}

quint16 ChannelProfile::regionIndex(QStringView region)
{
    return RegionTable::shared().intern(region);
}

std::optional<QString> ChannelProfile::language() const
{
    return codeText(languageCode());
}

std::optional<QString> ChannelProfile::country() const
{
    return codeText(countryCode());
}

std::optional<QStringView> ChannelProfile::regionView() const
{
    if (!m_region) return std::nullopt;
    return QStringView(RegionTable::shared().at(m_region));
}

std::optional<QString> ChannelProfile::region() const
{
    if (!m_region) return std::nullopt;
    return RegionTable::shared().at(m_region);
}

std::optional<QString> ChannelProfile::categoryKey(ChannelDimension dimension) const
{
    if (adult()) return QStringLiteral("genre:adult");
    switch (dimension) {
    case ChannelDimension::genre:
        return QStringLiteral("genre:") + nameOf(genre());
    case ChannelDimension::language:
        if (languageCode().isEmpty()) return std::nullopt;
        return QStringLiteral("language:") + languageCode();
    case ChannelDimension::country:
        if (countryCode().isEmpty()) return std::nullopt;
        return QStringLiteral("country:") + countryCode();
    case ChannelDimension::quality:
        return QStringLiteral("quality:") + nameOf(quality());
    case ChannelDimension::type:
        return QStringLiteral("type:") + nameOf(type());
    case ChannelDimension::region:
        if (!m_region) return std::nullopt;
        return QStringLiteral("region:") + RegionTable::shared().at(m_region);
    }
    return std::nullopt;
}

ChannelProfile ChannelProfile::withGenre(ChannelGenre genre) const
{
    ChannelProfile copy = *this;
    copy.m_genre = quint8(genre);
    // The flag is only added here: going from adult to sports changes the genre, but categoryKey
    // still answers "genre:adult".
    if (genre == ChannelGenre::adult) copy.m_flags |= adultFlag;
    return copy;
}

ChannelProfile ChannelProfile::withPlace(QLatin1StringView country, QLatin1StringView language) const
{
    ChannelProfile copy = *this;
    // Cleared first because copyCode writes nothing for an empty code; otherwise asking for no
    // country would keep the old one.
    copy.m_country[0] = copy.m_country[1] = 0;
    copy.m_language[0] = copy.m_language[1] = 0;
    copyCode(country, copy.m_country, "country");
    copyCode(language, copy.m_language, "language");
    return copy;
}

QJsonArray ChannelProfile::toJson() const
{
    // The positions must match the indices fromJson reads. The region goes out as text because its
    // id depends on the order in which this process met the texts.
    return QJsonArray{
        indexOf(genre()),         indexOf(quality()),      indexOf(type()),        m_cleanName, m_groupKey,
        optionalJson(language()), optionalJson(country()), optionalJson(region()), int(m_flags)};
}

ChannelProfile ChannelProfile::fromJson(const QJsonArray& list)
{
    const ProfileListReader read(list);
    const qint64 flags = read.integer(8);
    Fields fields;
    fields.genre = read.enumeration<ChannelGenre>(0);
    fields.quality = read.enumeration<ChannelQuality>(1);
    fields.type = read.enumeration<ChannelType>(2);
    fields.cleanName = read.text(3);
    fields.groupKey = read.text(4);
    const std::optional<QString> language = read.optionalText(5);
    const std::optional<QString> country = read.optionalText(6);
    const std::optional<QString> region = read.optionalText(7);
    // These bytes and the region text must live until the constructor has run, since Fields holds
    // only views of them.
    const QByteArray languageCode = codeLatin1(language, "language");
    const QByteArray countryCode = codeLatin1(country, "country");
    fields.language = QLatin1StringView(languageCode);
    fields.country = QLatin1StringView(countryCode);
    if (region) fields.region = QStringView(*region);
    // Other bits are dropped: flags 3 gives adult and backup, flags 4 gives neither.
    fields.adult = flags & adultFlag;
    fields.backup = flags & backupFlag;
    return ChannelProfile(fields);
}

QString ChannelProfile::diagnosticText() const
{
    const auto orNull = [](const std::optional<QString>& text) {
        return text ? *text : QStringLiteral("null");
    };
    QString text = QStringLiteral("ChannelProfile(") + m_cleanName + QStringLiteral(", ") + nameOf(genre()) +
                   QStringLiteral(", lang=") + orNull(language()) + QStringLiteral(", country=") +
                   orNull(country()) + QStringLiteral(", ") + nameOf(quality()) + QStringLiteral(", ") +
                   nameOf(type()) + QStringLiteral(", region=") + orNull(region());
    if (adult()) text += QStringLiteral(", adult");
    if (backup()) text += QStringLiteral(", backup");
    return text + u')';
}

ChannelProfile::Fields ChannelProfile::fields() const
{
    // The code views point into this profile, so the result must not be used after it is gone.
    Fields fields;
    fields.genre = genre();
    fields.quality = quality();
    fields.type = type();
    fields.language = languageCode();
    fields.country = countryCode();
    fields.region = regionView();
    fields.adult = adult();
    fields.backup = backup();
    fields.cleanName = m_cleanName;
    fields.groupKey = m_groupKey;
    return fields;
}

bool operator==(const ChannelProfile& a, const ChannelProfile& b)
{
    // Comparing region ids is enough, since equal texts share one id. The texts come last, so a
    // difference in the small fields settles the answer without reading them.
    return a.m_genre == b.m_genre && a.m_quality == b.m_quality && a.m_type == b.m_type &&
           a.m_flags == b.m_flags && a.m_region == b.m_region && a.m_language[0] == b.m_language[0] &&
           a.m_language[1] == b.m_language[1] && a.m_country[0] == b.m_country[0] &&
           a.m_country[1] == b.m_country[1] && a.m_cleanName == b.m_cleanName && a.m_groupKey == b.m_groupKey;
}
