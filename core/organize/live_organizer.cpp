#include "core/organize/live_organizer.h"

#include "core/models/library_keys.h"
#include "core/models/text_rules.h"
#include "core/organize/channel_vocabulary.h"
#include "core/organize/genre_lexicon.h"

#include <QHashFunctions>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Below this many channels a share of per-channel work is not worth a thread.
constexpr qsizetype kOrganizerChannelsPerThread = 8192;

qsizetype organizerRunCount(qsizetype count, int threads)
{
    if (threads <= 0) threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    return std::clamp<qsizetype>(count / kOrganizerChannelsPerThread, 1, threads);
}

// work(run, from, to) over [0, count) in `runs` runs on threads of their own, the calling thread
// taking the first; a failure of any run is thrown here once all have ended.
template <class Work> void organizerInRuns(qsizetype count, qsizetype runs, const Work& work)
{
    if (runs == 1) {
        work(qsizetype(0), qsizetype(0), count);
        return;
    }
    const auto boundary = [&](qsizetype run) { return count * run / runs; };
    std::vector<std::exception_ptr> failures(static_cast<size_t>(runs));
    const auto runOne = [&](qsizetype run) {
        try {
            work(run, boundary(run), boundary(run + 1));
        } catch (...) {
            failures[size_t(run)] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(size_t(runs - 1));
        for (qsizetype run = 1; run < runs; ++run)
            helpers.emplace_back(runOne, run);
        runOne(0);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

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

// Into `id`: the tvg-id trimmed and lower-cased, as UTF-8; false when it cannot join copies (absent,
// a placeholder, shorter than two characters). Guide ids are nearly always short ASCII: read in
// place, or joined and lower-cased into the two buffers, without a heap text each. `id` is valid
// until the next call.
bool organizerReliableTvgId(const Channel& channel, std::string& joined, std::string& lowered, std::string_view& id)
{
    const std::optional<Channel::Utf8> raw = channel.tvgIdUtf8();
    if (!raw) return false;
    if (raw->rest.isEmpty()) {
        id = std::string_view(raw->head.data(), size_t(raw->head.size()));
    } else {
        joined.assign(raw->head.data(), size_t(raw->head.size()));
        joined.append(raw->rest.data(), size_t(raw->rest.size()));
        id = joined;
    }
    qsizetype units = 0;
    if (std::all_of(id.begin(), id.end(), [](char c) { return quint8(c) < 0x80; })) {
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!id.empty() && blank(id.front()))
            id.remove_prefix(1);
        while (!id.empty() && blank(id.back()))
            id.remove_suffix(1);
        if (std::any_of(id.begin(), id.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            lowered.assign(id);
            for (char& c : lowered)
                if (c >= 'A' && c <= 'Z') c = char(c + 0x20);
            id = lowered;
        }
        units = qsizetype(id.size());
    } else {
        const QString text = QString::fromUtf8(id.data(), qsizetype(id.size()));
        const QString lower = lowerCased(QStringView(text).trimmed());
        units = lower.size();
        lowered = lower.toStdString();
        id = lowered;
    }
    if (units < 2) return false;
    if (id.size() > 7) return true; // longer than any placeholder
    static constexpr std::array<std::string_view, 6> placeholders = {"none", "null",    "n/a",
                                                                     "na",   "unknown", "nil"};
    return std::find(placeholders.begin(), placeholders.end(), id) == placeholders.end();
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

    static size_t hashOf(std::string_view id, size_t seed)
    {
        return qHash(QByteArrayView(id.data(), qsizetype(id.size())), seed);
    }

    // The id's number, and whether it was new; `hash` is hashOf(id, the global seed).
    std::pair<int, bool> intern(std::string_view id, size_t hash)
    {
        if ((m_ids.size() + 1) * 2 > m_slots.size()) grow();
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

    std::vector<Slot> m_slots;
    std::vector<Id> m_ids;
    std::string m_texts;
};

// Groups of channels whose copies share a name: grouping key, type and region. A group is
// named by its first channel, whose profile gives the texts to compare, so the table holds none.
class OrganizerNameGroups {
public:
    struct Group {
        size_t hash;
        int first;          // the group's smallest channel index
        quint16 country;    // the first country met, 0 for none yet
        bool mixed = false; // copies of more than one country
    };

    OrganizerNameGroups(const ChannelProfileList& profiles, qsizetype expected)
        : m_profiles(profiles), m_slots(std::bit_ceil(size_t(std::max<qsizetype>(expected, 512)) * 2))
    {
        m_groups.reserve(size_t(expected));
    }

    static size_t hashOf(QStringView groupKey, const ChannelProfileList::Facts& facts, size_t seed)
    {
        return qHashMulti(seed, groupKey, quint8(facts.type), facts.region);
    }

    // The group of the channel, made when it is the first of its name; `hash` is hashOf(its
    // key and facts, the global seed).
    int groupOf(int channel, QStringView groupKey, const ChannelProfileList::Facts& facts, size_t hash)
    {
        if ((m_groups.size() + 1) * 2 > m_slots.size()) grow();
        const quint32 tag = quint32(hash >> 32) | 1u;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.tag == 0) {
                slot = Slot{tag, int(m_groups.size())};
                m_groups.push_back(Group{hash, channel, 0});
                return slot.number;
            }
            if (slot.tag != tag) continue;
            const Group& known = m_groups[size_t(slot.number)];
            if (known.hash != hash) continue;
            const ChannelProfileList::Facts first = m_profiles.facts(known.first);
            if (first.type == facts.type && first.region == facts.region &&
                m_profiles.groupKey(known.first) == groupKey)
                return slot.number;
        }
    }
    Group& operator[](int group) { return m_groups[size_t(group)]; }
    qsizetype size() const { return qsizetype(m_groups.size()); }

private:
    struct Slot {
        quint32 tag = 0; // 0: empty
        int number = 0;
    };

    void grow()
    {
        m_slots.assign(m_slots.size() * 2, Slot{});
        const size_t mask = m_slots.size() - 1;
        for (size_t number = 0; number < m_groups.size(); ++number) {
            const size_t hash = m_groups[number].hash;
            size_t at = hash & mask;
            while (m_slots[at].tag != 0)
                at = (at + 1) & mask;
            m_slots[at] = Slot{quint32(hash >> 32) | 1u, int(number)};
        }
    }

    const ChannelProfileList& m_profiles;
    std::vector<Slot> m_slots;
    std::vector<Group> m_groups;
};

quint16 organizerCodeBits(QLatin1StringView code)
{
    return quint16((quint8(code[0].toLatin1()) << 8) | quint8(code[1].toLatin1()));
}

// A group's countries, told channel by channel in list order: the first one met, and whether
// copies of another one follow.
void organizerNoteCountry(OrganizerNameGroups::Group& group, QLatin1StringView country)
{
    if (country.isEmpty()) return;
    const quint16 code = organizerCodeBits(country);
    if (group.country == 0)
        group.country = code;
    else if (group.country != code)
        group.mixed = true;
}

// Copies of one name join their group's first channel; when the group holds copies of more than
// one country, those are different channels: each country's copies join their first, and copies
// without a country join nothing here. The first of each country of a mixed group is kept by
// group and country, as a group may hold copies of many countries.
class OrganizerNameJoins {
public:
    explicit OrganizerNameJoins(size_t seed) : m_seed(seed), m_slots(1024) {}

    // The channel that `channel` of group `number` joins (-1: none); channels told in list order.
    int joinOf(int channel, int number, const OrganizerNameGroups::Group& group, QLatin1StringView country)
    {
        if (!group.mixed) return group.first != channel ? group.first : -1;
        const int first = countryFirst(channel, number, country);
        return first != channel ? first : -1;
    }

    // The first channel of group `number` with the country (the channel itself when none came
    // before it); -1 without a country. Channels told in list order.
    int countryFirst(int channel, int number, QLatin1StringView country)
    {
        if (country.isEmpty()) return -1;
        if ((m_size + 1) * 2 > m_slots.size()) grow();
        const quint64 key = quint64(quint32(number)) << 16 | organizerCodeBits(country);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = qHash(key, m_seed) & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.first < 0) {
                slot = Slot{key, channel};
                ++m_size;
                return channel;
            }
            if (slot.key == key) return slot.first;
        }
    }

private:
    struct Slot {
        quint64 key = 0; // the group's number, then the country's two letters
        int first = -1;  // -1: empty
    };

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.first < 0) continue;
            size_t at = qHash(slot.key, m_seed) & mask;
            while (m_slots[at].first >= 0)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    size_t m_seed;
    std::vector<Slot> m_slots;
    size_t m_size = 0;
};

int organizerCountryRank(QLatin1StringView country, QStringView deviceCountry)
{
    if (country.isEmpty()) return countryRank(std::nullopt, deviceCountry);
    const char16_t text[2] = {char16_t(country[0].unicode()), char16_t(country[1].unicode())};
    return countryRank(QStringView(text, 2), deviceCountry);
}

class LiveOrganizer {
public:
    // What needs neither profiles nor guide genres is done at once.
    LiveOrganizer(const QList<ChannelPtr>& channels, const ChannelEdits& edits, int threads)
        : m_edits(edits), m_threads(threads), m_count(channels.size()), m_groups(0), m_seed(QHashSeed::globalSeed())
    {
        collectEditedKeys();
        organizerInRuns(m_count, runsFor(m_count), [&](qsizetype, qsizetype from, qsizetype to) {
            readChannels(channels.data() + from, from, to);
        });
        attach(channels);
    }

    // For a list not read yet: each run of channels is worked out by readChannels as it comes,
    // then the list is attached.
    explicit LiveOrganizer(ChannelEdits edits)
        : m_ownEdits(std::move(edits)), m_edits(*m_ownEdits), m_threads(0), m_count(0), m_groups(0),
          m_seed(QHashSeed::globalSeed()), m_inOrder(std::make_unique<InOrder>())
    {
        collectEditedKeys();
    }

private:
    struct ChannelRun;

public:
    // What each of the channels [from, to) needs of itself alone: its content key, the edits
    // naming it, its guide id. `run` points to channel `from`. Disjoint runs may be read on
    // several threads at once; each channel once. What is kept grows with the runs read.
    void readChannels(const ChannelPtr* run, qsizetype from, qsizetype to)
    {
        if (from < 0 || to < from) throw std::out_of_range("organizeLive: channels out of range");
        const bool anyEdited = !m_editedSlots.empty();
        const size_t size = size_t(to - from);
        ChannelRun read;
        read.from = from;
        read.keys.resize(qsizetype(size));
        QString* const keys = read.keys.data();
        read.keyHashes.resize(size);
        read.editedKeyAt.assign(anyEdited ? size : 0, -1);
        read.idOf.resize(size);
        read.text.reserve(size * 12);
        std::string joined;
        std::string lowered;
        std::string_view id;
        for (size_t k = 0; k < size; ++k) {
            const Channel& channel = *run[k];
            QString& key = keys[k];
            key = contentKey(channel);
            read.keyHashes[k] = LiveKeyIndex::hashOf(key);
            quint8 flags = 0;
            if (anyEdited) {
                if (const EditedKey* edited = editedKeyFor(key, qHash(key, m_seed))) {
                    read.editedKeyAt[k] = int(edited - m_editedKeys.data());
                    flags = edited->flags;
                }
            }
            if ((flags & splitFlag) || !organizerReliableTvgId(channel, joined, lowered, id)) continue;
            read.idOf[k] = IdOf{OrganizerIdTable::hashOf(id, m_seed), quint32(read.text.size()), quint32(id.size())};
            read.text.append(id);
        }
        {
            const std::lock_guard lock(m_runsMutex);
            m_runs.push_back(std::move(read));
        }
        if (m_inOrder) takeInOrder();
    }

    // Once every channel is read: the list itself (the very channels read, in order), and the
    // joins that need the whole of it.
    void attach(const QList<ChannelPtr>& channels)
    {
        if (m_channels) throw std::logic_error("organizeLive: a prepared organization is attached once");
        if (m_inOrder) {
            attachInOrder(channels);
            return;
        }
        std::sort(m_runs.begin(), m_runs.end(), [](const ChannelRun& a, const ChannelRun& b) { return a.from < b.from; });
        qsizetype read = 0;
        for (const ChannelRun& run : m_runs) {
            if (run.from != read) break;
            read += run.keys.size();
        }
        if (read != channels.size()) throw std::logic_error("organizeLive: the channels read are not the list's");
        m_channels = &channels;
        m_count = channels.size();
        const size_t n = size_t(m_count);
        m_keys.resize(m_count);
        QString* const keys = m_keys.data();
        m_keyHashes.resize(n);
        m_idOf.resize(n);
        const bool anyEdited = !m_editedSlots.empty();
        m_editedKeyAt.assign(anyEdited ? n : 0, -1);
        m_texts.reserve(m_runs.size());
        for (ChannelRun& run : m_runs) {
            const size_t at = size_t(run.from);
            std::move(run.keys.begin(), run.keys.end(), keys + at);
            std::copy(run.keyHashes.begin(), run.keyHashes.end(), m_keyHashes.begin() + qsizetype(at));
            std::copy(run.idOf.begin(), run.idOf.end(), m_idOf.begin() + qsizetype(at));
            if (anyEdited) std::copy(run.editedKeyAt.begin(), run.editedKeyAt.end(), m_editedKeyAt.begin() + qsizetype(at));
            m_texts.push_back(ChannelTexts{run.from, std::move(run.text)});
        }
        m_runs = {};
        m_groups = OrganizerUnionFind(m_count);
        noteEdits();
        joinByGuideId();
    }

    // For a list read run by run: the profiles the list is likely to have (stored for it). From
    // here on its channels are grouped by name with them as the runs are put together; finish
    // uses that work when it is given these very profiles. Before the list is attached.
    void nameWith(std::shared_ptr<const ChannelProfileList> profiles)
    {
        if (!m_inOrder || !profiles) return;
        {
            const std::lock_guard placing(m_inOrder->placing);
            if (m_namesAhead) return;
            m_namesAhead = std::make_unique<NamesAhead>(std::move(profiles), m_inOrder->next, m_seed);
            nameAhead(m_keys.size(), [this](qsizetype i) { return placedSplit(i); });
        }
        // Runs left to this thread while it held the place.
        takeInOrder();
    }

    // A list read run by run: the runs are put together in list order as they come, each
    // channel's guide id numbered then, so that once the list is read only the joins are left.
    void takeInOrder()
    {
        InOrder& order = *m_inOrder;
        for (;;) {
            // One thread at a time puts runs in place; one that finds it busy leaves its run to it.
            std::unique_lock placing(order.placing, std::try_to_lock);
            if (!placing.owns_lock()) return;
            ChannelRun run;
            while (nextInOrder(run))
                placeInOrder(run);
            if (m_namesAhead) nameAhead(m_keys.size(), [this](qsizetype i) { return placedSplit(i); });
            placing.unlock();
            // A run handed in meanwhile by a thread that found the place busy.
            const std::lock_guard lock(m_runsMutex);
            if (!hasNextInOrder()) return;
        }
    }

    // Under m_runsMutex.
    bool hasNextInOrder() const
    {
        return std::any_of(m_runs.begin(), m_runs.end(),
                           [next = m_inOrder->next](const ChannelRun& run) { return run.from == next; });
    }

    // Takes the run that comes next in list order into `run`; false when it is not there yet.
    bool nextInOrder(ChannelRun& run)
    {
        const std::lock_guard lock(m_runsMutex);
        const auto found = std::find_if(m_runs.begin(), m_runs.end(),
                                        [next = m_inOrder->next](const ChannelRun& run) { return run.from == next; });
        if (found == m_runs.end()) return false;
        run = std::move(*found);
        m_runs.erase(found);
        m_inOrder->next += run.keys.size();
        return true;
    }

    void placeInOrder(ChannelRun& run)
    {
        InOrder& order = *m_inOrder;
        const qsizetype at = m_keys.size();
        const qsizetype size = run.keys.size();
        m_keys.append(std::move(run.keys));
        m_keyHashes.insert(m_keyHashes.end(), run.keyHashes.begin(), run.keyHashes.end());
        m_editedKeyAt.insert(m_editedKeyAt.end(), run.editedKeyAt.begin(), run.editedKeyAt.end());
        for (qsizetype k = 0; k < size; ++k) {
            const IdOf& known = run.idOf[size_t(k)];
            if (known.length == noId) {
                order.idSlotOf.push_back(-1);
                continue;
            }
            const auto [slot, added] =
                order.ids.intern(std::string_view(run.text).substr(known.offset, known.length), known.hash);
            if (added) {
                order.idFirsts.push_back(int(at + k));
                order.idSizes.push_back(0);
            }
            ++order.idSizes[size_t(slot)];
            order.idSlotOf.push_back(slot);
        }
    }

    // Whether a channel put in place is split by the user's edits (before they are noted).
    bool placedSplit(qsizetype i) const
    {
        if (m_editedKeyAt.empty()) return false;
        const int at = m_editedKeyAt[size_t(i)];
        return at >= 0 && (m_editedKeys[size_t(at)].flags & splitFlag);
    }

    // Groups by name the channels from the last one grouped up to `to`, in list order.
    template <class Split> void nameAhead(qsizetype to, const Split& split)
    {
        NamesAhead& names = *m_namesAhead;
        const ChannelProfileList& profiles = *names.profiles;
        to = std::min(to, profiles.size());
        for (qsizetype i = qsizetype(names.groupOf.size()); i < to; ++i) {
            int number = -1;
            int countryFirst = -1;
            const QStringView key = profiles.groupKey(i);
            if (!split(i) && !key.isEmpty()) {
                const ChannelProfileList::Facts facts = profiles.facts(i);
                number = names.groups.groupOf(int(i), key, facts, OrganizerNameGroups::hashOf(key, facts, m_seed));
                organizerNoteCountry(names.groups[number], facts.country);
                // Whom it joins should its group turn out to hold copies of several countries.
                countryFirst = names.joins.countryFirst(int(i), number, facts.country);
            }
            names.groupOf.push_back(number);
            names.countryFirstOf.push_back(countryFirst);
        }
    }

    void joinNamedAhead()
    {
        NamesAhead& names = *m_namesAhead;
        for (qsizetype i = 0; i < m_count; ++i) {
            const int number = names.groupOf[size_t(i)];
            if (number < 0) continue;
            const OrganizerNameGroups::Group& group = names.groups[number];
            const int first = group.mixed ? names.countryFirstOf[size_t(i)] : group.first;
            if (first >= 0 && first != int(i)) m_groups.unite(int(i), first);
        }
    }

    void attachInOrder(const QList<ChannelPtr>& channels)
    {
        // Runs still waiting (all of them when no thread put any in place).
        takeInOrder();
        if (!m_runs.empty() || m_inOrder->next != channels.size())
            throw std::logic_error("organizeLive: the channels read are not the list's");
        m_channels = &channels;
        m_count = channels.size();
        m_groups = OrganizerUnionFind(m_count);
        noteEdits();
        // Copies of a guide id join its first channel, unless a dozen channels or more carry it.
        const InOrder& order = *m_inOrder;
        for (qsizetype i = 0; i < m_count; ++i) {
            const int slot = order.idSlotOf[size_t(i)];
            if (slot >= 0 && order.idSizes[size_t(slot)] <= kMaxCopiesById && order.idFirsts[size_t(slot)] != int(i))
                m_groups.unite(int(i), order.idFirsts[size_t(slot)]);
        }
        m_inOrder.reset();
    }

    LiveOrganizationPtr finish(const QHash<QString, QString>& guideGenres, const QString& deviceCountry,
                               const ChannelProfileList& profiles)
    {
        if (profiles.size() != m_count)
            throw std::invalid_argument("organizeLive: one profile per channel expected");
        if (m_finished) throw std::logic_error("organizeLive: a prepared organization is finished once");
        m_finished = true;
        m_guideGenres = &guideGenres;
        m_profiles = &profiles;
        // Grouped by name ahead with these very profiles: the rest of the list is, and the joins
        // are made; any other profiles are grouped afresh.
        if (m_namesAhead && m_namesAhead->profiles.get() == &profiles) {
            nameAhead(m_count, [this](qsizetype i) { return isSplit(i); });
            joinNamedAhead();
        } else {
            joinByName();
        }
        m_namesAhead.reset();
        joinUserMerges();
        return build(deviceCountry);
    }

private:
    qsizetype runsFor(qsizetype count) const { return organizerRunCount(count, m_threads); }

    enum EditFlag : quint8 { splitFlag = 1, renameFlag = 2, hideFlag = 4, moveFlag = 8, mergeFlag = 16 };
    static constexpr quint32 noId = 0xFFFFFFFFu;
    // An id that a dozen channels or more carry names a package, not a channel.
    static constexpr int kMaxCopiesById = 12;

    // A content key that the edits name, with what they say about it.
    struct EditedKey {
        QString key;
        size_t hash = 0;
        quint8 flags = 0;
        int first = -1; // the first channel with the key
        const QString* rename = nullptr;
        const ChannelEdits::TextMap* moves = nullptr;
    };

    void collectEditedKeys()
    {
        const auto add = [this](const QString& key, quint8 flag) -> EditedKey& {
            const auto found = m_editedIndex.constFind(key);
            const qsizetype at = found != m_editedIndex.cend() ? found.value() : [&] {
                m_editedIndex.insert(key, qsizetype(m_editedKeys.size()));
                m_editedKeys.push_back(EditedKey{key, qHash(key, m_seed)});
                return qsizetype(m_editedKeys.size() - 1);
            }();
            m_editedKeys[size_t(at)].flags |= flag;
            return m_editedKeys[size_t(at)];
        };
        for (const QString& key : m_edits.split().values())
            add(key, splitFlag);
        for (const auto& [key, name] : m_edits.rename())
            add(key, renameFlag).rename = &name;
        for (const QString& key : m_edits.hide().values())
            add(key, hideFlag);
        for (const auto& [key, moves] : m_edits.move())
            add(key, moveFlag).moves = &moves;
        for (const auto& [key, target] : m_edits.merge()) {
            add(key, mergeFlag);
            add(target, mergeFlag);
        }
        if (m_editedKeys.empty()) return;
        m_editedSlots.assign(std::bit_ceil(m_editedKeys.size() * 2), 0);
        const size_t mask = m_editedSlots.size() - 1;
        for (size_t k = 0; k < m_editedKeys.size(); ++k) {
            size_t at = m_editedKeys[k].hash & mask;
            while (m_editedSlots[at] != 0)
                at = (at + 1) & mask;
            m_editedSlots[at] = quint32(k + 1);
        }
    }

    // The edited key equal to `key`, if any. Only reads: called on several threads at once.
    const EditedKey* editedKeyFor(const QString& key, size_t hash) const
    {
        const size_t mask = m_editedSlots.size() - 1;
        for (size_t at = hash & mask; m_editedSlots[at] != 0; at = (at + 1) & mask) {
            const EditedKey& edited = m_editedKeys[m_editedSlots[at] - 1];
            if (edited.hash == hash && edited.key == key) return &edited;
        }
        return nullptr;
    }

    // The edits naming each channel, noted in list order.
    void noteEdits()
    {
        m_edited.assign(size_t(m_count), 0);
        for (size_t i = 0; i < m_editedKeyAt.size(); ++i) {
            const int at = m_editedKeyAt[i];
            if (at < 0) continue;
            EditedKey& edited = m_editedKeys[size_t(at)];
            m_edited[i] = edited.flags;
            m_editOf.emplace_back(int(i), at);
            if (edited.first < 0) edited.first = int(i);
        }
        m_editedKeyAt = {};
    }

    bool isSplit(qsizetype channel) const { return m_edited[size_t(channel)] & splitFlag; }

    const EditedKey* editedKeyOf(int channel) const
    {
        const auto found = std::lower_bound(m_editOf.begin(), m_editOf.end(), std::pair<int, int>(channel, 0));
        return found != m_editOf.end() && found->first == channel ? &m_editedKeys[size_t(found->second)]
                                                                   : nullptr;
    }

    void joinByGuideId()
    {
        const qsizetype n = m_count;
        const std::vector<IdOf>& idOf = m_idOf;
        // The ids are split among a few threads by their hash, each numbering its ids in list
        // order (an id is named by its first channel) and noting which channels join which; the
        // joins are then made here.
        const qsizetype shards = runsFor(n);
        std::vector<std::vector<std::pair<int, int>>> joins(static_cast<size_t>(shards));
        organizerInRuns(n, runsFor(n), [&](qsizetype shard, qsizetype, qsizetype) {
            const auto mine = [&](const IdOf& known) {
                return known.length != noId && qsizetype((known.hash >> 48) % size_t(shards)) == shard;
            };
            // Copies share ids: about one distinct id for every two channels.
            OrganizerIdTable ids(n / 2 / shards);
            std::vector<int> firsts;
            std::vector<int> sizes;
            std::vector<int> slotOf(size_t(n), -1);
            size_t run = 0;
            for (qsizetype i = 0; i < n; ++i) {
                while (run + 1 < m_texts.size() && i >= m_texts[run + 1].from)
                    ++run;
                const IdOf& known = idOf[size_t(i)];
                if (!mine(known)) continue;
                const auto [slot, added] =
                    ids.intern(std::string_view(m_texts[run].text).substr(known.offset, known.length), known.hash);
                if (added) {
                    firsts.push_back(int(i));
                    sizes.push_back(0);
                }
                slotOf[size_t(i)] = slot;
                ++sizes[size_t(slot)];
            }
            std::vector<std::pair<int, int>>& joined = joins[size_t(shard)];
            for (qsizetype i = 0; i < n; ++i) {
                const int slot = slotOf[size_t(i)];
                if (slot >= 0 && sizes[size_t(slot)] <= kMaxCopiesById && firsts[size_t(slot)] != int(i))
                    joined.emplace_back(int(i), firsts[size_t(slot)]);
            }
        });
        for (const std::vector<std::pair<int, int>>& shardJoins : joins)
            for (const auto& [channel, first] : shardJoins)
                m_groups.unite(channel, first);
        m_idOf = {};
        m_texts = {};
    }

    // Copies of one name join as OrganizerNameJoins says.
    void joinByName()
    {
        const qsizetype n = m_count;
        std::vector<size_t> hashOf(static_cast<size_t>(n));
        const size_t seed = QHashSeed::globalSeed();
        organizerInRuns(n, runsFor(n), [&](qsizetype, qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                if (joinsByName(i))
                    hashOf[size_t(i)] = OrganizerNameGroups::hashOf(m_profiles->groupKey(i), m_profiles->facts(i), seed);
        });
        // The names are split among a few threads by their hash, each finding the groups of its
        // names in list order (a group is named by its first channel) and noting which channels
        // join which; the joins are then made here.
        const qsizetype shards = runsFor(n);
        std::vector<std::vector<std::pair<int, int>>> joins(static_cast<size_t>(shards));
        std::vector<int> groupOf(size_t(n), -1);
        organizerInRuns(n, runsFor(n), [&](qsizetype shard, qsizetype, qsizetype) {
            const auto mine = [&](qsizetype i) {
                return joinsByName(i) && qsizetype((hashOf[size_t(i)] >> 48) % size_t(shards)) == shard;
            };
            OrganizerNameGroups groups(*m_profiles, n / 2 / shards);
            for (qsizetype i = 0; i < n; ++i) {
                if (!mine(i)) continue;
                const ChannelProfileList::Facts facts = m_profiles->facts(i);
                const int number = groups.groupOf(int(i), m_profiles->groupKey(i), facts, hashOf[size_t(i)]);
                groupOf[size_t(i)] = number;
                organizerNoteCountry(groups[number], facts.country);
            }
            OrganizerNameJoins names(seed);
            std::vector<std::pair<int, int>>& joined = joins[size_t(shard)];
            for (qsizetype i = 0; i < n; ++i) {
                if (!mine(i)) continue;
                const int number = groupOf[size_t(i)];
                const int first = names.joinOf(int(i), number, groups[number], m_profiles->facts(i).country);
                if (first >= 0) joined.emplace_back(int(i), first);
            }
        });
        for (const std::vector<std::pair<int, int>>& shardJoins : joins)
            for (const auto& [channel, first] : shardJoins)
                m_groups.unite(channel, first);
    }

    // Whether the channel's copies are found by its name.
    bool joinsByName(qsizetype channel) const
    {
        return !isSplit(channel) && !m_profiles->groupKey(channel).isEmpty();
    }

    void joinUserMerges()
    {
        for (const auto& [key, target] : m_edits.merge()) {
            const int from = m_editedKeys[size_t(m_editedIndex.value(key))].first;
            const int into = m_editedKeys[size_t(m_editedIndex.value(target))].first;
            if (from >= 0 && into >= 0) m_groups.unite(into, from);
        }
    }

    LiveOrganizationPtr build(const QString& deviceCountry)
    {
        const qsizetype n = m_count;
        // Members laid out group after group (groups by their root, the smallest index), each in
        // ascending index: counted per root, then placed.
        std::vector<int> rootOf(static_cast<size_t>(n));
        std::vector<int> cursor(size_t(n), 0);
        qsizetype groups = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const int root = m_groups.find(int(i));
            rootOf[size_t(i)] = root;
            groups += root == int(i);
            ++cursor[size_t(root)];
        }
        // Each group's first member in `members` (then the end of the last), and where its copies
        // go in the block of copies that entries with more than one share.
        std::vector<int> groupBegin;
        groupBegin.reserve(size_t(groups) + 1);
        std::vector<int> copyBegin;
        copyBegin.reserve(size_t(groups));
        int sharedCopies = 0;
        int start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (rootOf[size_t(i)] != int(i)) continue;
            const int size = cursor[size_t(i)];
            groupBegin.push_back(start);
            copyBegin.push_back(sharedCopies);
            if (size > 1) sharedCopies += size;
            cursor[size_t(i)] = start;
            start += size;
        }
        groupBegin.push_back(start);
        std::vector<int> members(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i)
            members[size_t(cursor[size_t(rootOf[size_t(i)])]++)] = int(i);
        rootOf = {};
        cursor = {};

        // Each entry depends on its group alone: made in runs on a few threads, as many as the
        // channels call for (a list of big groups has few of them). A run's entries live in one
        // block that every pointer to them shares: one allocation per run, not one per entry.
        const qsizetype entryRuns = std::clamp<qsizetype>(runsFor(n), 1, std::max<qsizetype>(groups, 1));
        std::vector<std::shared_ptr<std::vector<LiveEntry>>> blocks(static_cast<size_t>(entryRuns));
        std::vector<qsizetype> blockFrom(blocks.size());
        std::vector<const LiveEntry*> entryAt(static_cast<size_t>(groups));
        auto copyBlock = std::make_shared<std::vector<ChannelPtr>>(size_t(sharedCopies));
        constexpr int hiddenTier = 3; // after the three country ranks of visible entries
        std::vector<quint8> tierOf(static_cast<size_t>(groups));
        // Keys go in by position, so a key shared by two entries stays with the later one.
        // Each channel's key is wanted here only: moved, not copied.
        QList<QString> keys(n);
        std::vector<LiveKeyIndex::Copy> copies(static_cast<size_t>(n));
        std::vector<size_t> keyHashes(static_cast<size_t>(n));
        // Detached before the runs, which then only write through the pointers.
        QString* const keyAt = keys.data();
        QString* const channelKey = m_keys.data();
        organizerInRuns(groups, entryRuns, [&](qsizetype run, qsizetype from, qsizetype to) {
            auto block = std::make_shared<std::vector<LiveEntry>>();
            block->reserve(size_t(to - from));
            blocks[size_t(run)] = block;
            blockFrom[size_t(run)] = from;
            std::vector<quint64> order;
            for (qsizetype g = from; g < to; ++g) {
                const int begin = groupBegin[size_t(g)];
                int* const group = members.data() + begin;
                const int size = groupBegin[size_t(g) + 1] - begin;
                block->push_back(entryOf(group, size, copyBlock, copyBegin[size_t(g)], order));
                const LiveEntry& entry = block->back();
                entryAt[size_t(g)] = &entry;
                tierOf[size_t(g)] = quint8(
                    entry.hidden ? hiddenTier : organizerCountryRank(entry.profile.countryCode(), deviceCountry));
                for (int copy = 0; copy < size; ++copy) {
                    keyAt[begin + copy] = std::move(channelKey[group[copy]]);
                    keyHashes[size_t(begin + copy)] = m_keyHashes[size_t(group[copy])];
                    copies[size_t(begin + copy)] = {quint32(g), quint32(copy)};
                }
            }
        });
        m_keys.clear();
        m_keyHashes = {};
        std::array<qsizetype, 4> tierSizes{};
        for (const quint8 tier : tierOf)
            ++tierSizes[tier];

        // Places in the one list of visible entries (by rank, then position) and hidden ones.
        const qsizetype visibleCount = tierSizes[0] + tierSizes[1] + tierSizes[2];
        std::array<qsizetype, 4> next = {0, tierSizes[0], tierSizes[0] + tierSizes[1], visibleCount};
        std::vector<quint32> placeOf(static_cast<size_t>(groups));
        QList<LiveEntryPtr> visible(visibleCount);
        QList<LiveEntryPtr> hidden(tierSizes[hiddenTier]);
        size_t run = 0;
        for (size_t e = 0; e < size_t(groups); ++e) {
            while (run + 1 < blocks.size() && qsizetype(e) >= blockFrom[run + 1])
                ++run;
            const qsizetype place = next[tierOf[e]]++;
            placeOf[e] = quint32(place);
            LiveEntryPtr pointer(blocks[run], entryAt[e]);
            if (place < visibleCount)
                visible[place] = std::move(pointer);
            else
                hidden[place - visibleCount] = std::move(pointer);
        }
        for (LiveKeyIndex::Copy& copy : copies)
            copy.entry = placeOf[copy.entry];
        LiveKeyIndex index(keys, copies, keyHashes);
        // Freeing a text per channel takes milliseconds that the result need not wait for.
        QThreadPool::globalInstance()->start([released = std::move(keys)]() mutable { released = {}; });
        return std::make_shared<const LiveOrganization>(std::move(visible), std::move(hidden),
                                                        std::move(index), deviceCountry);
    }

    // One entry of the `size` members from `members` on (in ascending index), which it sorts best
    // first. Copies of an entry with more than one go into `copyBlock` from `firstCopy` on.
    // `order` is room for the sort.
    LiveEntry entryOf(int* members, int size, const std::shared_ptr<std::vector<ChannelPtr>>& copyBlock,
                      int firstCopy, std::vector<quint64>& order) const
    {
        int* const end = members + size;
        if (size > 1) {
            // Best first: not a backup, then the higher quality, then the earlier in the list;
            // each member's facts read once, into one number that sorts that way.
            order.clear();
            for (const int* member = members; member != end; ++member) {
                const ChannelProfileList::Facts facts = m_profiles->facts(*member);
                const quint64 worse = quint64(facts.backup ? 1 : 0) << 8 | quint64(4 - rank(facts.quality));
                order.push_back(worse << 32 | quint32(*member));
            }
            std::sort(order.begin(), order.end());
            for (int k = 0; k < size; ++k)
                members[k] = int(quint32(order[size_t(k)]));
        }
        const int best = members[0];
        const ChannelProfileList::Facts own = m_profiles->facts(best);

        // The merged profile: the best copy's, completed from the others.
        QLatin1StringView country = own.country;
        QLatin1StringView language = own.language;
        ChannelGenre genre = own.genre;
        bool adult = false;
        for (const int* member = members; member != end; ++member) {
            const ChannelProfileList::Facts facts = m_profiles->facts(*member);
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
        if (genre == ChannelGenre::other && !adult && !m_guideGenres->isEmpty()) {
            for (const int* member = members; member != end; ++member) {
                const std::optional<QString> tvgId = (*m_channels)[*member]->tvgId();
                if (!tvgId) continue;
                const auto category = m_guideGenres->constFind(*tvgId);
                if (category == m_guideGenres->cend()) continue;
                if (const std::optional<ChannelGenre> guideGenre = genreOfText(category.value())) {
                    genre = *guideGenre;
                    break;
                }
            }
        }
        ChannelProfile profile = m_profiles->at(best);
        if (country != own.country || language != own.language)
            profile = profile.withPlace(country, language);
        if (genre != own.genre) profile = profile.withGenre(genre);

        // The user's edits, read under every copy's key, the best-ranked copy first.
        QList<std::pair<QString, QString>> moves;
        const QString* rename = nullptr;
        bool hidden = false;
        for (const int* member = members; member != end; ++member) {
            if (size > 1) (*copyBlock)[size_t(firstCopy + (member - members))] = (*m_channels)[*member];
            const quint8 edited = m_edited[size_t(*member)];
            if (!(edited & (renameFlag | hideFlag | moveFlag))) continue;
            const EditedKey& key = *editedKeyOf(*member);
            if (key.moves)
                for (const auto& [dimension, category] : *key.moves)
                    if (std::none_of(moves.begin(), moves.end(),
                                     [&wanted = dimension](const auto& kept) { return kept.first == wanted; }))
                        moves.append({dimension, category});
            if (!rename) rename = key.rename;
            hidden = hidden || (edited & hideFlag);
        }
        const int position = *std::min_element(members, end);
        QString name = rename ? *rename : profile.cleanName();
        LiveCopies copies = size > 1 ? LiveCopies(copyBlock, copyBlock->data() + firstCopy, qsizetype(size))
                                     : LiveCopies((*m_channels)[best]);
        return LiveEntry{.channels = std::move(copies),
                         .profile = std::move(profile),
                         .name = std::move(name),
                         .moves = std::move(moves),
                         .position = position,
                         .hidden = hidden,
                         .adult = adult};
    }

    // Each channel's guide id, trimmed and lower-cased, and its hash: a span of the texts of its run.
    struct IdOf {
        size_t hash = 0;
        quint32 offset = 0;
        quint32 length = noId;
    };
    struct ChannelTexts {
        qsizetype from; // the run's first channel
        std::string text;
    };

    std::optional<ChannelEdits> m_ownEdits; // the edits of a list read run by run
    const QList<ChannelPtr>* m_channels = nullptr; // set when attached
    const ChannelEdits& m_edits;
    const int m_threads;
    qsizetype m_count;
    const QHash<QString, QString>* m_guideGenres = nullptr; // set when finished
    const ChannelProfileList* m_profiles = nullptr;
    bool m_finished = false;
    OrganizerUnionFind m_groups;
    const size_t m_seed;
    QList<QString> m_keys;           // per channel, its content key
    std::vector<size_t> m_keyHashes; // per channel, its key's hash in the key index
    std::vector<int> m_editedKeyAt;  // per channel, the edited key naming it (-1: none); until noted
    std::vector<IdOf> m_idOf;        // until joined by guide id
    std::vector<ChannelTexts> m_texts; // by their first channel
    // What readChannels worked out of each run, until attached.
    struct ChannelRun {
        qsizetype from = 0;
        QList<QString> keys;
        std::vector<size_t> keyHashes;
        std::vector<int> editedKeyAt; // empty without edits
        std::vector<IdOf> idOf;       // spans of `text`
        std::string text;
    };
    std::vector<ChannelRun> m_runs;
    std::mutex m_runsMutex;
    // A list read run by run, put together in list order (see takeInOrder); null for a list at
    // hand, whose runs are put together once all are read.
    struct InOrder {
        std::mutex placing; // held by the thread putting runs in place
        qsizetype next = 0; // the first channel not yet taken to be put in place; under m_runsMutex
        // Each channel's guide id numbered in list order (-1: none), with each id's first channel
        // and how many carry it.
        OrganizerIdTable ids{1024};
        std::vector<int> idSlotOf;
        std::vector<int> idFirsts;
        std::vector<int> idSizes;
    };
    std::unique_ptr<InOrder> m_inOrder;
    // Channels of a list read run by run grouped by name as they came (see nameWith).
    struct NamesAhead {
        NamesAhead(std::shared_ptr<const ChannelProfileList> list, qsizetype expected, size_t seed)
            : profiles(std::move(list)), groups(*profiles, std::max<qsizetype>(expected, profiles->size()) / 2),
              joins(seed)
        {
            groupOf.reserve(size_t(profiles->size()));
            countryFirstOf.reserve(size_t(profiles->size()));
        }
        std::shared_ptr<const ChannelProfileList> profiles;
        OrganizerNameGroups groups;
        OrganizerNameJoins joins;
        std::vector<int> groupOf; // per channel grouped, its group; -1: found by no name
        std::vector<int> countryFirstOf; // per channel grouped, OrganizerNameJoins::countryFirst
    };
    std::unique_ptr<NamesAhead> m_namesAhead;
    std::vector<quint8> m_edited;    // EditFlag bits per channel
    std::vector<EditedKey> m_editedKeys;
    QHash<QString, qsizetype> m_editedIndex;
    std::vector<quint32> m_editedSlots; // m_editedKeys by hash: index + 1, 0 empty
    std::vector<std::pair<int, int>> m_editOf; // (channel, edited key) by channel
};

} // namespace

LiveOrganizationPtr organizeLive(const QList<ChannelPtr>& channels, const ChannelEdits& edits,
                                 const QHash<QString, QString>& guideGenres, const QString& deviceCountry,
                                 const ChannelProfileList& profiles, int threads)
{
    if (profiles.size() != channels.size())
        throw std::invalid_argument("organizeLive: one profile per channel expected");
    return LiveOrganizer(channels, edits, threads).finish(guideGenres, deviceCountry, profiles);
}

PreparedLiveOrganization::PreparedLiveOrganization(const QList<ChannelPtr>& channels, const ChannelEdits& edits)
    : m_organizer(std::make_shared<LiveOrganizer>(channels, edits, 0))
{
}

PreparedLiveOrganization::PreparedLiveOrganization(const QList<ChannelPtr>& channels, const LiveChannelsAhead& ahead)
    : m_organizer(ahead.m_organizer)
{
    static_cast<LiveOrganizer*>(m_organizer.get())->attach(channels);
}

LiveChannelsAhead::LiveChannelsAhead(ChannelEdits edits) : m_organizer(std::make_shared<LiveOrganizer>(std::move(edits)))
{
}

void LiveChannelsAhead::read(qsizetype from, const QList<ChannelPtr>& run)
{
    static_cast<LiveOrganizer*>(m_organizer.get())->readChannels(run.constData(), from, from + run.size());
}

void LiveChannelsAhead::nameWith(std::shared_ptr<const ChannelProfileList> profiles)
{
    static_cast<LiveOrganizer*>(m_organizer.get())->nameWith(std::move(profiles));
}

LiveOrganizationPtr PreparedLiveOrganization::finish(const QHash<QString, QString>& guideGenres,
                                                     const QString& deviceCountry,
                                                     const ChannelProfileList& profiles)
{
    return static_cast<LiveOrganizer*>(m_organizer.get())->finish(guideGenres, deviceCountry, profiles);
}
