/*
 * Checks what happens between choosing an entry and playing it: resume point, PIN, history,
 * zapping, other sources, pop-out windows, the floating window and the fullscreen route. The
 * fixture starts a home whose organizer, coordinator and route the test controls. A test selects
 * an entry, lets pending work run with turn() or opened(), and reads the results from the engine
 * log, the library, the dialogs and the home. The route is a coroutine that stays suspended until
 * closeRoute() or the removal of its page completes it, so code waiting for it goes on only then.
 */
#include <QQmlContext>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/player/pip/pip_coordinator.h"
#include "app/screens/home/selection_routine.h"
#include "core/models/library_keys.h"
#include "core/util/async_result.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

namespace {

// No kind is passed on: apart from the name, the live and movie builders below differ just in the
// URL's path.
ChannelPtr selectionEntry(const QString& url, const QString& name,
                          std::optional<QString> group = std::nullopt)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    fields.group = std::move(group);
    return Channel::create(fields);
}

// The group matters for the parental lock: the tests pass XXX to get an entry that asks for the
// PIN.
ChannelPtr selectionLive(int n, std::optional<QString> group = std::nullopt)
{
    return selectionEntry(QStringLiteral("http://panel.test:8080/live/user/pass/%1.ts").arg(n),
                          QStringLiteral("Live %1").arg(n), std::move(group));
}

ChannelPtr selectionMovie(int n)
{
    return selectionEntry(QStringLiteral("http://panel.test:8080/movie/user/pass/%1.mkv").arg(n),
                          QStringLiteral("Movie %1").arg(n));
}

} // namespace

// The home over the fixture's services, with an organizer the test organizes, a coordinator of
// its own and a fullscreen route that stays open until the test closes it.
class SelectionRoutineTest : public HomeControllerTest {
protected:
    // Shared with the controller through services(), so a test can switch it on or regroup it
    // while the home is running.
    std::shared_ptr<FakeOrganizer> organizer = std::make_shared<FakeOrganizer>();
    PipCoordinator pip{std::make_unique<NoPipPlatform>()};
    // Copied when homeServices() runs, so a test has to set it before it starts the home.
    bool lite = false;
    // Each request that reached the route, in order; its size tells how many routes were opened.
    QList<PlayerFullscreenRequest> routes;
    // The ending of the latest route. Opening another replaces it, so closeRoute() acts on the
    // newest.
    std::shared_ptr<AsyncResult<bool>> route;
    // Null except in the test with a real StackView; while it is null no page is pushed.
    QPointer<QObject> navigator;

    AppControllerServices services() override
    {
        AppControllerServices s = HomeControllerTest::services();
        s.organizer = organizer;
        return s;
    }

    HomeServices homeServices() override
    {
        HomeServices s = HomeControllerTest::homeServices();
        s.pip = &pip;
        s.lite = lite;
        // Only forwards to a static coroutine. The captures of a lambda that is itself a coroutine
        // stay in the lambda object, which would then have to outlive the suspended route;
        // parameters are copied into the coroutine's frame.
        s.fullscreenRoute = [this](PlayerFullscreenRequest request) {
            return openRoute(this, std::move(request));
        };
        return s;
    }

    // The route's stand-in: the test ends it, or, over a navigator, pops the page it pushed.
    static QCoro::Task<bool> openRoute(SelectionRoutineTest* test, PlayerFullscreenRequest request)
    {
        test->routes.append(request);
        // A local copy, because test->route may belong to a later route by the time this one ends.
        auto ending = AsyncResult<bool>::make();
        test->route = ending;
        if (QObject* navigator = test->navigator) {
            QVariant page;
            QMetaObject::invokeMethod(navigator, "pushStandIn", Q_RETURN_ARG(QVariant, page));
            // Popping the page destroys it, and that ends the route as closed, not parked.
            if (QObject* item = page.value<QObject*>())
                QObject::connect(item, &QObject::destroyed, [ending] { ending->complete(false); });
        }
        auto waiting = ending->wait();
        const std::optional<bool> parked = co_await waiting;
        // An ending without a value counts as closed.
        co_return parked.value_or(false);
    }

    void closeRoute(bool parked = false)
    {
        ASSERT_TRUE(route);
        // The turn afterwards lets the code that awaited the route do its clean-up before the test
        // looks at the home.
        route->complete(parked);
        turn();
    }

    HomeController& startClassic()
    {
        // The view is stored before the home loads; in the classic one, selecting plays in the
        // preview and opens no route.
        runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
        return startLoaded();
    }

    SelectionRoutine& routine() { return home->selection(); }

    // The engine of the last selection opens with that state.
    void opened(PlaybackState state = homeTestPlaying(1s, 0ms))
    {
        // The first turn lets the selection get as far as its engine, so that last() is the new
        // one; the second delivers the engine's state to the player.
        turn();
        engines.last()->succeed(state);
        turn();
    }

    int requests() const { return int(engineLog->requests.size()); }
    // Keys of source a, latest first: tests compare first() with the entry they have just
    // selected.
    QStringList historyKeys()
    {
        QStringList keys;
        for (const HistoryEntry& item : library.history(QStringLiteral("a")).entries())
            keys.append(item.key);
        return keys;
    }
};

TEST_F(SelectionRoutineTest, TheResumePointIsThreeSecondsBeforeTheSavedPositionOfAnEntryInProgress)
{
    startClassic();
    struct Case {
        const char* name;
        ChannelPtr entry;
        std::chrono::milliseconds position;
        bool ended;
        std::chrono::milliseconds expected;
    };
    // 15 s less 3 s gives 12 s, but 14 s gives 0 and not 11 s, so the step back starts at 15 s. A
    // completed entry and a live one start at 0 whatever position was saved.
    const QList<Case> cases{
        {"an hour in", selectionMovie(1), 1h + 10s, false, 1h + 7s},
        {"at 15 s", selectionMovie(2), 15s, false, 12s},
        {"at 14 s", selectionMovie(3), 14s, false, 0ms},
        {"completed", selectionMovie(4), 2h, true, 0ms},
        {"live", selectionLive(5), 20min, false, 0ms},
    };
    for (const Case& c : cases) {
        // Saved under contentKey(), the key by which resumePoint() has to find it again.
        runTask(library.recordProgress("a", contentKey(*c.entry), 2h, c.ended, true, c.position));
        EXPECT_EQ(routine().resumePoint(*c.entry), c.expected) << c.name;
    }
    // And the player starts there.
    routine().select(cases[0].entry);
    turn();
    ASSERT_EQ(requests(), 1);
    EXPECT_EQ(engineLog->requests[0].startAt, 1h + 7s);
}

TEST_F(SelectionRoutineTest, ADetachedEntryIsIgnoredAndAParkedPlayerStays)
{
    startClassic();
    const ChannelPtr playing = selectionLive(1);
    routine().select(playing);
    opened();
    pip.park(&home->player(), false);
    ASSERT_TRUE(pip.parked());

    const ChannelPtr away = selectionLive(2);
    // The launcher's set holds the URLs open in pop-out windows, and that is what makes an entry
    // detached.
    launcher.set({away->url()});
    routine().select(away);
    turn();
    // The detached check has to come before the parked player is let go; the other way round, a
    // choice that does nothing would still close the floating window.
    EXPECT_TRUE(pip.parked());
    EXPECT_EQ(home->selected(), playing);
    EXPECT_EQ(requests(), 1);
}

TEST_F(SelectionRoutineTest, ThePinDecidesAndAParkedPlayerGoesWhateverItAnswers)
{
    startClassic();
    routine().select(selectionLive(1));
    opened();
    // Locked after the first channel is playing, so the adult entry is the one that meets the PIN.
    parental.setLocked(true);
    const ChannelPtr adult = selectionLive(2, QStringLiteral("XXX"));

    // Refused: the parked player went all the same; nothing plays, nothing is recorded.
    pip.park(&home->player(), false);
    dialogs.pinAnswer = false;
    routine().select(adult);
    turn();
    // The parked player is released before the question is answered, so a refusal does not bring
    // it back.
    EXPECT_FALSE(pip.parked());
    EXPECT_EQ(dialogs.pinMessages, QStringList{texts->parentalPinForThisContent()});
    EXPECT_EQ(requests(), 1);
    EXPECT_NE(home->selected(), adult);
    // One key, that of the channel played at the start: a refused entry must leave no trace in the
    // history.
    EXPECT_EQ(historyKeys().size(), 1);

    // Accepted: it plays and is recorded, even though this PIN dialog leaves the lock on.
    dialogs.pinAnswer = true;
    routine().select(adult);
    turn();
    EXPECT_EQ(dialogs.pinMessages.size(), 2);
    // The dialog's answer is what counts. Checking the lock again afterwards would refuse the
    // entry, because it is still on.
    ASSERT_EQ(requests(), 2);
    EXPECT_EQ(engineLog->requests[1].url, adult->url());
    EXPECT_EQ(home->selected(), adult);
    EXPECT_EQ(historyKeys().first(), contentKey(*adult));
}

TEST_F(SelectionRoutineTest, TheActiveEntryIsNotRestarted)
{
    // Classic on a desktop: nothing at all.
    {
        startClassic();
        const ChannelPtr channel = selectionLive(1);
        routine().select(channel);
        opened();
        // Watches for the request to change the preview's size, which a desktop must not get.
        QSignalSpy toggles(&routine(), &SelectionRoutine::previewFullscreenToggleRequested);
        routine().select(channel);
        turn();
        EXPECT_EQ(requests(), 1);
        EXPECT_TRUE(routes.isEmpty());
        EXPECT_EQ(toggles.size(), 0);

        // On a television the preview goes to or from fullscreen instead.
        TelevisionMode television;
        // No turn() is needed before the check: the signal is sent within select() itself.
        routine().select(channel);
        EXPECT_EQ(toggles.size(), 1);
        EXPECT_EQ(requests(), 1);
    }
    // Gallery (and lite): the fullscreen route, one at a time.
    home.reset();
    // The home is released before the controller, and the new view is stored before both are
    // started again.
    controller.reset();
    runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("enhanced")));
    startLoaded();
    // The log outlives the first home, so it is emptied for the counts below to start from zero.
    engineLog->requests.clear();
    const ChannelPtr channel = selectionLive(1);
    routine().select(channel);
    opened();
    // In this view one selection both starts the player and opens the route.
    ASSERT_EQ(routes.size(), 1);
    routine().select(channel);
    turn();
    EXPECT_EQ(routes.size(), 1);
    EXPECT_EQ(requests(), 1);
    closeRoute();
    // Closing clears the selection, so choosing the same channel again is a fresh start: a second
    // route and a second request. The repeat after that adds neither.
    EXPECT_FALSE(home->selected());
    routine().select(channel);
    opened();
    routine().select(channel);
    turn();
    EXPECT_EQ(routes.size(), 2);
    EXPECT_EQ(requests(), 2);
}

TEST_F(SelectionRoutineTest, ANewEntryRecordsTheOldProgressPlaysFromItsResumePointAndIsRecordedAsWatched)
{
    startClassic();
    const ChannelPtr movie = selectionMovie(1);
    routine().select(movie);
    // 40 s is the position that the next selection has to save for this movie.
    opened(homeTestPlaying(40s, 100min));

    // With the organizer on, a copy is recorded under its channel's primary key.
    const ChannelPtr primary = selectionLive(10);
    const ChannelPtr copy = selectionLive(11);
    // Each inner list is one channel with its copies, and the first of them is the primary.
    organizer->set(true, organizedGroups({{primary, copy}}));
    routine().select(copy);
    turn();
    ASSERT_FALSE(library.progressCalls.isEmpty());
    EXPECT_TRUE(library.progressCalls.last().force);
    EXPECT_EQ(library.progressCalls.last().key, contentKey(*movie));
    // The position is saved as it is; the three seconds come off when it is read back. It has to
    // be taken before the player moves to the copy, or it would belong to the wrong entry.
    EXPECT_EQ(library.progressCalls.last().position, 40s);
    ASSERT_EQ(requests(), 2);
    EXPECT_EQ(engineLog->requests[1].url, copy->url());
    EXPECT_EQ(engineLog->requests[1].startAt, 0ms);
    // The copy itself plays, but the history shows its primary's key, so switching between copies
    // does not fill the list with one channel.
    EXPECT_EQ(historyKeys(), (QStringList{contentKey(*primary), contentKey(*movie)}));
    EXPECT_TRUE(routes.isEmpty());

    // No source selected: it plays, and nothing is recorded.
    runTask(controller->removeSource(QStringLiteral("a")));
    // With both sources gone there is no source id to record under, yet playing does not depend on
    // one. The history of a can still be read and is unchanged.
    runTask(controller->removeSource(QStringLiteral("b")));
    turn();
    ASSERT_FALSE(home->sourceId());
    routine().select(selectionLive(20));
    turn();
    EXPECT_EQ(requests(), 3);
    EXPECT_EQ(historyKeys(), (QStringList{contentKey(*primary), contentKey(*movie)}));
}

TEST_F(SelectionRoutineTest, ZappingWrapsAroundAndLeavesTheChoiceToTheSelection)
{
    startClassic();
    const ChannelPtr first = selectionLive(1);
    const ChannelPtr middle = selectionLive(2);
    const ChannelPtr last = selectionLive(3);
    home->setZapList(QList<ChannelPtr>{first, middle, last});
    struct Case {
        const char* name;
        ChannelPtr from;
        int step;
        ChannelPtr to;
    };
    // With three entries, one step back from index 0 gives index 2, and one forward from index 2
    // gives index 0.
    for (const Case& c : QList<Case>{{"up from the first", first, -1, last},
                                     {"down from the last", last, +1, first},
                                     {"down from the middle", middle, +1, last}}) {
        home->setSelected(c.from);
        routine().zap(c.step);
        // The selection changes within zap(), so no turn() is needed to see it.
        EXPECT_EQ(home->selected(), c.to) << c.name;
    }

    // A list of one: nothing.
    home->setZapList(QList<ChannelPtr>{first});
    home->setSelected(first);
    // The steps above have already made requests, so a list of one is checked against this count,
    // not against zero.
    const int before = requests();
    routine().zap(+1);
    EXPECT_FALSE(routine().canPipStep());
    routine().pipStep(+1);
    turn();
    EXPECT_EQ(requests(), before);

    // A copy that the list does not show steps from its channel's place.
    const ChannelPtr copy = selectionLive(12);
    organizer->set(true, organizedGroups({{first, copy}}));
    home->setZapList(QList<ChannelPtr>{first, middle, last});
    // The copy is not in the list, so its primary is looked up: that is at index 0, and one step
    // on is the middle one.
    home->setSelected(copy);
    routine().zap(+1);
    EXPECT_EQ(home->selected(), middle);

    // A target in a pop-out window keeps the selection; a locked one asks for the PIN.
    launcher.set({last->url()});
    // zap() does not skip a detached target; it hands it to the selection, which ignores it.
    routine().zap(+1);
    EXPECT_EQ(home->selected(), middle);
    launcher.set({});
    const ChannelPtr adult = selectionLive(4, QStringLiteral("XXX"));
    home->setZapList(QList<ChannelPtr>{first, adult});
    home->setSelected(first);
    parental.setLocked(true);
    // A locked target is not skipped either: the step ends at the PIN, and the first channel stays
    // selected.
    routine().zap(+1);
    turn();
    EXPECT_EQ(dialogs.pinMessages.size(), 1);
    EXPECT_EQ(home->selected(), first);
}

TEST_F(SelectionRoutineTest, TheNextLiveChannelSkipsWhatCannotPlayHereAndPipSteppingSkipsOnlyThat)
{
    startClassic();
    parental.setLocked(true);
    const ChannelPtr current = selectionLive(1);
    const ChannelPtr movie = selectionMovie(2);
    const ChannelPtr adult = selectionLive(3, QStringLiteral("XXX"));
    const ChannelPtr away = selectionLive(4);
    const ChannelPtr next = selectionLive(5);
    // A channel whose organized entry is adult is locked too, whatever its group says.
    const ChannelPtr organizedAdult = selectionLive(6);
    // The second argument marks organized entries as adult. This channel has no group, so the mark
    // alone locks it.
    organizer->set(true, organizedGroups({{organizedAdult}}, {organizedAdult}));
    launcher.set({away->url()});

    home->setZapList(QList<ChannelPtr>{current, movie, adult, organizedAdult, away, next});
    // The walk passes the movie (not live), two locked channels and one in a window, and stops at
    // the fifth live one.
    EXPECT_EQ(routine().nextLive(current), next);
    home->setZapList(QList<ChannelPtr>{current, movie, adult, organizedAdult, away});
    // With no playable live channel left the answer is null; the search does not come round to the
    // current one.
    EXPECT_EQ(routine().nextLive(current), nullptr);
    // A movie has no next live channel, even with live entries after it in the list.
    EXPECT_EQ(routine().nextLive(movie), nullptr);

    // Stepping from the floating window takes the movie.
    home->setSelected(current);
    ASSERT_TRUE(routine().canPipStep());
    // Unlike nextLive(), this step does not care about the kind, so the movie right after the
    // current channel is taken.
    routine().pipStep(+1);
    EXPECT_EQ(home->selected(), movie);
    // And backwards past the detached and locked ones, round the end.
    const ChannelPtr otherMovie = selectionMovie(7);
    home->setZapList(QList<ChannelPtr>{current, otherMovie, adult, organizedAdult, away});
    home->setSelected(current);
    // Back from index 0 the step goes round to index 4 (detached), then 3 and 2 (locked), and
    // settles on the movie at index 1.
    routine().pipStep(-1);
    EXPECT_EQ(home->selected(), otherMovie);
    // Locked entries are passed over without a question, where zap() would have asked for the PIN.
    EXPECT_TRUE(dialogs.pinMessages.isEmpty());

    // A locked entry blocks the floating window: the player's, else the selected one.
    EXPECT_FALSE(routine().pipBlocked());
    home->setSelected(organizedAdult);
    // The player still has an unlocked entry, and it comes before the selected one. Once it is
    // stopped, the locked selection decides.
    EXPECT_FALSE(routine().pipBlocked());
    runTask(home->player().stop());
    EXPECT_TRUE(routine().pipBlocked());
}

TEST_F(SelectionRoutineTest, AnotherSourceIsOfferedOncePerCopyUntilTheChannelChanges)
{
    startClassic();
    const ChannelPtr a = selectionLive(1);
    const ChannelPtr b = selectionLive(2);
    const ChannelPtr c = selectionLive(3);
    const ChannelPtr other = selectionLive(9);
    // Two channels, the first with three copies; the order inside a group is the order in which
    // they are offered.
    organizer->set(true, organizedGroups({{a, b, c}, {other}}));

    routine().select(a);
    opened();
    EXPECT_TRUE(home->triedSources().isEmpty());
    EXPECT_EQ(routine().alternativeFor(a), b);
    routine().select(b);
    opened();
    // Moving to another copy of the same channel marks the one just left as tried, so a is not
    // offered again and c comes next.
    EXPECT_EQ(home->triedSources(), QSet<QString>{contentKey(*a)});
    EXPECT_EQ(routine().alternativeFor(b), c);
    // A copy in a pop-out window is not offered (and none after it).
    launcher.set({c->url()});
    // a has been tried, b is the current one and c is in a window, which leaves nothing to offer.
    EXPECT_EQ(routine().alternativeFor(b), nullptr);
    launcher.set({});

    routine().select(other);
    opened();
    // A different channel starts over with an empty set, so its predecessor's copies can be
    // offered again later.
    EXPECT_TRUE(home->triedSources().isEmpty());

    // Movies never; and with the organizer off, nothing at all.
    EXPECT_EQ(routine().alternativeFor(selectionMovie(1)), nullptr);
    organizer->set(false, nullptr);
    EXPECT_EQ(routine().alternativeFor(a), nullptr);
    routine().select(a);
    opened();
    routine().select(b);
    opened();
    // With the organizer off, a and b are unrelated channels, so going from one to the other marks
    // nothing as tried.
    EXPECT_TRUE(home->triedSources().isEmpty());
}

TEST_F(SelectionRoutineTest, AnAdultCopyOfferedAsAnotherSourceAsksForThePin)
{
    startClassic();
    const ChannelPtr plain = selectionLive(1, QStringLiteral("News"));
    const ChannelPtr adultCopy = selectionLive(2, QStringLiteral("XXX"));
    organizer->set(true, organizedGroups({{plain, adultCopy}}));
    routine().select(plain);
    opened();
    // Locked once the plain copy is playing, so the adult copy is the first to meet the lock.
    parental.setLocked(true);
    dialogs.pinAnswer = false;

    const ChannelPtr offered = routine().alternativeFor(plain);
    // A locked copy is still offered; the PIN is asked when it is selected, and a refusal leaves
    // the plain copy in place.
    ASSERT_EQ(offered, adultCopy);
    routine().select(offered);
    turn();
    EXPECT_EQ(dialogs.pinMessages, QStringList{texts->parentalPinForThisContent()});
    EXPECT_EQ(home->selected(), plain);
    // A locked channel offers nothing.
    home->setSelected(adultCopy);
    EXPECT_EQ(routine().alternativeFor(adultCopy), nullptr);
}

TEST_F(SelectionRoutineTest, OpeningInAWindowStartsWhereThePlayerIsUnlessLiveOrNearTheStart)
{
    startClassic();
    struct Case {
        const char* name;
        ChannelPtr entry;
        std::chrono::milliseconds position;
        std::chrono::milliseconds expected;
    };
    // 2 s is too near the start to be worth keeping, so the window begins at 0. 5 min is passed on
    // unchanged, without the three seconds that resumePoint() takes off.
    const QList<Case> cases{{"a movie at 2 s", selectionMovie(1), 2s, 0ms},
                            {"a movie at 5 min", selectionMovie(2), 5min, 5min},
                            {"a live channel", selectionLive(3), 5min, 0ms}};
    for (const Case& c : cases) {
        routine().select(c.entry);
        opened(homeTestPlaying(c.position, 100min));
        // Counted after the player has opened, so a later increase comes from moving to the
        // window.
        const qsizetype progress = library.progressCalls.size();
        runTask(routine().openInWindow());
        ASSERT_FALSE(launcher.opened.isEmpty());
        EXPECT_EQ(launcher.opened.last().url, c.entry->url()) << c.name;
        EXPECT_EQ(launcher.opened.last().start, c.expected) << c.name;
        // Moved: recorded, stopped here, still selected and now detached.
        EXPECT_EQ(home->player().phase(), PlayerPhase::idle) << c.name;
        EXPECT_EQ(home->selected(), c.entry) << c.name;
        // The launcher now holds this URL, so the entry is selected and detached at once: the home
        // shows it, but does not play it.
        EXPECT_TRUE(home->isDetached(c.entry.get())) << c.name;
        // Progress is checked for the movies alone; nothing is claimed here about the live
        // channel.
        if (c.entry->kind() != ContentKind::live) {
            ASSERT_GT(library.progressCalls.size(), progress) << c.name;
            EXPECT_TRUE(library.progressCalls.last().force) << c.name;
        }
        // Selecting it again does nothing while its window is open.
        const int before = requests();
        routine().select(c.entry);
        EXPECT_EQ(requests(), before);
        // Closes the window, so the next case starts with no entry detached.
        launcher.set({});
        turn();
    }

    // A window that fails to open: the notice, and the preview plays on with nothing recorded.
    launcher.failOpen = true;
    const ChannelPtr movie = selectionMovie(7);
    routine().select(movie);
    opened(homeTestPlaying(10min, 100min));
    QSignalSpy messages(&routine(), &SelectionRoutine::messageShown);
    const qsizetype progress = library.progressCalls.size();
    runTask(routine().openInWindow());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Couldn’t open the window. Try again.");
    // The window has to be open before progress is saved and the player is stopped; in the other
    // order, a failure would leave the user with neither.
    EXPECT_EQ(library.progressCalls.size(), progress);
    EXPECT_EQ(home->player().phase(), PlayerPhase::playing);
    EXPECT_EQ(home->selected(), movie);
}

TEST_F(SelectionRoutineTest, TheFullscreenRouteFreezesTheScrollMemoryAndItsEndStopsAndClears)
{
    lite = true;
    startLoaded();
    const ChannelPtr movie = selectionMovie(1);
    home->setZapList(QList<ChannelPtr>{movie});
    routine().select(movie);
    opened(homeTestPlaying(10min, 100min));
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].item, movie);
    EXPECT_EQ(routes[0].player, &home->player());
    EXPECT_EQ(routes[0].index, home->index());
    EXPECT_FALSE(routes[0].enhanced);
    // With one movie in the zap list, the request offers no zapping.
    EXPECT_FALSE(routes[0].zap);
    EXPECT_TRUE(home->fullscreenOpen());
    EXPECT_TRUE(home->scrollMemory().frozen());

    // Parked in a floating window: it plays on and stays selected.
    closeRoute(true);
    // The memory thaws however the route ends. Parking differs from closing in that the player and
    // the selection are left alone.
    EXPECT_FALSE(home->fullscreenOpen());
    EXPECT_FALSE(home->scrollMemory().frozen());
    EXPECT_TRUE(home->scrollMemory().restoring());
    EXPECT_EQ(home->selected(), movie);
    EXPECT_EQ(home->player().phase(), PlayerPhase::playing);

    // Back to the full player from the floating window, then closed: progress, stop, no selection.
    QCoro::Task<void> reopening = routine().reopenFromPip();
    turn();
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[1].item, movie);
    const qsizetype progress = library.progressCalls.size();
    closeRoute(false);
    // Finishes the clean-up after the route, so the checks below see its result.
    runTask(std::move(reopening));
    ASSERT_GT(library.progressCalls.size(), progress);
    EXPECT_TRUE(library.progressCalls.last().force);
    EXPECT_EQ(home->player().phase(), PlayerPhase::idle);
    EXPECT_FALSE(home->selected());

    // The floating window closed on its own: progress, and the selection goes.
    routine().select(movie);
    opened(homeTestPlaying(12min, 100min));
    closeRoute(true);
    const qsizetype before = library.progressCalls.size();
    // The route ended as parked, so it saved nothing and kept the selection; this call has to do
    // both parts of the closing, and saves progress exactly once.
    routine().pipWindowClosed();
    EXPECT_EQ(library.progressCalls.size(), before + 1);
    EXPECT_FALSE(home->selected());
}

TEST_F(SelectionRoutineTest, AFailingRouteStillThawsTheScrollMemoryAndTheFailureGoesOn)
{
    lite = true;
    startLoaded();
    const ChannelPtr channel = selectionLive(1);
    QCoro::Task<void> opening = routine().openLiteFullscreen(channel);
    // The route is already open without a turn(), because the task runs at once up to its first
    // wait.
    ASSERT_EQ(routes.size(), 1);
    EXPECT_TRUE(home->scrollMemory().frozen());
    // While one is open or opening, no second route.
    runTask(routine().openLiteFullscreen(channel));
    EXPECT_EQ(routes.size(), 1);

    // The failure is thrown where the route is awaited and travels out through the opening task.
    route->fail(std::make_exception_ptr(std::runtime_error("la ruta falló")));
    EXPECT_THROW(runTask(std::move(opening)), std::runtime_error);
    // The flag and the freeze have to be undone on this path too; otherwise no other route could
    // open, and the lists would stop recording.
    EXPECT_FALSE(home->fullscreenOpen());
    EXPECT_FALSE(home->scrollMemory().frozen());
    EXPECT_TRUE(home->scrollMemory().restoring());
}

TEST_F(SelectionRoutineTest, AListUnderTheFullscreenPageComesBackToItsOffset)
{
    lite = true;
    HomeController& h = startLoaded();
    QmlWindow view(R"(
        Window {
            width: 400; height: 400
            StackView {
                id: navigator
                objectName: "root-navigator"
                anchors.fill: parent
                function pushStandIn() { return push(standIn, {}, StackView.Immediate) }
                function popStandIn() { pop(StackView.Immediate) }
                initialItem: ListView {
                    objectName: "remembered-list"
                    model: 100
                    delegate: Rectangle { width: 400; height: 40; color: index % 2 ? "gray" : "white" }
                    ScrollMemory.memory: testHome.scrollMemory
                    ScrollMemory.key: "grid-a-live-all"
                }
            }
            Component { id: standIn; Rectangle { objectName: "player-fullscreen"; color: "black" } }
        })",
                   [&h](QQmlEngine& engine) {
                       // The list's scroll memory is bound to testHome, so the name is registered
                       // on the engine from this callback.
                       engine.rootContext()->setContextProperty(QStringLiteral("testHome"), &h);
                   });
    // Once this is set, each opened route pushes a page over the list.
    navigator = view.find<QObject>(QStringLiteral("root-navigator"));
    QQuickItem* list = view.item(QStringLiteral("remembered-list"));
    ASSERT_TRUE(navigator && list);
    view.settle();
    // 100 rows of 40 in a view of 400 leave 3600 to scroll, so 1200 is within range. It is a move
    // by the program, recorded because nothing is frozen yet.
    list->setProperty("contentY", 1200.0);
    EXPECT_EQ(h.scrollMemory().recorded(QStringLiteral("grid-a-live-all")), 1200.0);

    // The player covers the list, which is laid out anew beneath it.
    const ChannelPtr movie = selectionMovie(1);
    h.selection().select(movie);
    // The second choice comes before the first has settled, as with a double click. A depth of 2,
    // the list and one page, shows that a single route opened.
    h.selection().select(movie);
    opened(homeTestPlaying(10s, 100min));
    EXPECT_EQ(navigator->property("depth").toInt(), 2);
    ASSERT_TRUE(view.item(QStringLiteral("player-fullscreen")));
    // Five rows are 200 high in a view of 400, so the list cannot stay at 1200. The memory is
    // frozen by the open route and keeps the old value.
    list->setProperty("model", 5);
    view.settle();
    EXPECT_LT(list->property("contentY").toDouble(), 1200.0);
    // The rows are back before the page goes, so the extent allows 1200 again when the list is
    // restored.
    list->setProperty("model", 100);

    // Removing the page destroys it, which completes the route as closed; that thaws the memory,
    // starts the restore and clears the selection.
    QMetaObject::invokeMethod(navigator, "popStandIn");
    turn();
    EXPECT_FALSE(view.item(QStringLiteral("player-fullscreen")));
    EXPECT_FALSE(h.fullscreenOpen());
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 1200.0);
    EXPECT_FALSE(h.selected());
}
