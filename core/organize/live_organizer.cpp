#include "core/organize/live_organizer.h"

#include "core/models/library_keys.h"
#include "core/models/text_rules.h"
#include "core/organize/channel_vocabulary.h"
#include "core/organize/genre_lexicon.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Groups of indices; each group's root is its smallest index.
class OrganizerUnionFind {
public:
    explicit OrganizerUnionFind(qsizetype size) : m_parent(size_t(size))
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }

    int find(int i)
    {
        while (m_parent[size_t(i)] != i) {
            const int grandparent = m_parent[size_t(m_parent[size_t(i)])];
            m_parent[size_t(i)] = grandparent;
            i = grandparent;
        }
        return i;
    }
    void unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a < b)
            m_parent[size_t(b)] = a;
        else if (b < a)
            m_parent[size_t(a)] = b;
    }

private:
    std::vector<int> m_parent;
};

// Indices sorted into numbered groups, each group's members in ascending index: counted first,
// then laid out in one array.
class OrganizerBuckets {
public:
    explicit OrganizerBuckets(qsizetype indices) : m_groupOf(size_t(indices), -1) {}

    void put(int index, int group)
    {
        m_groupOf[size_t(index)] = group;
        if (size_t(group) >= m_sizes.size()) m_sizes.resize(size_t(group) + 1, 0);
        ++m_sizes[size_t(group)];
    }
    void lay()
    {
        m_starts.assign(m_sizes.size() + 1, 0);
        for (size_t g = 0; g < m_sizes.size(); ++g)
            m_starts[g + 1] = m_starts[g] + m_sizes[g];
        m_members.assign(size_t(m_starts.back()), 0);
        std::vector<int> next(m_starts.begin(), m_starts.end() - 1);
        for (size_t i = 0; i < m_groupOf.size(); ++i)
            if (m_groupOf[i] >= 0) m_members[size_t(next[size_t(m_groupOf[i])]++)] = int(i);
    }
    int groupCount() const { return int(m_sizes.size()); }
    int sizeOf(int group) const { return m_sizes[size_t(group)]; }
    const int* membersOf(int group) const { return m_members.data() + m_starts[size_t(group)]; }

private:
    std::vector<int> m_groupOf;
    std::vector<int> m_sizes;
    std::vector<int> m_starts;
    std::vector<int> m_members;
};

// Into `id`: the tvg-id trimmed and lower-cased, as UTF-8; false when it cannot join copies (absent,
// a placeholder, shorter than two characters). Guide ids are nearly always short ASCII, kept
// without a heap text.
bool organizerReliableTvgId(const Channel& channel, std::string& id)
{
    const std::optional<Channel::Utf8> raw = channel.tvgIdUtf8();
    if (!raw) return false;
    id.assign(raw->head.data(), size_t(raw->head.size()));
    id.append(raw->rest.data(), size_t(raw->rest.size()));
    qsizetype units = 0;
    if (std::all_of(id.begin(), id.end(), [](char c) { return quint8(c) < 0x80; })) {
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        const auto first = std::find_if_not(id.begin(), id.end(), blank);
        const auto last = std::find_if_not(id.rbegin(), std::make_reverse_iterator(first), blank).base();
        id = std::string(first, last);
        for (char& c : id)
            if (c >= 'A' && c <= 'Z') c = char(c + 0x20);
        units = qsizetype(id.size());
    } else {
        const QString text = QString::fromUtf8(id.data(), qsizetype(id.size()));
        const QString lowered = lowerCased(QStringView(text).trimmed());
        units = lowered.size();
        id = lowered.toStdString();
    }
    if (units < 2) return false;
    static constexpr std::array<std::string_view, 6> placeholders = {"none", "null",    "n/a",
                                                                     "na",   "unknown", "nil"};
    return std::find(placeholders.begin(), placeholders.end(), std::string_view(id)) == placeholders.end();
}

// Distinct guide ids numbered in order of first appearance, their texts in one arena: a list
// has a hundred thousand ids, too many for a heap text each.
class OrganizerIdTable {
public:
    // Room for about `expected` ids before the table grows.
    explicit OrganizerIdTable(qsizetype expected)
        : m_slots(std::bit_ceil(size_t(std::max<qsizetype>(expected, 512)) * 2))
    {
        m_ids.reserve(size_t(expected));
    }

    // The id's number, and whether it was new.
    std::pair<int, bool> intern(std::string_view id)
    {
        if ((m_ids.size() + 1) * 2 > m_slots.size()) grow();
        const size_t hash = qHash(QByteArrayView(id.data(), qsizetype(id.size())), m_seed);
        const quint32 tag = quint32(hash >> 32) | 1u;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.tag == 0) {
                slot = Slot{tag, int(m_ids.size())};
                m_ids.push_back(Id{hash, quint32(m_texts.size()), quint32(id.size())});
                m_texts.append(id);
                return {slot.number, true};
            }
            if (slot.tag == tag) {
                const Id& known = m_ids[size_t(slot.number)];
                if (std::string_view(m_texts).substr(known.offset, known.length) == id)
                    return {slot.number, false};
            }
        }
    }

private:
    struct Slot {
        quint32 tag = 0; // 0: empty
        int number = 0;
    };
    struct Id {
        size_t hash;
        quint32 offset;
        quint32 length;
    };

    void grow()
    {
        m_slots.assign(m_slots.size() * 2, Slot{});
        const size_t mask = m_slots.size() - 1;
        for (size_t number = 0; number < m_ids.size(); ++number) {
            const size_t hash = m_ids[number].hash;
            size_t at = hash & mask;
            while (m_slots[at].tag != 0)
                at = (at + 1) & mask;
            m_slots[at] = Slot{quint32(hash >> 32) | 1u, int(number)};
        }
    }

    size_t m_seed = QHashSeed::globalSeed();
    std::vector<Slot> m_slots;
    std::vector<Id> m_ids;
    std::string m_texts;
};

// What copies of one channel share by name: grouping key, type and region.
struct OrganizerNameKey {
    QStringView groupKey;
    ChannelType type;
    quint16 region;

    friend bool operator==(const OrganizerNameKey& a, const OrganizerNameKey& b)
    {
        return a.type == b.type && a.region == b.region && a.groupKey == b.groupKey;
    }
    // A hidden friend: found for this type only, it hides no other qHash.
    friend size_t qHash(const OrganizerNameKey& key, size_t seed)
    {
        return qHashMulti(seed, key.groupKey, quint8(key.type), key.region);
    }
};

quint16 organizerCodeBits(QLatin1StringView code)
{
    return quint16((quint8(code[0].toLatin1()) << 8) | quint8(code[1].toLatin1()));
}

int organizerCountryRank(QLatin1StringView country, QStringView deviceCountry)
{
    if (country.isEmpty()) return countryRank(std::nullopt, deviceCountry);
    const char16_t text[2] = {char16_t(country[0].unicode()), char16_t(country[1].unicode())};
    return countryRank(QStringView(text, 2), deviceCountry);
}

class LiveOrganizer {
public:
    LiveOrganizer(const QList<ChannelPtr>& channels, const ChannelEdits& edits,
                  const QHash<QString, QString>& guideGenres, const ChannelProfileList& profiles)
        : m_channels(channels), m_edits(edits), m_guideGenres(guideGenres), m_profiles(profiles),
          m_groups(channels.size())
    {
    }

    LiveOrganizationPtr run(const QString& deviceCountry)
    {
        const qsizetype n = m_channels.size();
        m_keys.reserve(n);
        for (const ChannelPtr& channel : m_channels)
            m_keys.append(contentKey(*channel));

        markEditedChannels();

        joinByGuideId();
        joinByName();
        joinUserMerges();
        return build(deviceCountry);
    }

private:
    enum EditFlag : quint8 { splitFlag = 1, renameFlag = 2, hideFlag = 4, moveFlag = 8 };

    // Which channels the edits name, found with one lookup per channel.
    void markEditedChannels()
    {
        m_split.assign(size_t(m_keys.size()), false);
        m_edited.assign(size_t(m_keys.size()), 0);
        if (m_edits.isEmpty()) return;
        QHash<QString, quint8> flags;
        for (const QString& key : m_edits.split().values())
            flags[key] |= splitFlag;
        for (const auto& item : m_edits.rename())
            flags[item.first] |= renameFlag;
        for (const QString& key : m_edits.hide().values())
            flags[key] |= hideFlag;
        for (const auto& item : m_edits.move())
            flags[item.first] |= moveFlag;
        if (flags.isEmpty()) return;
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            const quint8 edited = flags.value(m_keys[i]);
            m_edited[size_t(i)] = edited;
            m_split[size_t(i)] = edited & splitFlag;
        }
    }

    void joinByGuideId()
    {
        constexpr int maxCopiesById = 12;
        // Copies share ids: about one distinct id for every two channels.
        OrganizerIdTable ids(m_channels.size() / 2);
        std::vector<int> firsts;
        std::vector<int> sizes;
        std::vector<int> slotOf(size_t(m_channels.size()), -1);
        std::string id;
        for (qsizetype i = 0; i < m_channels.size(); ++i) {
            if (m_split[size_t(i)] || !organizerReliableTvgId(*m_channels[i], id)) continue;
            const auto [slot, added] = ids.intern(id);
            if (added) {
                firsts.push_back(int(i));
                sizes.push_back(0);
            }
            slotOf[size_t(i)] = slot;
            ++sizes[size_t(slot)];
        }
        // An id that a dozen channels or more carry names a package, not a channel.
        for (size_t i = 0; i < slotOf.size(); ++i) {
            const int slot = slotOf[i];
            if (slot >= 0 && sizes[size_t(slot)] <= maxCopiesById)
                m_groups.unite(int(i), firsts[size_t(slot)]);
        }
    }

    void joinByName()
    {
        QHash<OrganizerNameKey, int> slotOfKey;
        slotOfKey.reserve(m_channels.size() / 2);
        OrganizerBuckets buckets(m_channels.size());
        for (qsizetype i = 0; i < m_channels.size(); ++i) {
            if (m_split[size_t(i)]) continue;
            const QStringView groupKey = m_profiles.groupKey(i);
            if (groupKey.isEmpty()) continue;
            const ChannelProfileList::Facts facts = m_profiles.facts(i);
            const OrganizerNameKey key{groupKey, facts.type, facts.region};
            auto found = slotOfKey.constFind(key);
            if (found == slotOfKey.cend()) found = slotOfKey.insert(key, int(slotOfKey.size()));
            buckets.put(int(i), found.value());
        }
        buckets.lay();

        for (int group = 0; group < buckets.groupCount(); ++group) {
            const int size = buckets.sizeOf(group);
            if (size < 2) continue;
            const int* members = buckets.membersOf(group);
            if (countriesDiffer(members, size)) {
                joinEachCountry(members, size);
            } else {
                for (int k = 1; k < size; ++k)
                    m_groups.unite(members[k], members[0]);
            }
        }
    }

    bool countriesDiffer(const int* members, int size) const
    {
        QLatin1StringView first;
        for (int k = 0; k < size; ++k) {
            const QLatin1StringView country = m_profiles.facts(members[k]).country;
            if (country.isEmpty()) continue;
            if (first.isEmpty())
                first = country;
            else if (country != first)
                return true;
        }
        return false;
    }

    // Copies from different countries are different channels: each country's copies join their
    // first; copies without a country join nothing here.
    void joinEachCountry(const int* members, int size)
    {
        std::vector<std::pair<quint16, int>> firstByCountry;
        for (int k = 0; k < size; ++k) {
            const QLatin1StringView country = m_profiles.facts(members[k]).country;
            if (country.isEmpty()) continue;
            const quint16 code = organizerCodeBits(country);
            const auto known = std::find_if(firstByCountry.begin(), firstByCountry.end(),
                                            [code](const auto& seen) { return seen.first == code; });
            if (known == firstByCountry.end())
                firstByCountry.emplace_back(code, members[k]);
            else
                m_groups.unite(members[k], known->second);
        }
    }

    void joinUserMerges()
    {
        if (m_edits.merge().isEmpty()) return;
        QHash<QString, int> firstIndex;
        for (const auto& [key, target] : m_edits.merge()) {
            firstIndex.insert(key, -1);
            firstIndex.insert(target, -1);
        }
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            const auto found = firstIndex.find(m_keys[i]);
            if (found != firstIndex.end() && found.value() < 0) found.value() = int(i);
        }
        for (const auto& [key, target] : m_edits.merge()) {
            const int from = firstIndex.value(key);
            const int into = firstIndex.value(target);
            if (from >= 0 && into >= 0) m_groups.unite(into, from);
        }
    }

    LiveOrganizationPtr build(const QString& deviceCountry)
    {
        const qsizetype n = m_channels.size();
        OrganizerBuckets byRoot(n);
        for (qsizetype i = 0; i < n; ++i)
            byRoot.put(int(i), m_groups.find(int(i)));
        byRoot.lay();

        // Entries live in one block that every pointer to them shares: one allocation, not one
        // per entry.
        qsizetype groups = 0;
        for (int root = 0; root < byRoot.groupCount(); ++root)
            groups += byRoot.sizeOf(root) > 0;
        auto block = std::make_shared<std::vector<LiveEntry>>();
        block->reserve(size_t(groups));
        // The copies of entries with more than one, in one block they share. Sized first: the
        // entries point into it.
        qsizetype sharedCopies = 0;
        for (int root = 0; root < byRoot.groupCount(); ++root)
            if (byRoot.sizeOf(root) > 1) sharedCopies += byRoot.sizeOf(root);
        auto copyBlock = std::make_shared<std::vector<ChannelPtr>>();
        copyBlock->reserve(size_t(sharedCopies));
        constexpr int hiddenTier = 3; // after the three country ranks of visible entries
        std::vector<quint8> tierOf;
        tierOf.reserve(size_t(groups));
        std::array<qsizetype, 4> tierSizes{};
        QList<QString> keys;
        keys.reserve(n);
        std::vector<LiveKeyIndex::Copy> copies;
        copies.reserve(size_t(n));
        std::vector<int> members;
        for (int root = 0; root < byRoot.groupCount(); ++root) {
            const int size = byRoot.sizeOf(root);
            if (size == 0) continue;
            members.assign(byRoot.membersOf(root), byRoot.membersOf(root) + size);
            block->push_back(entryOf(members, copyBlock));
            const LiveEntry& entry = block->back();
            const int tier =
                entry.hidden ? hiddenTier : organizerCountryRank(entry.profile.countryCode(), deviceCountry);
            tierOf.push_back(quint8(tier));
            ++tierSizes[size_t(tier)];
            // Keys go in by position, so a key shared by two entries stays with the later one.
            for (size_t copy = 0; copy < members.size(); ++copy) {
                keys.append(m_keys[members[copy]]);
                copies.push_back({quint32(block->size() - 1), quint32(copy)});
            }
        }

        // Places in the one list of visible entries (by rank, then position) and hidden ones.
        const qsizetype visibleCount = tierSizes[0] + tierSizes[1] + tierSizes[2];
        std::array<qsizetype, 4> next = {0, tierSizes[0], tierSizes[0] + tierSizes[1], visibleCount};
        std::vector<quint32> placeOf(block->size());
        QList<LiveEntryPtr> visible(visibleCount);
        QList<LiveEntryPtr> hidden(tierSizes[hiddenTier]);
        for (size_t e = 0; e < block->size(); ++e) {
            const qsizetype place = next[tierOf[e]]++;
            placeOf[e] = quint32(place);
            LiveEntryPtr pointer(block, &(*block)[e]);
            if (place < visibleCount)
                visible[place] = std::move(pointer);
            else
                hidden[place - visibleCount] = std::move(pointer);
        }
        for (LiveKeyIndex::Copy& copy : copies)
            copy.entry = placeOf[copy.entry];
        LiveKeyIndex index(keys, copies);
        return std::make_shared<const LiveOrganization>(std::move(visible), std::move(hidden),
                                                        std::move(index), deviceCountry);
    }

    // One entry of the members (in ascending index), which it sorts best first.
    // Copies of an entry with more than one go at the end of `copyBlock`, which has room for them.
    LiveEntry entryOf(std::vector<int>& members, const std::shared_ptr<std::vector<ChannelPtr>>& copyBlock) const
    {
        if (members.size() > 1)
            std::sort(members.begin(), members.end(), [this](int a, int b) {
                const ChannelProfileList::Facts fa = m_profiles.facts(a);
                const ChannelProfileList::Facts fb = m_profiles.facts(b);
                if (fa.backup != fb.backup) return fb.backup;
                if (rank(fa.quality) != rank(fb.quality)) return rank(fa.quality) > rank(fb.quality);
                return a < b;
            });
        const int best = members.front();
        const ChannelProfileList::Facts own = m_profiles.facts(best);

        // The merged profile: the best copy's, completed from the others.
        QLatin1StringView country = own.country;
        QLatin1StringView language = own.language;
        ChannelGenre genre = own.genre;
        bool adult = false;
        for (const int member : members) {
            const ChannelProfileList::Facts facts = m_profiles.facts(member);
            adult = adult || facts.adult;
            if (!facts.country.isEmpty() && country.isEmpty()) {
                country = facts.country;
                if (language.isEmpty())
                    language =
                        ChannelVocabulary::shared().languageOfCountry(country).value_or(QLatin1StringView());
            }
            if (!facts.language.isEmpty() && language.isEmpty()) language = facts.language;
            if (genre == ChannelGenre::other && facts.genre != ChannelGenre::other) genre = facts.genre;
        }
        if (genre == ChannelGenre::other && !adult && !m_guideGenres.isEmpty()) {
            for (const int member : members) {
                const std::optional<QString> tvgId = m_channels[member]->tvgId();
                if (!tvgId) continue;
                const auto category = m_guideGenres.constFind(*tvgId);
                if (category == m_guideGenres.cend()) continue;
                if (const std::optional<ChannelGenre> guideGenre = genreOfText(category.value())) {
                    genre = *guideGenre;
                    break;
                }
            }
        }
        ChannelProfile profile = m_profiles.at(best);
        if (country != own.country || language != own.language)
            profile = profile.withPlace(country, language);
        if (genre != own.genre) profile = profile.withGenre(genre);

        // The user's edits, read under every copy's key, the best-ranked copy first.
        QList<std::pair<QString, QString>> moves;
        const QString* rename = nullptr;
        bool hidden = false;
        const size_t firstCopy = copyBlock->size();
        for (const int member : members) {
            if (members.size() > 1) copyBlock->push_back(m_channels[member]);
            const quint8 edited = m_edited[size_t(member)];
            if (!edited) continue;
            const QString& key = m_keys[member];
            if (edited & moveFlag)
                if (const ChannelEdits::TextMap* moved = m_edits.move().find(key))
                    for (const auto& [dimension, category] : *moved)
                        if (std::none_of(moves.begin(), moves.end(),
                                         [&wanted = dimension](const auto& kept) { return kept.first == wanted; }))
                            moves.append({dimension, category});
            if (!rename && (edited & renameFlag)) rename = m_edits.rename().find(key);
            hidden = hidden || (edited & hideFlag);
        }
        const int position = *std::min_element(members.begin(), members.end());
        QString name = rename ? *rename : profile.cleanName();
        LiveCopies copies = members.size() > 1
                                ? LiveCopies(copyBlock, copyBlock->data() + firstCopy, qsizetype(members.size()))
                                : LiveCopies(m_channels[members.front()]);
        return LiveEntry{.channels = std::move(copies),
                         .profile = std::move(profile),
                         .name = std::move(name),
                         .moves = std::move(moves),
                         .position = position,
                         .hidden = hidden,
                         .adult = adult};
    }

    const QList<ChannelPtr>& m_channels;
    const ChannelEdits& m_edits;
    const QHash<QString, QString>& m_guideGenres;
    const ChannelProfileList& m_profiles;
    OrganizerUnionFind m_groups;
    QList<QString> m_keys;
    std::vector<bool> m_split;
    std::vector<quint8> m_edited; // EditFlag bits per channel
};

} // namespace

LiveOrganizationPtr organizeLive(const QList<ChannelPtr>& channels, const ChannelEdits& edits,
                                 const QHash<QString, QString>& guideGenres, const QString& deviceCountry,
                                 const ChannelProfileList& profiles)
{
    if (profiles.size() != channels.size())
        throw std::invalid_argument("organizeLive: one profile per channel expected");
    return LiveOrganizer(channels, edits, guideGenres, profiles).run(deviceCountry);
}
