/*
 * Turns entries made elsewhere into a list that can be asked which entry holds a channel and how
 * the visible entries fall into categories. Assembly numbers visible and hidden entries as one
 * sequence and builds the key index over their copies; lookups use that numbering to get from a
 * content key back to an entry. Grouping asks each visible entry for its category key, then orders
 * the categories by a tier, a rank that depends on the dimension, and the key's text. Nothing here
 * changes an entry or the list once built.
 */
#include "core/organize/live_organization.h"

#include "core/models/library_keys.h"
#include "core/organize/genre_lexicon.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace {

bool liveCodeUnitsLess(const QString& a, const QString& b)
{
    // Compares raw UTF-16 units, so the result does not depend on the locale.
    return std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), size_t(a.size())) <
           std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), size_t(b.size()));
}

// Lower first: the dimension's own categories, the user's, adult, other, none.
int liveCategoryTier(const QString& key)
{
    // An adult entry has the key "genre:adult" in every dimension, so this tier applies outside
    // genre too.
    if (key.startsWith(QLatin1StringView("none:"))) return 4;
    if (key == QLatin1StringView("genre:other")) return 3;
    if (key == QLatin1StringView("genre:adult")) return 2;
    if (key.startsWith(QLatin1StringView("text:"))) return 1;
    return 0;
}

// Country codes compared in upper case (codes are ASCII: nothing else is folded).
bool liveSameCountry(QStringView a, QStringView b)
{
    const auto upper = [](char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 0x20) : c; };
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(a[i].unicode()) != upper(b[i].unicode())) return false;
    return true;
}

template <class E> int livePositionIn(QStringView value)
{
    // A value that names no enumerator gives -1 instead of failing.
    const std::optional<E> named = channelEnumNamed<E>(value);
    return named ? indexOf(*named) : -1;
}

} // namespace

QString LiveEntry::key() const
{
    return contentKey(*primary());
}

QString LiveEntry::categoryKey(ChannelDimension dimension) const
{
    if (adult) return QStringLiteral("genre:adult");
    const QLatin1StringView dimensionName = nameOf(dimension);
    for (const auto& [movedIn, key] : moves)
        if (movedIn == dimensionName) return key;
    if (std::optional<QString> own = profile.categoryKey(dimension)) return *std::move(own);
    return QLatin1StringView("none:") + dimensionName;
}

int countryRank(std::optional<QStringView> country, QStringView deviceCountry)
{
    // With no device country every country ties at 0, and the categories then fall back to
    // fullness.
    if (deviceCountry.isEmpty()) return 0;
    if (!country) return 2;
    // Tested before "US": on a US device, US gets 0 and rank 1 goes unused.
    if (liveSameCountry(*country, deviceCountry)) return 0;
    if (liveSameCountry(*country, u"US")) return 1;
    return 2;
}

LiveOrganization::LiveOrganization(QList<LiveEntryPtr> entries, QList<LiveEntryPtr> hiddenEntries,
                                   LiveKeyIndex keys, QString deviceCountry)
    : entries_(std::move(entries)), hiddenEntries_(std::move(hiddenEntries)), keys_(std::move(keys)),
      deviceCountry_(std::move(deviceCountry))
{
}

LiveOrganizationPtr LiveOrganization::assemble(QList<LiveEntryPtr> entries, QList<LiveEntryPtr> hiddenEntries,
                                               QString deviceCountry)
{
    // Keys go in by ascending position, so the later entry keeps a shared key.
    std::vector<std::pair<int, quint32>> byPosition;
    byPosition.reserve(size_t(entries.size() + hiddenEntries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        byPosition.emplace_back(entries[i]->position, quint32(i));
    // Hidden entries are numbered on from the visible ones, as entryAt expects: with 3 visible
    // entries, the first hidden one is 3.
    for (qsizetype i = 0; i < hiddenEntries.size(); ++i)
        byPosition.emplace_back(hiddenEntries[i]->position, quint32(entries.size() + i));
    // Pairs compare by position, then by index, so two entries at the same position still go in a
    // fixed order.
    std::sort(byPosition.begin(), byPosition.end());
    QList<QString> keys;
    std::vector<LiveKeyIndex::Copy> copies;
    for (const auto& [position, index] : byPosition) {
        const LiveEntry& entry =
            index < quint32(entries.size()) ? *entries[index] : *hiddenEntries[index - entries.size()];
        for (qsizetype copy = 0; copy < entry.channels.size(); ++copy) {
            keys.append(contentKey(*entry.channels[copy]));
            copies.push_back({index, quint32(copy)});
        }
    }
    return std::make_shared<const LiveOrganization>(std::move(entries), std::move(hiddenEntries),
                                                    LiveKeyIndex(keys, copies), std::move(deviceCountry));
}

LiveEntryPtr LiveOrganization::entryOf(const Channel& channel) const
{
    return entryForKey(contentKey(channel));
}

LiveEntryPtr LiveOrganization::entryForKey(QStringView key) const
{
    const std::optional<LiveKeyIndex::Copy> found =
        keys_.find(key, [this](LiveKeyIndex::Copy copy) -> std::optional<QString> {
            const LiveEntry& entry = *entryAt(copy.entry);
            // The index tries positions from 0xFFFF on one by one, so it may ask for a copy past
            // the entry's last.
            if (copy.copy >= quint32(entry.channels.size())) return std::nullopt;
            return contentKey(*entry.channels[copy.copy]);
        });
    return found ? entryAt(found->entry) : nullptr;
}

QList<ChannelPtr> LiveOrganization::alternativesOf(const Channel& channel) const
{
    const LiveEntryPtr entry = entryOf(channel);
    if (!entry) return {};
    const QString key = contentKey(channel);
    QList<ChannelPtr> others;
    // Compared by key, not by pointer: the channel passed in need not be the object the entry
    // holds.
    for (const ChannelPtr& copy : entry->channels)
        if (contentKey(*copy) != key) others.append(copy);
    return others;
}

QList<OrganizedCategory> LiveOrganization::categories(ChannelDimension dimension) const
{
    QList<OrganizedCategory> groups;
    QHash<QString, qsizetype> slotOfKey;
    for (const LiveEntryPtr& entry : entries_) {
        QString key = entry->categoryKey(dimension);
        auto found = slotOfKey.constFind(key);
        if (found == slotOfKey.cend()) {
            // The slot is the index the group is about to get, and the key is copied here before
            // the next line moves it.
            found = slotOfKey.insert(key, groups.size());
            groups.append(OrganizedCategory{std::move(key), {}});
        }
        groups[found.value()].entries.append(entry);
    }

    // (tier, the dimension's order, fullness, text): fullness breaks ties inside the device,
    // "US" and other-country tiers of the country dimension.
    using SortKey = std::tuple<int, qint64, qint64>;
    QList<std::pair<SortKey, qsizetype>> order;
    order.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& key = groups[i].key;
        // Negated so that an ascending sort puts the fullest first: 40 entries give -40, ahead of
        // -12.
        const qint64 fuller = -groups[i].entries.size();
        const int tier = liveCategoryTier(key);
        // Outside tier 0 both numbers stay 0, so the user's own categories are ordered by key text
        // alone.
        qint64 system = 0;
        qint64 size = 0;
        if (tier == 0) {
            // What follows the first colon: "country:US" gives "US". A key without a colon is
            // taken whole, as indexOf returns -1.
            const QStringView value = QStringView(key).sliced(key.indexOf(u':') + 1);
            switch (dimension) {
            case ChannelDimension::genre:
                system = livePositionIn<ChannelGenre>(value);
                break;
            case ChannelDimension::quality:
                // Negated so that the higher quality comes first; an unrecognised name ranks as
                // unknown.
                system = -rank(channelEnumNamed<ChannelQuality>(value).value_or(ChannelQuality::unknown));
                break;
            case ChannelDimension::type:
                system = livePositionIn<ChannelType>(value);
                break;
            case ChannelDimension::country:
                // On a "DE" device, DE gets (0, 0, -n) and US (0, 1, -n); FR with 40 entries, (0,
                // 2, -40), precedes IT with 12, (0, 2, -12).
                system = countryRank(value, deviceCountry_);
                size = fuller;
                break;
            case ChannelDimension::language:
            case ChannelDimension::region:
                system = fuller;
                break;
            }
        }
        order.append({SortKey(tier, system, size), i});
    }
    // Sorts indices, not groups. Keys are distinct, so the text comparison settles every tie and
    // the result is the same each time. The comparator reads the groups' keys, so the groups may
    // be moved out only after the sort.
    std::sort(order.begin(), order.end(), [&groups](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return liveCodeUnitsLess(groups[a.second].key, groups[b.second].key);
    });

    QList<OrganizedCategory> sorted;
    sorted.reserve(groups.size());
    for (const auto& [sortKey, index] : order)
        sorted.append(std::move(groups[index]));
    return sorted;
}
