#include <gtest/gtest.h>

#include "core/models/library_keys.h"
#include "core/organize/channel_classifier.h"
#include "core/organize/live_list_ahead.h"
#include "core/organize/live_organizer.h"
#include "core/organize/organize_job.h"
#include "core/organize/profile_cache_json.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Live copies whose names, guide ids and countries repeat as provider lists do.
QList<ChannelPtr> aheadLiveChannels(int count)
{
    const char* tags[] = {"ES: ", "MX: ", "US: ", "", "FR: "};
    const char* tails[] = {"", " HD", " FHD", " [Backup]", " +1"};
    QList<ChannelPtr> channels;
    for (int i = 0; i < count; ++i) {
        const int channel = i / 3 + i % 5;
        ChannelFields fields;
        fields.name = QString::fromLatin1(tags[channel % 5]) + QStringLiteral("Canal %1").arg(channel) +
                      QString::fromLatin1(tails[i % 5]);
        fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(i);
        fields.group = QStringLiteral("Grupo %1").arg(i / 97 % 9);
        if (i % 4 == 0) fields.tvgId = QStringLiteral(" Canal%1.TV ").arg(channel / 2);
        channels.append(Channel::create(fields));
    }
    return channels;
}

// One edit of every kind, each naming a channel somewhere in the list.
ChannelEdits aheadEdits(const QList<ChannelPtr>& live)
{
    const auto key = [&](qsizetype i) { return contentKey(*live[i]); };
    return ChannelEdits()
        .withRename(key(5), QStringLiteral("Mine"))
        .withHidden(key(9001), true)
        .withMove(key(12), QStringLiteral("genre"), QStringLiteral("genre:news"))
        .withMerge(key(20), key(8000))
        .withSeparated(key(300), {key(300), key(301)}, std::nullopt);
}

QString aheadOrganizationText(const LiveOrganization& organization)
{
    QStringList parts;
    for (const auto* list : {&organization.entries(), &organization.hiddenEntries()})
        for (const LiveEntryPtr& entry : *list) {
            QStringList urls;
            for (const ChannelPtr& c : entry->channels)
                urls << c->url().section('/', -1);
            parts << entry->name + "=" + urls.join('+') + (entry->hidden ? "(h)" : "") +
                         entry->categoryKey(ChannelDimension::genre);
        }
    return parts.join(' ');
}

// Hands the list over as a reader does: runs from a thread of its own, up to `most` channels.
void aheadHandOver(LiveListAhead& ahead, const QList<ChannelPtr>& live, qsizetype run, qsizetype most)
{
    std::thread reader([&] {
        for (qsizetype from = 0; from < live.size(); from += run)
            ahead.add(most, from, live.mid(from, run));
    });
    reader.join();
}

} // namespace

// Worked out run by run while the list is read, the organization and the fingerprint are the
// ones of the whole list, edits and all, however the runs fall and whatever length is announced.
TEST(LiveListAhead, AListHandedOverInRunsOrganizesAsTheWholeList)
{
    const QList<ChannelPtr> live = aheadLiveChannels(20000);
    const ChannelEdits edits = aheadEdits(live);
    const ChannelProfileList profiles = classifyChannels(live);
    const QHash<QString, QString> guide{{QStringLiteral(" Canal3.TV "), QStringLiteral("Sports")}};
    const QString whole =
        aheadOrganizationText(*organizeLive(live, edits, guide, QStringLiteral("ES"), profiles));
    // A damaged file may announce far more entries than it holds: nothing is made for those.
    const std::pair<qsizetype, qsizetype> runsAndMost[] = {{4096, qsizetype(1) << 40}, {7, 30000}, {20000, 20000}};
    for (const auto& [run, most] : runsAndMost) {
        SCOPED_TRACE(run);
        LiveListAhead ahead(edits);
        aheadHandOver(ahead, live, run, most);
        const std::optional<LiveListAhead::Ready> ready = ahead.finish(live);
        ASSERT_TRUE(ready);
        EXPECT_EQ(ready->fingerprint, fingerprintChannels(live));
        EXPECT_EQ(aheadOrganizationText(*ready->prepared->finish(guide, QStringLiteral("ES"), profiles)), whole);
        EXPECT_FALSE(ahead.finish(live)) << "once";
    }

    // With the profiles stored for the list, the channels are grouped by name as the runs come
    // (the profiles read before the first run, or only after some); the stored profiles of
    // another list are not the list's, and what was grouped with them is not used.
    const auto stored = std::make_shared<const StoredProfiles>(StoredProfiles{fingerprintChannels(live), profiles});
    const QList<ChannelPtr> otherLive(live.crbegin(), live.crend());
    const auto otherStored =
        std::make_shared<const StoredProfiles>(StoredProfiles{fingerprintChannels(otherLive), classifyChannels(otherLive)});
    for (const bool late : {false, true}) {
        for (const auto& given : {stored, otherStored}) {
            SCOPED_TRACE(testing::Message() << "late " << late << ", the list's " << (given == stored));
            std::atomic<int> asked = 0;
            LiveListAhead ahead(edits, [&]() -> std::shared_ptr<const StoredProfiles> {
                return !late || ++asked > 2 ? given : nullptr;
            });
            aheadHandOver(ahead, live, 4096, live.size());
            const std::optional<LiveListAhead::Ready> ready = ahead.finish(live);
            ASSERT_TRUE(ready);
            EXPECT_EQ(bool(ready->profiles), given == stored);
            const ChannelProfileList& finishing = ready->profiles ? *ready->profiles : profiles;
            EXPECT_EQ(aheadOrganizationText(*ready->prepared->finish(guide, QStringLiteral("ES"), finishing)), whole);
        }
    }

    // Through a job: the same organized catalogue as a job that prepares the list itself.
    auto playlist = std::make_shared<const Playlist>(live);
    OrganizeJobInput input;
    input.playlist = playlist;
    input.edits = edits;
    input.deviceCountry = QStringLiteral("ES");
    input.label = [](const QString& key) { return key; };
    input.keptProfiles = std::make_shared<const ChannelProfileList>(profiles);
    const OrganizeJobResultPtr plain = runOrganizeJob(input);
    LiveListAhead ahead(edits);
    aheadHandOver(ahead, live, 4096, live.size());
    input.prepared = ahead.finish(live)->prepared;
    const OrganizeJobResultPtr made = runOrganizeJob(input);
    ASSERT_TRUE(plain && made);
    EXPECT_EQ(aheadOrganizationText(*made->organization), aheadOrganizationText(*plain->organization));
    EXPECT_EQ(made->playlist->catalog().liveCategories.size(), plain->playlist->catalog().liveCategories.size());
}

// What was handed over is only used for the very list it was: any other gives nothing.
TEST(LiveListAhead, RunsThatAreNotTheListReadGiveNothing)
{
    const QList<ChannelPtr> live = aheadLiveChannels(9000);
    QList<ChannelPtr> other = live;
    other[4500] = aheadLiveChannels(4501).constLast();
    struct Case {
        const char* what;
        std::function<void(LiveListAhead&)> handOver;
    };
    const Case cases[] = {
        {"nothing handed over", [](LiveListAhead&) {}},
        {"a run left out", [&](LiveListAhead& a) {
             a.add(9000, 0, live.mid(0, 4096));
             a.add(9000, 8192, live.mid(8192));
         }},
        {"the list read is longer", [&](LiveListAhead& a) { a.add(9000, 0, live.mid(0, 8999)); }},
        {"another channel in a run", [&](LiveListAhead& a) { aheadHandOver(a, other, 4096, 9000); }},
        {"runs of lists of different lengths", [&](LiveListAhead& a) {
             a.add(9000, 0, live.mid(0, 4096));
             a.add(9500, 4096, live.mid(4096));
         }},
        {"a run beyond the most", [&](LiveListAhead& a) { a.add(100, 0, live); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveListAhead ahead{ChannelEdits()};
        c.handOver(ahead);
        EXPECT_FALSE(ahead.finish(live));
    }
    // Dropped while runs are queued: nothing waits for them.
    auto dropped = std::make_unique<LiveListAhead>(ChannelEdits());
    aheadHandOver(*dropped, live, 64, 9000);
    dropped.reset();
}

// Runs read out of order and on several threads are put together in list order: guide ids shared
// across runs join their copies, an id that a dozen channels or more carry across runs joins
// none, and names join across runs, as in the whole list.
TEST(LiveListAhead, RunsReadInAnyOrderJoinAsTheWholeList)
{
    QList<ChannelPtr> live = aheadLiveChannels(6000);
    // One id on 12 channels and one on 13, spread over the list.
    for (int i = 0; i < 25; ++i) {
        ChannelFields fields = live[i * 240 + 1]->fields();
        fields.tvgId = i < 12 ? QStringLiteral("dozen.tv") : QStringLiteral("package.tv");
        live[i * 240 + 1] = Channel::create(fields);
    }
    const ChannelEdits edits = ChannelEdits().withRename(contentKey(*live[4000]), QStringLiteral("Mine"));
    const auto profiles = std::make_shared<const ChannelProfileList>(classifyChannels(live));
    const QString whole = aheadOrganizationText(*organizeLive(live, edits, {}, QStringLiteral("ES"), *profiles));
    constexpr qsizetype run = 500;
    LiveChannelsAhead ahead(edits);
    {
        // Last run first, the others from two threads at once, grouped by name as they come.
        ahead.read(5500, live.mid(5500));
        ahead.nameWith(profiles);
        std::thread odd([&] {
            for (qsizetype from = 5000; from >= 0; from -= 2 * run) ahead.read(from, live.mid(from, run));
        });
        for (qsizetype from = 4500; from >= 0; from -= 2 * run)
            ahead.read(from, live.mid(from, run));
        odd.join();
    }
    PreparedLiveOrganization prepared(live, ahead);
    EXPECT_EQ(aheadOrganizationText(*prepared.finish({}, QStringLiteral("ES"), *profiles)), whole);

    LiveChannelsAhead gap{ChannelEdits()};
    gap.read(0, live.mid(0, run));
    gap.read(2 * run, live.mid(2 * run));
    EXPECT_THROW(PreparedLiveOrganization(live, gap), std::logic_error);
}
