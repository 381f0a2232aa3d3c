/*
 * Runs the channel-editing dialog with scripted answers and checks the edits it leaves in an
 * in-memory store. The fixture organizes a small playlist first; a test then usually calls run,
 * which loads the answers, drives organizeChannel to its end and decodes what was stored. Edits
 * stay in the store between the runs of one test, so later expectations build on earlier ones. Two
 * tests go another way: one deletes the question object while it is being waited on, the other
 * asks the merge picker's matcher directly.
 */
#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include <deque>

#include "app/organize/channel_organizer.h"
#include "app/l10n/app_localizations.h"
#include "app/stores/memory_store.h"
#include "app/screens/organize/organizer_ui.h"
#include "core/models/library_keys.h"
#include "tests/support/run_task.h"

namespace {

// The value under a key of an edits map, or an empty one.
template <class Map> auto organizeUiValue(const Map& map, const QString& key)
{
    // The lookup gives a pointer, null for a missing key. The fallback is a default-made value of
    // the map's own value type, so calls can nest: a missing channel gives an empty inner map, and
    // the lookup in that gives an empty string.
    const auto* found = map.find(key);
    return found ? *found : std::remove_cvref_t<decltype(*found)>();
}

const AppLocalizations& organizeUiL10n()
{
    return *appLocalizationsFor(u"en");
}

ChannelPtr organizeUiChannel(const QString& name, const QString& group, int id)
{
    ChannelFields fields;
    fields.name = name;
    fields.group = group;
    // The id goes into the address alone, so channels with the same name or group still differ by
    // URL.
    fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(id);
    return Channel::create(fields);
}

// Answers the dialog's questions from a script, noting what was asked.
class ScriptedOrganizeQuestions : public QObject, public OrganizeQuestions {
public:
    std::deque<std::optional<QString>> answers; // in the order of the questions
    QStringList asked;
    QList<OrganizeAction> offered;
    QStringList categories;
    QString currentCategory;
    QString textInitial;

    std::optional<QString> next()
    {
        // A script that has run out answers like a dismissed question; calling front() on an empty
        // deque would be undefined.
        if (answers.empty()) return std::nullopt;
        std::optional<QString> a = answers.front();
        answers.pop_front();
        return a;
    }
    QCoro::Task<std::optional<OrganizeAction>> chooseAction(OrganizeChannelSubject, QList<OrganizeAction> actions,
                                                            std::optional<bool>) override
    {
        asked << "action";
        offered = actions;
        const std::optional<QString> a = next();
        // The script gives actions by name. A dismissal must skip the name lookup, since there is
        // no string to read.
        co_return a ? organizeActionNamed(*a) : std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseCategory(QStringList keys, QString current) override
    {
        asked << "category";
        categories = keys;
        currentCategory = current;
        co_return next();
    }
    QCoro::Task<std::optional<QString>> chooseChannel(OrganizeChannelSubject) override
    {
        asked << "channel";
        co_return next();
    }
    QCoro::Task<std::optional<QString>> askText(QString, QString, QString initial) override
    {
        asked << "text";
        textInitial = initial;
        co_return next();
    }
};

class OrganizeUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting is stored before the first apply, and the country source is a constant, so
        // the grouping starts from the same inputs in each test.
        runTask(store->setString("organizer_enabled", "on"));
        organizer->setCountrySource([] { return std::optional<QString>("US"); });
        // Channels 0 and 2 are the two copies of one entry: the tests expect a split for channel 0
        // and a reset after an edit to channel 2. Tests address channels by index, so the order of
        // this list matters.
        playlist = std::make_shared<const Playlist>(QList<ChannelPtr>{
            organizeUiChannel("US: ESPN HD", "USA | Deportes", 1),
            organizeUiChannel("CNN International", "News", 2),
            organizeUiChannel("US: ESPN", "US Sports", 3),
            organizeUiChannel("Zeta Uno", "Varios", 4),
        });
        organize();
    }
    void organize()
    {
        // The first apply starts the work and the wait lets it finish. The same call is then
        // repeated before the organization is read. The assertions leave only this helper when
        // they fail, not the test that called it.
        organizer->apply(playlist, "S1_key", nullptr, organizeUiL10n(), "S1");
        ASSERT_TRUE(spinUntil([&] { return !organizer->busy(); }, std::chrono::seconds(30)));
        organizer->apply(playlist, "S1_key", nullptr, organizeUiL10n(), "S1");
        ASSERT_TRUE(organizer->organization());
    }
    const ChannelPtr& live(int i) const { return playlist->catalog().live[i]; }
    // The edits maps are keyed by this value, not by the index or the name.
    QString key(int i) const { return contentKey(*live(i)); }

    // Runs the dialog for the channel with the scripted answers; answers the stored edits.
    ChannelEdits run(int channel, std::deque<std::optional<QString>> answers, bool withFavorite = false)
    {
        questions.answers = std::move(answers);
        // Only the answers and the list of questions start afresh. The offered actions, the
        // categories and the initial text keep what the last question wrote, so they have to be
        // read right after the run that asked for them.
        questions.asked.clear();
        std::optional<OrganizeFavoriteHook> favorite;
        if (withFavorite) favorite = OrganizeFavoriteHook{false, [this] { ++favoriteToggles; }};
        // The script object is passed twice: as the object whose life the dialog depends on, and
        // as the one that answers.
        runTask(organizeChannel(&questions, questions, organizer.get(), live(channel), favorite, &organizeUiL10n()));
        // Reading back through the store checks the written text too, not just the organizer's
        // state in memory.
        return ChannelEdits::decode(store->getString("organizer_edits_S1"));
    }

    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::unique_ptr<ChannelOrganizer> organizer =
        std::make_unique<ChannelOrganizer>(store, std::make_shared<NoOrganizerProfileCache>());
    PlaylistPtr playlist;
    ScriptedOrganizeQuestions questions;
    int favoriteToggles = 0;
};

} // namespace

TEST_F(OrganizeUiTest, TheActionsFollowTheEntryAndItsEdits)
{
    using A = OrganizeAction;
    run(1, {std::nullopt});
    EXPECT_EQ(questions.offered, (QList<A>{A::rename, A::move, A::hide, A::merge})) << "one copy: no split";
    run(0, {std::nullopt}, true);
    EXPECT_EQ(questions.offered, (QList<A>{A::favorite, A::rename, A::move, A::hide, A::split, A::merge}));
    // An edit made on the other copy of the channel offers the reset.
    runTask(organizer->editSource("S1", [&](const ChannelEdits& e) { return e.withRename(key(2), "Deportes"); }));
    run(0, {std::nullopt});
    EXPECT_TRUE(questions.offered.contains(A::reset));
    EXPECT_EQ(questions.asked, QStringList{"action"}) << "dismissed: nothing more asked";
    // Favorite calls the hook and stores nothing: the single rename is the one made on channel 2
    // above.
    EXPECT_EQ(run(0, {"favorite"}, true).rename().size(), 1);
    EXPECT_EQ(favoriteToggles, 1);
}

TEST_F(OrganizeUiTest, EachAnswerMakesItsEdit)
{
    // Taken before any edit, so the clean name and the genre below are the channel's own and can
    // serve later to undo a rename or a move.
    const LiveEntryPtr cnn = organizer->organization()->entryOf(*live(1));
    const QString cleanName = cnn->profile.cleanName();
    const QString ownGenre = cnn->profile.categoryKey(ChannelDimension::genre).value_or("?");

    EXPECT_EQ(organizeUiValue(run(1, {"rename", "My CNN"}).rename(), key(1)), "My CNN");
    EXPECT_EQ(questions.textInitial, cnn->name);
    EXPECT_FALSE(run(1, {"rename", cleanName}).rename().contains(key(1))) << "the clean name removes the rename";

    EXPECT_EQ(organizeUiValue(organizeUiValue(run(1, {"move", "genre:sports"}).move(), key(1)), "genre"), "genre:sports");
    EXPECT_EQ(questions.currentCategory, ownGenre);
    EXPECT_FALSE(questions.categories.contains("genre:adult"));
    EXPECT_FALSE(run(1, {"move", ownGenre}).move().contains(key(1))) << "its own category removes the move";
    // The marker in place of a category leads to a third question, and the typed name is stored
    // with a prefix: Mine becomes text:Mine.
    EXPECT_EQ(organizeUiValue(organizeUiValue(run(1, {"move", organizeNewCategoryMarker, "Mine"}).move(), key(1)), "genre"),
              "text:Mine");
    EXPECT_EQ(questions.asked, (QStringList{"action", "category", "text"}));
    // The name dismissed: nothing moves.
    const ChannelEdits before = ChannelEdits::decode(store->getString("organizer_edits_S1"));
    // The whole set of edits is compared, so the move to text:Mine from the run above must survive
    // each dismissal.
    EXPECT_EQ(run(1, {"move", organizeNewCategoryMarker, std::nullopt}), before);
    EXPECT_EQ(run(1, {"rename", std::nullopt}), before);
    EXPECT_EQ(run(1, {"merge", std::nullopt}), before);

    EXPECT_TRUE(run(3, {"hide"}).hide().contains(key(3)));
    EXPECT_EQ(organizeUiValue(run(1, {"merge", key(3)}).merge(), key(1)), key(3));
    // The split is asked for channel 0 but is stored under the keys of both copies, 0 and 2.
    const ChannelEdits split = run(0, {"split"});
    EXPECT_TRUE(split.split().contains(key(0)));
    EXPECT_TRUE(split.split().contains(key(2)));

    // By now channel 1 has a move and a merge, and channel 3 is hidden. The reset clears the first
    // two and leaves the hide.
    const ChannelEdits reset = run(1, {"reset"});
    EXPECT_FALSE(reset.touches(key(1)));
    EXPECT_TRUE(reset.touches(key(3))) << "other channels keep their edits";
}

TEST_F(OrganizeUiTest, AScreenGoneWhileADialogIsOpenMakesNoEdit)
{
    // The dialog waits for its first answer on the event loop; the screen goes meanwhile.
    class SlowQuestions : public ScriptedOrganizeQuestions {
    public:
        // The object is deleted during this wait, so nothing after it may use a member; the answer
        // is a plain literal.
        QCoro::Task<std::optional<QString>> askText(QString, QString, QString) override
        {
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            co_return QStringLiteral("Late");
        }
    };
    auto slow = std::make_unique<SlowQuestions>();
    slow->answers = {"rename"};
    // A QCoro task starts running when it is called, so the action is already answered and the
    // text question is waiting when this returns.
    QCoro::Task<void> running =
        organizeChannel(slow.get(), *slow, organizer.get(), live(1), std::nullopt, &organizeUiL10n());
    slow.reset();
    // The condition is never true, so the event loop turns for the full 200 ms, well past the 50
    // ms after which the late answer comes.
    spinUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(store->getString("organizer_edits_S1"));
}

TEST_F(OrganizeUiTest, TheMergePickerFoldsMatchesAndLeavesOutTheMergedEntry)
{
    QList<ChannelPtr> many;
    for (int i = 0; i < 150; ++i)
        many.append(organizeUiChannel(QStringLiteral("Canal Ñandú %1").arg(i), "Varios", 100 + i));
    playlist = std::make_shared<const Playlist>(many);
    // Replaces the organization made in SetUp with one for the new playlist.
    organize();
    const LiveOrganizationPtr organization = organizer->organization();
    const LiveEntryPtr merging = organization->entries().first();
    OrganizeMergeMatcher matcher(organization, merging);
    const QList<LiveEntryPtr> all = matcher.matches(u"");
    // The list is cut at 60, although 149 other entries could match an empty query.
    ASSERT_EQ(all.size(), 60);
    EXPECT_FALSE(all.contains(merging));
    EXPECT_EQ(all.first(), organization->entries()[1]);
    // Spaces in front, upper case and missing accents do not prevent a match. Canal Ñandú 114 is
    // not among the 11, since its number does not begin with 14.
    EXPECT_EQ(matcher.matches(u"  NANDU 14").size(), 1 + 10) << "14 and 140 to 149";
    EXPECT_TRUE(matcher.matches(u"zzz").isEmpty());
}
