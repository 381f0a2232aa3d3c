/*
 * Runs the home's questions, reminders and notices without QML, with scripted dialogs that record
 * what was asked and give the answer a test has set. A rebuild of the home state drives the
 * questions, so the tests mark it dirty and let the event loop turn before they count. Offers of a
 * complete list come first, then the panel's guide, then the view choice, and an unanswered one
 * holds back those after it. Answers and notices are checked through the shared controller, store
 * and local server. One test uses the real dialogs object alone, to pin how its signals and
 * answers fit together.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/models/library_keys.h"
#include "tests/app/screens/home/home_notices_fixture.h"

using namespace std::chrono_literals;

namespace {

// The title doubles as the channel's name. The key decides whether the reminder finds a channel in
// the loaded list, and the title tells the alerts apart.
ProgrammeReminder noticesReminder(const QString& channelKey, const QString& title)
{
    ProgrammeReminder reminder;
    reminder.channelKey = channelKey;
    reminder.channelName = title;
    reminder.title = title;
    return reminder;
}

} // namespace

TEST_F(HomeNoticesTest, TheCompleteListIsAskedInSourceOrderAndOncePerSource)
{
    // The answer false keeps the basic list. It has to be set before the start, because the first
    // question comes with the home's first rebuild.
    dialogs.completeListAnswer = false;
    startWith({panelLink("a", "m3u"), panelLink("b", "m3u")}, QStringLiteral("a"));
    // "a" kept its basic list: that answer lets "b" be asked at the next rebuild.
    ASSERT_TRUE(spinUntil([&] { return dialogs.completeListAsked.size() == 2; }));
    EXPECT_EQ(dialogs.completeListAsked, (QStringList{"Lista a", "Lista b"}));
    // With both basic lists kept, no source offers a complete one, which is what the guide's
    // question was waiting for.
    EXPECT_FALSE(controller->sourceOfferingCompleteList());
    // Only then the panel's guide of the selected one, which no longer offers the complete list.
    turn();
    EXPECT_EQ(dialogs.panelGuideAsked, QStringList{"Lista a"});
}

TEST_F(HomeNoticesTest, AQuestionClosedWithoutAnAnswerIsNotAskedAgainWhileTheHomeLives)
{
    // An empty answer stands for a dialog closed without a choice, which is different from false:
    // nothing is stored on the source.
    dialogs.completeListAnswer = std::nullopt;
    HomeController& h = startWith({panelLink("a", "m3u"), panelLink("b", "m3u")}, QStringLiteral("a"));
    // Each round is another rebuild, and so another chance to ask by mistake.
    for (int i = 0; i < 3; ++i) {
        h.markDirty();
        turn();
    }
    // "b" is not asked either: the unanswered "a" comes first in source order and still has its
    // offer open.
    EXPECT_EQ(dialogs.completeListAsked, QStringList{"Lista a"});
    // Nor the view choice, which waits for that answer.
    EXPECT_EQ(dialogs.homeViewAsked, 0);
    // A new home state asks again: the condition still holds.
    home.reset();
    // What was already asked is remembered by the home state and not stored. A new one over the
    // same controller starts with "a" again.
    startHome();
    EXPECT_EQ(dialogs.completeListAsked, (QStringList{"Lista a", "Lista a"}));
}

TEST_F(HomeNoticesTest, ThePanelGuideWaitsWhileAnySourceOffersTheCompleteList)
{
    dialogs.completeListAnswer = std::nullopt;
    dialogs.panelGuideAnswer = true;
    // "a" already has the complete type, so it can only be offered the guide. "b" has the basic
    // type and is offered the complete list.
    HomeController& h = startWith({panelLink("a", "m3u_plus"), panelLink("b", "m3u")}, QStringLiteral("a"));
    EXPECT_EQ(dialogs.completeListAsked, QStringList{"Lista b"});
    EXPECT_TRUE(dialogs.panelGuideAsked.isEmpty());

    // The answer for "b" is given to the controller directly, since a question closed without an
    // answer is not repeated by this home state. The rebuild that follows then finds the way free
    // for the guide.
    runTask(controller->keepBasicList(QStringLiteral("b")));
    h.markDirty();
    turn();
    EXPECT_EQ(dialogs.panelGuideAsked, QStringList{"Lista a"});
    // Accepted: stored on the source, so nothing offers it any more.
    ASSERT_TRUE(spinUntil([&] { return !controller->sourceOfferingPanelGuide(); }));
}

TEST_F(HomeNoticesTest, TheViewChoiceWaitsForEntriesAnsweredOffersAndAnUncoveredHome)
{
    // A list without entries does not load.
    server.route("/a.m3u", HttpResponse::text("#EXTM3U\n"));
    storeSources({link("a", "/a.m3u")}, QStringLiteral("a"));
    make();
    runTask(controller->init());
    ASSERT_TRUE(settled(PlaylistPhase::error));
    HomeController& h = startHome();
    EXPECT_EQ(dialogs.homeViewAsked, 0);

    // Entries, but another page covers the home: skipped, and tried again later.
    server.route("/a.m3u", HttpResponse::text(channelList(4)));
    // Covered before the reload, so that the first rebuild with entries already finds the home out
    // of sight.
    h.setFullscreenOpen(true);
    runTask(controller->reload());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_EQ(dialogs.homeViewAsked, 0);
    // A skipped attempt leaves nothing behind: no question under way and no stored view.
    EXPECT_FALSE(h.askingHomeView);
    EXPECT_FALSE(store->getString(QStringLiteral("home_view")));

    h.setFullscreenOpen(false);
    // The answer has to be in place before the rebuild that asks for it.
    dialogs.homeViewAnswer = HomeViewStyle::classic;
    h.markDirty();
    turn();
    EXPECT_EQ(dialogs.homeViewAsked, 1);
    EXPECT_EQ(store->getString(QStringLiteral("home_view")), "classic");
    h.markDirty();
    turn();
    // The stored view settles the question, so the count stays at 1 after another rebuild.
    EXPECT_EQ(dialogs.homeViewAsked, 1);
}

TEST(HomeDialogsTest, TheScreensAnswersAndNoneWithoutAScreen)
{
    HomeDialogs dialogs;
    // Nothing listens: no answer at once.
    EXPECT_EQ(runTask(dialogs.askCompleteList(QStringLiteral("Casa"))), std::nullopt);
    // Both calls finish with no value, so a home without a screen is not left waiting for an
    // answer.
    EXPECT_EQ(runTask(dialogs.showHomeViewChoice()), std::nullopt);

    QStringList asked;
    QObject::connect(&dialogs, &HomeDialogs::completeListRequested,
                     [&](const QString& name) { asked.append(name); });
    QObject::connect(&dialogs, &HomeDialogs::panelGuideRequested,
                     [&](const QString& name) { asked.append(name); });
    QObject::connect(&dialogs, &HomeDialogs::homeViewChoiceRequested,
                     [&] { asked.append(QStringLiteral("view")); });
    struct Case {
        const char* name;
        QVariant answer;
        std::optional<bool> expected;
    };
    for (const Case& c :
         {Case{"yes", true, true}, Case{"no", false, false}, Case{"closed", QVariant(), std::nullopt}}) {
        // A QCoro task starts running when it is called, so the question is already pending when
        // the next line answers it. Awaiting the task first would wait for an answer that nothing
        // gives.
        QCoro::Task<std::optional<bool>> asking = dialogs.askPanelGuide(QStringLiteral("Casa"));
        dialogs.answerPanelGuide(c.answer);
        EXPECT_EQ(runTask(std::move(asking)), c.expected) << c.name;
    }
    // The view choice closed without confirming answers enhanced.
    for (const auto& [answer, expected] : {std::pair{QStringLiteral("classic"), HomeViewStyle::classic},
                                           std::pair{QString(), HomeViewStyle::enhanced}}) {
        // Unlike the offers, where closing gives no value, an empty string here becomes a real
        // choice, which the home can store.
        QCoro::Task<std::optional<HomeViewStyle>> showing = dialogs.showHomeViewChoice();
        dialogs.answerHomeView(answer);
        EXPECT_EQ(runTask(std::move(showing)), expected);
    }
    // Three rounds of the guide and two of the view choice. The two calls made before the
    // connections left no trace.
    EXPECT_EQ(asked, (QStringList{"Casa", "Casa", "Casa", "view", "view"}));
}

TEST_F(HomeNoticesTest, DueRemindersComeOneAtATimeAndAMissingChannelOnlyDismisses)
{
    // With a view already stored, the view choice does not come between the reminders.
    runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    startLoaded();
    // The fixture sets this pointer when the controller makes its reminder store, so it is null
    // until then.
    ASSERT_TRUE(reminders);
    const ChannelPtr present = home->index()->catalog().live.at(2);
    // No channel in the list has the first key. The second is computed from a loaded channel and
    // therefore matches.
    reminders->pending = {noticesReminder(QStringLiteral("live:gone"), QStringLiteral("Gone")),
                          noticesReminder(contentKey(*present), QStringLiteral("Here"))};
    dialogs.watchAnswer = true;
    // The first pending first; each dismissed before the next opens; watching a channel the list
    // lacks selects nothing.
    QList<int> pendingWhenShown;
    QObject::connect(home.get(), &HomeController::rebuilding, [&] {
        // Takes one sample for a newly shown alert, at the next rebuild. Two reminders are pending
        // at first, so a first sample of 1 means that "Gone" was dismissed before that rebuild.
        if (dialogs.alertsShown.size() > pendingWhenShown.size())
            pendingWhenShown.append(int(reminders->pending.size()));
    });
    home->markDirty();
    ASSERT_TRUE(spinUntil([&] { return dialogs.alertsShown.size() == 2; }));
    EXPECT_EQ(dialogs.alertsShown[0].title, "Gone");
    EXPECT_EQ(dialogs.alertsShown[1].title, "Here");
    EXPECT_EQ(pendingWhenShown.first(), 1);
    EXPECT_TRUE(reminders->pending.isEmpty());
    // Both alerts were answered with watch, yet only the channel that exists reached the player.
    ASSERT_EQ(engineLog->requests.size(), 1);
    EXPECT_EQ(engineLog->requests[0].url, present->url());
    ASSERT_TRUE(home->selected());
    EXPECT_EQ(home->selected()->url(), present->url());
}

TEST_F(HomeNoticesTest, TheLimitedNoticeCountsTheLoadedListInTheLanguagesNumbers)
{
    QList<ChannelPtr> kept;
    for (int i = 0; i < 1000; ++i)
        kept.append(homeTestEntry(QStringLiteral("http://127.0.0.1:9/ch/%1.ts").arg(i)));
    snapshot = std::make_shared<NoticesSnapshotCache>();
    snapshot->folder = path(QStringLiteral("playlists"));
    // 1,000 entries kept and 1,500 omitted make the 2,500 in the text.
    snapshot->playlist = std::make_shared<Playlist>(kept, 1500);
    // The refused download leaves the saved copy as the list on show, and its omitted count is
    // what the notice reads.
    server.route("/a.m3u", HttpResponse::text("busy", 503));
    storeSources({link("a", "/a.m3u")}, QStringLiteral("a"));
    make();
    runTask(controller->init());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    startHome();
    ASSERT_TRUE(notices().limitedVisible());
    EXPECT_EQ(notices().limitedText(), "Your list has 2,500 channels; this device can show 1,000.");
    // The text is put together when it is asked for, so exchanging the language shows at once,
    // without a rebuild. German groups digits with a point.
    texts = &lookupAppLocalizations(AppLocale::fromTag(u"de"));
    EXPECT_TRUE(notices().limitedText().contains(QStringLiteral("2.500")))
        << notices().limitedText().toStdString();
}

TEST_F(HomeNoticesTest, TheIntroShowsOnlyWhileOrganizedAndItsButtonsStoreThatItWasSeen)
{
    startLoaded();
    EXPECT_FALSE(notices().introVisible());
    organizer->set(true, organizedGroups({}));
    turn();
    EXPECT_TRUE(notices().introVisible());
    // Created after the banner came up, so it counts only the signals from the dismissal on.
    QSignalSpy changes(&notices(), &HomeNotices::changed);
    notices().dismissIntro();
    turn();
    EXPECT_EQ(store->getString(QStringLiteral("organizer_intro_seen")), "yes");
    EXPECT_FALSE(notices().introVisible());
    EXPECT_GE(changes.size(), 1);
}

TEST_F(HomeNoticesTest, SyncRetryReloadsAndDismissClears)
{
    HomeController& h = startLoaded();
    // Changed only after a good load, so the reload fails with a list still there to show.
    server.route("/a.m3u", HttpResponse::text("busy", 503));
    runTask(controller->reload());
    turn();
    ASSERT_TRUE(notices().syncVisible());
    EXPECT_TRUE(notices().syncText().startsWith(
        QStringLiteral("We couldn’t update your playlist. Showing the last copy (")))
        << notices().syncText().toStdString();
    // The notice has two parts: the sentence with the time of the copy, then the controller's own
    // message about the failure.
    EXPECT_TRUE(notices().syncText().endsWith(controller->syncNoticeMessage()));

    const int requests = server.requestCount("/a.m3u");
    notices().retrySync();
    // Cleared at once, and set again by the new failure.
    EXPECT_FALSE(notices().syncVisible());
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/a.m3u") > requests; }));
    ASSERT_TRUE(spinUntil([&] { return notices().syncVisible(); }));
    notices().dismissSync();
    turn();
    EXPECT_FALSE(notices().syncVisible());
    Q_UNUSED(h);
}
