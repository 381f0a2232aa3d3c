// The player surface and the statistics panel offscreen, over a real player controller driven
// by a scripted engine on fake time: the seek loader's delay, taps on messages and the card,
// the card's actions, and the panel's refreshes.
#include <QColor>
#include <QFontDatabase>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/player_view_host.h"
#include "app/widgets/player/playback_stats_model.h"
#include "core/util/async_result.h"
#include "tests/support/english_player_window.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/item_tree.h"

using namespace std::chrono_literals;

namespace {

// Each test drives a real controller in an English QML window and reads the outcome from the item
// tree by object name. Input goes in through the controller or a click, and the test then plays
// the engine's part with succeed, report or failOpening. What that sets off is queued, so a settle
// or a spin comes before the checks. The host's callbacks only record what the card asked for, and
// the statistics panel stays unloaded until a test sets withStats.
const QString surfaceMovieUrl = QStringLiteral("http://panel.test:8080/movie/user/pass/10.mkv");
const QString surfaceLiveUrl = QStringLiteral("http://panel.test:8080/live/user/pass/20.ts");

// Only the name and URL are set, the other fields keep their defaults. The URL is what the host's
// callbacks record, so it tells entries apart in the checks.
ChannelPtr surfaceEntry(const QString& url, const QString& name)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

// A playing state with position and duration; whatever else the state holds keeps its default.
PlaybackState surfacePlayingAt(std::chrono::milliseconds position, std::chrono::milliseconds duration)
{
    PlaybackState state;
    state.playing = true;
    state.position = position;
    state.duration = duration;
    return state;
}

} // namespace

// Fixture with the controller, the host and the window. Members are destroyed in reverse order of
// declaration, so those that others point to, such as the preferences, the localization context
// and the host, are declared before their users.
class PlayerSurfaceViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerControllerOptions options;
        options.clock = clock;
        options.preferences = &preferences;
        // All three probes answer at once with nothing, so no test touches the network and a
        // failure is judged without any help from them.
        options.probes.networkOnly = [](QString) -> QCoro::Task<std::optional<PlaybackFailure>> {
            co_return std::nullopt;
        };
        options.probes.channel = [](QString) -> QCoro::Task<std::optional<PlaybackFailure>> {
            co_return std::nullopt;
        };
        options.probes.answer = [](QString) -> QCoro::Task<std::optional<ServerAnswer>> {
            co_return std::nullopt;
        };
        controller = std::make_unique<PlayerController>(
            [this](EngineKind) {
                // The raw pointer is noted before ownership moves to the caller, so engines.last()
                // is the engine of the latest opening. Older entries in the list may already be
                // destroyed and must not be used.
                auto engine = std::make_unique<ScriptedEngine>(log);
                engines.append(engine.get());
                return engine;
            },
            options);
        PlayerFullscreenRequest request;
        // The two lookups return different fixed entries, "b" and "c", so the played list shows
        // which button led to which entry.
        request.alternativeFor = [this](const ChannelPtr& entry) {
            lookups.append(QStringLiteral("alternative ") + entry->url());
            return surfaceEntry(QStringLiteral("b"), QStringLiteral("B"));
        };
        request.nextLive = [this](const ChannelPtr& entry) {
            lookups.append(QStringLiteral("next ") + entry->url());
            return surfaceEntry(QStringLiteral("c"), QStringLiteral("C"));
        };
        // Selecting only records the URL and starts nothing. The failure therefore stays as it is
        // and the card remains up for the next click.
        request.select = [this](const ChannelPtr& entry) { played.append(entry->url()); };
        host = std::make_unique<PlayerViewHost>(std::move(request));
        // The host property starts as null because it is set once the window exists. The left
        // counter goes up by one for each leave signal, and the Loader creates the statistics
        // panel only while withStats is true.
        window = englishPlayerWindow(
            "Window { id: root; width: 800; height: 450; color: \"black\"\n"
            "    property QtObject player: null\n"
            "    property PlayerViewHost host: null\n"
            "    property int left: 0\n"
            "    property bool withStats: false\n"
            "    PlayerSurface { objectName: \"surface\"; anchors.fill: parent; player: root.player\n"
            "        fullscreen: true; host: root.host\n"
            "        onLeave: root.left += 1 }\n"
            "    Loader { active: root.withStats; x: 12; y: 12\n"
            "        sourceComponent: PlaybackStatsPanel { player: root.player } }\n"
            "}\n",
            l10n, controller.get());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // window without checking it again.
        ASSERT_NE(window->window(), nullptr);
        window->window()->setProperty("host", QVariant::fromValue<QObject*>(host.get()));
    }

    // The window goes first because its items point to the controller. The controller follows
    // while the clock, the log and the preferences it was given are still alive.
    void TearDown() override
    {
        window.reset();
        controller.reset();
    }

    void start(const QString& url, const QString& name = QStringLiteral("Canal"))
    {
        // The task is stored and not awaited, since the test still has to answer for the engine
        // before the opening can end.
        tasks.push_back(controller->play(surfaceEntry(url, name)));
        FakePlayerClock::settle();
    }

    // Position 10 s of 60 s leaves room for the seeks to 30 s and 45 s that follow.
    void playMovie()
    {
        start(surfaceMovieUrl, QStringLiteral("Película"));
        engines.last()->succeed(surfacePlayingAt(10s, 60s));
        FakePlayerClock::settle();
        ASSERT_EQ(controller->phase(), PlayerPhase::playing);
    }

    // Through the item tree: repeaters make the messages and the card's buttons.
    QQuickItem* item(const QString& key) const { return itemNamed(window->window()->contentItem(), key); }

    // False both when no item has that name and when it exists but it or a parent is hidden. A
    // test that needs to tell these apart checks item() against null.
    bool shows(const QString& key) const
    {
        QQuickItem* found = item(key);
        return found && found->isVisible();
    }

    // Expected texts come from the same localizations the window uses, so a reworded string does
    // not break a test.
    static const AppLocalizations& english()
    {
        return lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
    }

    // Shared with the controller through its options: advancing it is what moves the seek delay
    // on, no real time passes.
    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    // One log for all engines of a test, so its created count goes on across openings.
    std::shared_ptr<ScriptedEngine::Log> log = std::make_shared<ScriptedEngine::Log>();
    // Not owned: the factory hands the engines themselves to the controller.
    QList<ScriptedEngine*> engines;
    PlayerPreferences preferences;
    std::unique_ptr<PlayerController> controller;
    // Filled in by englishPlayerWindow. The language test switches the locale of the open window
    // through it.
    std::unique_ptr<AppL10nContext> l10n;
    // What the card looked up and played, through the host's callbacks.
    QStringList lookups;
    QStringList played;
    std::unique_ptr<PlayerViewHost> host;
    std::unique_ptr<QmlWindow> window;
    // Holds the play tasks until the fixture itself is destroyed, which is after TearDown has
    // removed the controller.
    std::vector<QCoro::Task<void>> tasks;
};

TEST_F(PlayerSurfaceViewTest, SeekLoaderShowsOnlyForASeekThatTakesLongerThan250ms)
{
    playMovie();
    ScriptedEngine* engine = engines.last();

    // Settles after 240 ms: the loader never shows.
    controller->requestSeekTo(30000);
    FakePlayerClock::settle();
    ASSERT_TRUE(controller->seeking());
    // The loader item is there as soon as the seek starts; the delay applies to the box inside it.
    // That is why existence is checked here and visibility below.
    ASSERT_NE(item(QStringLiteral("seek-loader")), nullptr);
    // A latch over several samples: one glimpse of the box at any of them makes the final check
    // fail, even if it is hidden again by then.
    bool everShown = false;
    const auto watchBox = [&] { everShown = everShown || shows(QStringLiteral("seek-loader-box")); };
    watchBox();
    clock->advance(240ms);
    watchBox();
    // The engine lands 400 ms past the 30000 ms target, and the seek still counts as done.
    engine->report(surfacePlayingAt(30400ms, 60s));
    FakePlayerClock::settle();
    EXPECT_FALSE(controller->seeking());
    watchBox();
    // This takes the clock to 640 ms after the request, well past 250 ms, so a delay left running
    // by the finished seek would show the box here.
    clock->advance(400ms);
    watchBox();
    EXPECT_FALSE(everShown);
    EXPECT_EQ(item(QStringLiteral("seek-loader")), nullptr);

    // A slow one: at 250 ms the box with the target time, not a millisecond before.
    controller->requestSeekTo(45000);
    FakePlayerClock::settle();
    ASSERT_TRUE(controller->seeking());
    clock->advance(249ms);
    EXPECT_FALSE(shows(QStringLiteral("seek-loader-box")));
    clock->advance(1ms);
    ASSERT_TRUE(controller->seeking());
    EXPECT_TRUE(shows(QStringLiteral("seek-loader-box")));
    QQuickItem* time = item(QStringLiteral("seek-loader-time"));
    ASSERT_NE(time, nullptr);
    // The target of 45000 ms reads 0:45. The last position reported was 30.4 s, so the text cannot
    // come from the engine's position.
    EXPECT_EQ(time->property("text").toString(), QStringLiteral("0:45"));
}

TEST_F(PlayerSurfaceViewTest, TapsToggleTheTechnicalTextOnlyWhenThereIsOne)
{
    // Idle: a message without technical text; a tap changes nothing.
    ASSERT_TRUE(window->settle());
    ASSERT_TRUE(shows(QStringLiteral("idle-message")));
    window->click(item(QStringLiteral("idle-message")));
    EXPECT_FALSE(shows(QStringLiteral("player-message-technical")));

    // A failed movie: the technical text comes and goes with each tap.
    start(surfaceMovieUrl);
    // A text that matches no known kind of failure gives the error-none message, and the raw text
    // is kept as the technical one.
    engines.last()->failOpening(QStringLiteral("something odd"));
    FakePlayerClock::settle();
    ASSERT_EQ(controller->phase(), PlayerPhase::error);
    // The settle above lets the controller reach its phase; this one lets the window catch up, so
    // that the items exist and can be clicked.
    ASSERT_TRUE(window->settle());
    ASSERT_TRUE(shows(QStringLiteral("error-none")));
    EXPECT_TRUE(shows(QStringLiteral("player-retry")));
    EXPECT_FALSE(shows(QStringLiteral("player-message-technical")));
    window->click(item(QStringLiteral("player-message-title")));
    EXPECT_TRUE(shows(QStringLiteral("player-message-technical")));
    EXPECT_EQ(item(QStringLiteral("player-message-technical"))->property("text").toString(),
              QStringLiteral("something odd"));
    window->click(item(QStringLiteral("player-message-title")));
    EXPECT_FALSE(shows(QStringLiteral("player-message-technical")));

    // Retry reopens the entry.
    const int created = log->created;
    window->click(item(QStringLiteral("player-retry")));
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::opening);
    EXPECT_EQ(log->created, created + 1);
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("opening-message")));
    EXPECT_TRUE(shows(QStringLiteral("player-message-busy")));
}

TEST_F(PlayerSurfaceViewTest, UnavailableCardPlaysWhatTheGivenFunctionsFound)
{
    start(surfaceLiveUrl, QStringLiteral("Canal 20"));
    // The probes found nothing, so the unavailable failure here rests on the engine's 404 text.
    engines.last()->failOpening(QStringLiteral("HTTP error 404 Not Found"));
    FakePlayerClock::settle();
    ASSERT_EQ(controller->failure(), PlaybackFailure::unavailable);
    ASSERT_TRUE(window->settle());
    ASSERT_TRUE(shows(QStringLiteral("error-unavailable")));
    EXPECT_EQ(item(QStringLiteral("unavailable-title"))->property("text").toString(),
              english().errorChannelUnavailable());
    // Both lookups have run before any button is clicked, once each and the alternative first,
    // with the failed entry as their argument.
    EXPECT_EQ(lookups, (QStringList{QStringLiteral("alternative ") + surfaceLiveUrl,
                                    QStringLiteral("next ") + surfaceLiveUrl}));

    // Three buttons, the first filled and, in the fullscreen page, focused.
    QQuickItem* alternative = item(QStringLiteral("unavailable-alternative"));
    QQuickItem* next = item(QStringLiteral("unavailable-next"));
    QQuickItem* back = item(QStringLiteral("unavailable-back"));
    // Stops the test before a missing button is dereferenced.
    ASSERT_TRUE(alternative && next && back);
    EXPECT_EQ(alternative->property("kind").toString(), QStringLiteral("filled"));
    EXPECT_EQ(next->property("kind").toString(), QStringLiteral("outlined"));
    EXPECT_EQ(back->property("kind").toString(), QStringLiteral("outlined"));
    // Focus may arrive some turns of the event loop later, so it is polled for up to two seconds.
    EXPECT_TRUE(spinUntil([&] { return window->focused() == alternative; }, 2s));

    // The technical text on a tap.
    EXPECT_FALSE(shows(QStringLiteral("unavailable-technical")));
    window->click(item(QStringLiteral("unavailable-title")));
    EXPECT_TRUE(shows(QStringLiteral("unavailable-technical")));

    // Alternative plays "b", next plays "c", and back plays nothing but raises leave, which takes
    // the counter from 0 to 1.
    window->click(alternative);
    window->click(next);
    window->click(back);
    EXPECT_EQ(played, (QStringList{"b", "c"}));
    EXPECT_EQ(window->window()->property("left").toInt(), 1);
}

TEST_F(PlayerSurfaceViewTest, UnavailableCardButtonsFollowTheInterfaceLanguage)
{
    start(surfaceLiveUrl, QStringLiteral("Canal 20"));
    engines.last()->failOpening(QStringLiteral("HTTP error 404 Not Found"));
    FakePlayerClock::settle();
    ASSERT_TRUE(window->settle());
    ASSERT_TRUE(shows(QStringLiteral("error-unavailable")));
    // Looks the buttons up again on each call, so it holds no pointer across the language switch.
    // A missing button gives an empty string and so a failed comparison, not a crash.
    const auto labels = [&] {
        QStringList texts;
        for (const char* key : {"unavailable-alternative", "unavailable-next", "unavailable-back"}) {
            QQuickItem* button = item(QString::fromLatin1(key));
            texts.append(button ? button->property("text").toString() : QString());
        }
        return texts;
    };
    const AppLocalizations& en = english();
    EXPECT_EQ(labels(), (QStringList{en.playerTryAlternativeSource(), en.playerTryNextChannel(),
                                     en.playerBackFromError()}));

    const AppLocale arabicLocale{QStringLiteral("ar"), {}, {}};
    const AppLocalizations& ar = lookupAppLocalizations(arabicLocale);
    // If both languages had the same text, the checks below would pass without any switch.
    ASSERT_NE(ar.playerBackFromError(), en.playerBackFromError());
    l10n->setFixedLocale(arabicLocale);
    ASSERT_TRUE(window->settle());
    EXPECT_EQ(item(QStringLiteral("unavailable-title"))->property("text").toString(),
              ar.errorChannelUnavailable());
    EXPECT_EQ(labels(), (QStringList{ar.playerTryAlternativeSource(), ar.playerTryNextChannel(),
                                     ar.playerBackFromError()}));
    // The lookups ran once, when the card was made.
    EXPECT_EQ(lookups.size(), 2);
}

TEST_F(PlayerSurfaceViewTest, StatsPanelWithoutEngineShowsTheFixedRowsAndNoMoreData)
{
    // Nothing was started, so the controller has no engine and the first fixed row must say so.
    window->window()->setProperty("withStats", true);
    ASSERT_TRUE(window->settle());
    ASSERT_TRUE(shows(QStringLiteral("playback-stats")));
    auto* model = window->window()->findChild<PlaybackStatsModel*>();
    ASSERT_NE(model, nullptr);
    // The panel refreshes by itself, so the rows are read only after at least one refresh has been
    // counted.
    EXPECT_TRUE(spinUntil([&] { return model->refreshes() >= 1; }, 2s));
    EXPECT_EQ(model->fixedRows().size(), 4);
    EXPECT_EQ(model->fixedRows()[0].toMap().value("value").toString(), english().engineNone());
    EXPECT_TRUE(model->lineRows().isEmpty());
    EXPECT_TRUE(shows(QStringLiteral("playback-stats-no-data")));
    EXPECT_EQ(model->monospaceFamily(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

TEST_F(PlayerSurfaceViewTest, StatsRefreshNeverOverlapsARunningOne)
{
    window->window()->setProperty("withStats", true);
    ASSERT_TRUE(window->settle());
    auto* model = window->window()->findChild<PlaybackStatsModel*>();
    ASSERT_NE(model, nullptr);
    // The panel's own first refresh must be over before the source is replaced, or the test's
    // first refresh could be skipped as overlapping.
    ASSERT_TRUE(spinUntil([&] { return !model->busy(); }, 2s));
    model->setInterval(60000); // only the refreshes the test asks for

    int calls = 0;
    std::shared_ptr<AsyncResult<QList<DiagnosticLine>>> pending;
    // Each call counts itself, then suspends on a fresh result until the test completes it, which
    // keeps a refresh running for as long as needed. Nothing captured is used after the co_await,
    // because by the last step the lambda may be gone with the model.
    model->setSource([&]() -> QCoro::Task<QList<DiagnosticLine>> {
        ++calls;
        pending = AsyncResult<QList<DiagnosticLine>>::make();
        auto waiting = pending->wait();
        co_return (co_await waiting).value_or(QList<DiagnosticLine>{});
    });
    const QString dropped = QStringLiteral("Dropped");
    const auto counted = [&](const QString& value) { return QList<DiagnosticLine>{{dropped, value, true}}; };

    model->refresh();
    model->refresh(); // skipped: the first still runs
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(model->busy());
    pending->complete(counted(QStringLiteral("10")));
    // Completing the result does not promise that the model is idle yet, so the next refresh waits
    // for busy to clear; otherwise it would be skipped.
    ASSERT_TRUE(spinUntil([&] { return !model->busy(); }, 2s));
    model->refresh();
    EXPECT_EQ(calls, 2);
    pending->complete(counted(QStringLiteral("13")));
    ASSERT_TRUE(spinUntil([&] { return !model->busy(); }, 2s));
    ASSERT_EQ(model->lineRows().size(), 1);
    const QVariantMap row = model->lineRows()[0].toMap();
    // The second reading is compared with the first: 13 - 10 = 3, hence "(+3)" and the grown flag.
    EXPECT_EQ(row.value("value").toString(), QStringLiteral("13 (+3)"));
    EXPECT_TRUE(row.value("grown").toBool());
    EXPECT_FALSE(shows(QStringLiteral("playback-stats-no-data")));

    // A refresh still running when the panel goes takes no lines and touches nothing.
    model->refresh();
    window->window()->setProperty("withStats", false);
    EXPECT_TRUE(spinUntil(
        [&] {
            // Deferred deletions are sent by hand on each try, so the wait ends when the model is
            // really destroyed and not merely unloaded.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window->window()->findChild<PlaybackStatsModel*>() == nullptr;
        },
        2s));
    // The suspended refresh resumes here with its model already destroyed. The test passes if
    // nothing reaches for it.
    pending->complete(counted(QStringLiteral("20")));
    FakePlayerClock::settle();
}
