// The organizer's promises checked on a generated provider list with edits of every kind.
#include <gtest/gtest.h>

#include "bench/support/organizer_live_generator.h"
#include "core/models/library_keys.h"
#include "core/organize/channel_classifier.h"
#include "core/organize/live_organizer.h"

#include <QSet>

#include <random>
#include <tuple>

namespace {

// Large enough for the bounds asked for below: more than 1000 entries with several copies, and
// fewer than 24000 entries (30000 * 4 / 5) once copies are joined.
constexpr int kInvariantChannels = 30000;
constexpr int kInvariantEditsPerKind = 300;

// The generator gets the same argument each time, but each call creates new Channel objects. The
// tests compare channels by pointer, so a test takes the list once and uses it for edits, profiles
// and organization alike.
QList<ChannelPtr> invariantChannels()
{
    OrganizerLiveGenerator generator(7);
    QList<ChannelPtr> channels;
    for (int i = 0; i < kInvariantChannels; ++i) {
        const OrganizerLiveChannel generated = generator.next();
        ChannelFields fields;
        fields.name = generated.name;
        fields.group = generated.group;
        fields.tvgId = generated.tvgId;
        fields.country = generated.country;
        fields.language = generated.language;
        // The running number makes each URL different, from 1000.ts to 30999.ts, which the
        // keyCount check needs: it expects as many keys as channels.
        fields.url = QStringLiteral("http://gen.test/live/u/p/%1.ts").arg(1000 + i);
        channels.append(Channel::create(fields));
    }
    return channels;
}

// Needs a non-empty list, since picks are taken modulo its size. The seed is fixed, but C++ leaves
// the order of evaluating a call's arguments open, so compilers may pair the drawn keys
// differently; the checks read the edits back instead of naming channels.
ChannelEdits invariantEdits(const QList<ChannelPtr>& channels)
{
    std::mt19937 random(11);
    const auto anyKey = [&] { return contentKey(*channels[qsizetype(random() % quint32(channels.size()))]); };
    const QString dimensions[] = {"genre", "country", "language"};
    ChannelEdits edits;
    // Keys can be drawn again, so one channel may collect several edits. The move's dimension
    // cycles by 3 and its category by 7: i = 8 gives "language" and "text:Mine 1".
    for (int i = 0; i < kInvariantEditsPerKind; ++i) {
        edits = edits.withRename(anyKey(), QStringLiteral("Renamed %1").arg(i))
                    .withHidden(anyKey(), true)
                    .withMove(anyKey(), dimensions[i % 3], QStringLiteral("text:Mine %1").arg(i % 7))
                    .withSeparated(anyKey(), {anyKey(), anyKey()}, std::nullopt)
                    .withMerge(anyKey(), anyKey());
    }
    // No channel has this key, so the merge check below also meets a merge with only one end in
    // the list.
    edits = edits.withMerge("live:absent", anyKey());
    return edits;
}

} // namespace

TEST(LiveOrganizationInvariants, HoldOnAGeneratedListWithEditsOfEveryKind)
{
    const QList<ChannelPtr> channels = invariantChannels();
    const ChannelEdits edits = invariantEdits(channels);
    const QString device = QStringLiteral("MX");
    const LiveOrganizationPtr organization =
        organizeLive(channels, edits, {}, device, classifyChannels(channels));

    QHash<const Channel*, qsizetype> indexOf;
    for (qsizetype i = 0; i < channels.size(); ++i)
        indexOf.insert(channels[i].get(), i);

    // Every channel in exactly one entry; position, key and hidden flag as the members say.
    QHash<const Channel*, int> seen;
    QSet<int> positions;
    qsizetype joined = 0;
    for (const QList<LiveEntryPtr>* list : {&organization->entries(), &organization->hiddenEntries()}) {
        for (const LiveEntryPtr& entry : *list) {
            ASSERT_FALSE(entry->channels.isEmpty());
            // Copies are ordered best first, not by list position, so the smallest index has to be
            // searched for. The start value is one past the last index and the first copy replaces
            // it: indexes 40, 12 and 31 give position 12.
            qsizetype smallest = channels.size();
            bool hidden = false;
            for (const ChannelPtr& copy : entry->channels) {
                // A missing key starts at 0, so the first sight counts 1; a channel met again,
                // here or in another entry, counts 2 and fails.
                EXPECT_EQ(++seen[copy.get()], 1);
                smallest = std::min(smallest, indexOf.value(copy.get()));
                hidden = hidden || edits.hide().contains(contentKey(*copy));
                // byKey answers every member with an entry holding that key.
                const LiveEntryPtr byKey = organization->entryOf(*copy);
                ASSERT_TRUE(byKey);
                // The key is compared, not the entry itself: channels with the same URL share a
                // key and may stand in different entries, of which the lookup can answer only one.
                EXPECT_TRUE(
                    std::any_of(byKey->channels.begin(), byKey->channels.end(), [&copy](const ChannelPtr& c) {
                        return contentKey(*c) == contentKey(*copy);
                    }));
            }
            joined += entry->channels.size() > 1;
            EXPECT_EQ(entry->position, smallest);
            EXPECT_FALSE(positions.contains(entry->position));
            positions.insert(entry->position);
            EXPECT_EQ(entry->hidden, hidden);
            EXPECT_EQ(entry->hidden, list == &organization->hiddenEntries());
        }
    }
    EXPECT_EQ(seen.size(), channels.size());
    EXPECT_EQ(organization->keyCount(), channels.size()); // every URL differs

    // The same entries assembled again answer the same lookups.
    const LiveOrganizationPtr assembled =
        LiveOrganization::assemble(organization->entries(), organization->hiddenEntries(), device);
    // Every seventh channel is looked up. The results are compared as pointers, so the assembled
    // organization has to answer with the very same entries.
    for (qsizetype i = 0; i < channels.size(); i += 7)
        EXPECT_EQ(assembled->entryOf(*channels[i]), organization->entryOf(*channels[i]));
    EXPECT_EQ(positions.size(), organization->entries().size() + organization->hiddenEntries().size());
    EXPECT_GT(joined, 1000); // the list has copies to join
    EXPECT_FALSE(organization->hiddenEntries().isEmpty());

    // Merges whose two keys are in the list share an entry.
    for (const auto& [key, target] : edits.merge()) {
        const LiveEntryPtr from = organization->entryForKey(key);
        const LiveEntryPtr into = organization->entryForKey(target);
        if (from && into) {
            EXPECT_EQ(from, into) << key.toStdString();
        }
    }

    // Visible entries by (country rank, position); hidden ones by position.
    const auto visibleOrder = [&device](const LiveEntryPtr& entry) {
        // Pairs compare by rank first and by position only within a rank, so (0, 500) comes before
        // (2, 3).
        return std::pair(countryRank(entry->profile.country(), device), entry->position);
    };
    const QList<LiveEntryPtr>& visible = organization->entries();
    // Positions are unique, so neighbours cannot tie and the comparison can be strict; checking
    // neighbours is enough for the whole order.
    for (qsizetype i = 1; i < visible.size(); ++i)
        EXPECT_LT(visibleOrder(visible[i - 1]), visibleOrder(visible[i]));
    const QList<LiveEntryPtr>& hidden = organization->hiddenEntries();
    for (qsizetype i = 1; i < hidden.size(); ++i)
        EXPECT_LT(hidden[i - 1]->position, hidden[i]->position);

    // Every dimension's categories hold each visible entry once, in the organization's order.
    QHash<const LiveEntry*, qsizetype> rankOf;
    for (qsizetype i = 0; i < visible.size(); ++i)
        rankOf.insert(visible[i].get(), i);
    for (const ChannelDimension dimension :
         {ChannelDimension::genre, ChannelDimension::language, ChannelDimension::country,
          ChannelDimension::quality, ChannelDimension::type, ChannelDimension::region}) {
        qsizetype total = 0;
        QSet<QString> keys;
        for (const OrganizedCategory& category : organization->categories(dimension)) {
            EXPECT_TRUE(!keys.contains(category.key));
            keys.insert(category.key);
            total += category.entries.size();
            for (qsizetype i = 0; i < category.entries.size(); ++i) {
                EXPECT_EQ(category.entries[i]->categoryKey(dimension), category.key);
                if (i > 0) {
                    EXPECT_LT(rankOf.value(category.entries[i - 1].get()),
                              rankOf.value(category.entries[i].get()));
                }
            }
        }
        // An entry answers one key per dimension, category keys do not repeat, and the rising
        // ranks rule out doubles within a category, so a matching total means that no visible
        // entry was left out.
        EXPECT_EQ(total, visible.size()) << nameOf(dimension).data();
    }
}

// A list big enough to be organized on several threads: copies of one name (same key, type and
// region; per country when the name has copies of several) share an entry, and every entry's
// copies come best first (not a backup, higher quality, earlier in the list).
TEST(LiveOrganizationInvariants, CopiesOfOneNameShareAnEntryBestFirstOnABigList)
{
    // No edits are given here, so only the classifier's facts decide what is joined. The profiles
    // are indexed like the channels, which lets the checks look up facts by list index.
    const QList<ChannelPtr> channels = invariantChannels();
    const ChannelProfileList profiles = classifyChannels(channels);
    const LiveOrganizationPtr organization = organizeLive(channels, {}, {}, QStringLiteral("MX"), profiles);

    QHash<const Channel*, qsizetype> indexOf;
    for (qsizetype i = 0; i < channels.size(); ++i)
        indexOf.insert(channels[i].get(), i);
    QHash<qsizetype, const LiveEntry*> entryOfChannel;
    for (const QList<LiveEntryPtr>* list : {&organization->entries(), &organization->hiddenEntries()}) {
        for (const LiveEntryPtr& entry : *list) {
            for (qsizetype k = 0; k < entry->channels.size(); ++k) {
                const qsizetype index = indexOf.value(entry->channels[k].get());
                // Recorded before the skip below, so that an entry's best copy is in the map as
                // well.
                entryOfChannel.insert(index, entry.get());
                if (k == 0) continue;
                const auto order = [&](qsizetype i) {
                    // false sorts before true, so backups come last; the rank is negated to put
                    // higher quality first; the index settles ties. A high-quality backup
                    // therefore still follows a plain copy of low quality.
                    const ChannelProfileList::Facts facts = profiles.facts(i);
                    return std::tuple(facts.backup, -rank(facts.quality), i);
                };
                EXPECT_LT(order(indexOf.value(entry->channels[k - 1].get())), order(index));
            }
        }
    }

    // Channels by name, then by country within the names that have several.
    QHash<QString, QList<qsizetype>> byName;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const ChannelProfileList::Facts facts = profiles.facts(i);
        if (profiles.groupKey(i).isEmpty()) continue;
        byName[QStringLiteral("%1|%2|%3").arg(profiles.groupKey(i)).arg(int(facts.type)).arg(facts.region)].append(i);
    }
    qsizetype checkedNames = 0;
    for (const QList<qsizetype>& members : std::as_const(byName)) {
        QSet<QString> countries;
        for (const qsizetype i : members)
            if (!profiles.facts(i).country.isEmpty()) countries.insert(profiles.facts(i).country);
        QHash<QString, const LiveEntry*> entryOfPart;
        for (const qsizetype i : members) {
            // A name with at most one country forms one part, whose members must all share an
            // entry. MX, MX, US and no country make two parts, MX and US, and the channel without
            // a country is not checked.
            const QString part = countries.size() > 1 ? QString(profiles.facts(i).country) : QString();
            if (countries.size() > 1 && part.isEmpty()) continue;
            const auto known = entryOfPart.constFind(part);
            if (known == entryOfPart.cend())
                entryOfPart.insert(part, entryOfChannel.value(i));
            else
                EXPECT_EQ(known.value(), entryOfChannel.value(i)) << profiles.groupKey(i).toString().toStdString();
        }
        checkedNames += members.size() > 1;
    }
    // Guards against a run in which hardly any name had copies and little was compared.
    EXPECT_GT(checkedNames, 1000);
}

// Worked on several threads, a big list with edits is organized exactly as on one: the same
// entries in the same order, each with the same copies, profile, name, moves and flags.
TEST(LiveOrganizationInvariants, SeveralThreadsOrganizeABigListAsOneDoes)
{
    const QList<ChannelPtr> channels = invariantChannels();
    const ChannelEdits edits = invariantEdits(channels);
    const ChannelProfileList profiles = classifyChannels(channels);
    // One guide genre, under channel 5's guide id or an empty one if it has none, goes into both
    // runs.
    const QHash<QString, QString> guideGenres = {{channels[5]->tvgId().value_or(QString()), QStringLiteral("Sports")}};
    // The last argument is the number of threads, 1 here and 4 below. Everything else is shared,
    // so the copies in both results can be compared as pointers.
    const LiveOrganizationPtr one = organizeLive(channels, edits, guideGenres, QStringLiteral("MX"), profiles, 1);
    const LiveOrganizationPtr several = organizeLive(channels, edits, guideGenres, QStringLiteral("MX"), profiles, 4);
    // A failed ASSERT leaves only this lambda, not the test. Sizes are asserted first because the
    // loops index both lists with one counter.
    const auto sameEntries = [](const QList<LiveEntryPtr>& a, const QList<LiveEntryPtr>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            const LiveEntry& x = *a[i];
            const LiveEntry& y = *b[i];
            ASSERT_EQ(x.channels.size(), y.channels.size()) << i;
            for (qsizetype k = 0; k < x.channels.size(); ++k)
                EXPECT_EQ(x.channels[k], y.channels[k]) << i;
            EXPECT_TRUE(x.profile == y.profile) << i;
            EXPECT_EQ(x.name, y.name) << i;
            EXPECT_EQ(x.moves.list(), y.moves.list()) << i;
            EXPECT_EQ(x.position, y.position) << i;
            EXPECT_EQ(x.hidden, y.hidden) << i;
            EXPECT_EQ(x.adult, y.adult) << i;
        }
    };
    sameEntries(one->entries(), several->entries());
    sameEntries(one->hiddenEntries(), several->hiddenEntries());
    // Copies are joined across the threads' shares: far fewer entries than channels.
    EXPECT_LT(one->entries().size() + one->hiddenEntries().size(), channels.size() * 4 / 5);
    EXPECT_EQ(one->keyCount(), several->keyCount());
    for (qsizetype i = 0; i < channels.size(); i += 97)
        EXPECT_EQ(one->entryOf(*channels[i])->position, several->entryOf(*channels[i])->position) << i;
}
