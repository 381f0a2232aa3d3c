// The player controller end to end: real libmpv (no screen, no sound) on the loopback server.
#include <QPointer>
#include <gtest/gtest.h>

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"
#include "app/widgets/player/player_surface_rules.h"
#include "mpv_engine_fixture.h"
#include "tests/support/raw_tcp_server.h"

using namespace std::chrono_literals;

namespace {

ChannelPtr entryOf(const QUrl& url)
{
    ChannelFields fields;
    fields.name = QStringLiteral("Canal");
    fields.url = url.toString();
    return Channel::create(fields);
}

} // namespace

// Serves one movie clip and one live clip from the loopback server and plays them through engines
// built by the base fixture. The controller gets no options, so it runs on its default clock and
// probes; the tests therefore spin the event loop until a state is reached instead of advancing
// time.
class PlayerControllerPlaybackTest : public MpvEngineTest {
protected:
    void SetUp() override
    {
        MpvEngineTest::SetUp();
        serveFile("/movie/user/pass/1.mp4", MediaClips::mp4());
        serveFile("/live/user/pass/1.ts", MediaClips::mpegTs());
        controller = std::make_unique<PlayerController>([this](EngineKind) {
            std::unique_ptr<MpvPlaybackEngine> engine = makeEngine();
            engines.append(engine.get());
            return engine;
        });
        // Keeps each change of phase once. The signal also comes for other changes, and those
        // would otherwise fill the list with repeats.
        QObject::connect(controller.get(), &PlayerController::changed, [this] {
            if (phases.isEmpty() || phases.last() != controller->phase()) phases.append(controller->phase());
        });
    }

    void TearDown() override
    {
        // The controller goes first, since engines it still owns could never reach the zero
        // awaited below.
        controller.reset();
        // Engines let go of libmpv before the test's folders go (and before the next case of
        // the same program starts); a loaded machine may take long to dispose of them.
        spinUntil([this] { return aliveEngines() == 0; }, 30s);
        MpvEngineTest::TearDown();
    }

    void startPlaying(const QUrl& url, std::chrono::milliseconds startAt = 0ms)
    {
        // Kept without waiting: the opening goes on while the event loop spins in the calls that
        // follow.
        tasks.push_back(controller->play(entryOf(url), startAt));
    }

    bool settlesIn(PlayerPhase phase, std::chrono::milliseconds limit = 15s)
    {
        // Returns at once if the phase already matches. The loops below, which expect an error in
        // every round, thus need play() to leave the previous error phase before it returns.
        return spinUntil([&] { return controller->phase() == phase; }, limit);
    }

    int aliveEngines() const
    {
        int alive = 0;
        // Entries turn null when their engine is deleted, so this counts those not yet released,
        // including ones still being disposed of.
        for (const QPointer<MpvPlaybackEngine>& engine : engines)
            if (engine) ++alive;
        return alive;
    }

    std::unique_ptr<PlayerController> controller;
    QList<QPointer<MpvPlaybackEngine>> engines;
    QList<PlayerPhase> phases;
    std::vector<QCoro::Task<void>> tasks;
};

TEST_F(PlayerControllerPlaybackTest, AClipOpensAndPlays)
{
    const ChannelPtr movie = entryOf(server.url(QStringLiteral("/movie/user/pass/1.mp4")));
    tasks.push_back(controller->play(movie));
    // Checked before the event loop has run, so the entry must become active within the play()
    // call itself.
    EXPECT_TRUE(controller->isActiveOn(*movie));
    ASSERT_TRUE(settlesIn(PlayerPhase::playing));
    // Only the first two phases are fixed; what follows, such as buffering, depends on the
    // machine.
    EXPECT_EQ(phases.mid(0, 2), (QList<PlayerPhase>{PlayerPhase::opening, PlayerPhase::playing}));
    EXPECT_EQ(controller->trace(), QStringList{QStringLiteral("mpv ok")});
    EXPECT_EQ(controller->engineKind(), EngineKind::mpv);
    EXPECT_TRUE(controller->isActiveOn(*movie));
    EXPECT_FALSE(controller->isLive());
    EXPECT_TRUE(spinUntil([&] { return controller->ended(); }, 10s)) << "the 5 s clip plays to its end";
    // Lower than the clip's 5 s to allow for a duration that is not exact.
    EXPECT_GE(controller->playback().duration, 4s);
}

TEST_F(PlayerControllerPlaybackTest, FailedOpeningsAreClassified)
{
    // A port with no listener, so the connection is refused, which is a network failure and not a
    // missing stream.
    const quint16 closed = closedLoopbackPort();
    struct Case {
        QUrl url;
        std::chrono::milliseconds startAt;
        PlaybackFailure expected;
    };
    // The same missing movie is unavailable from the start but left unclassified from 10 minutes.
    // The server has no route for the 404 links.
    const QList<Case> cases{
        {server.url(QStringLiteral("/live/user/pass/404.ts")), 0ms, PlaybackFailure::unavailable},
        {server.url(QStringLiteral("/movie/user/pass/404.mp4")), 0ms, PlaybackFailure::unavailable},
        {server.url(QStringLiteral("/movie/user/pass/404.mp4")), 10min, PlaybackFailure::none},
        {QUrl(QStringLiteral("http://127.0.0.1:%1/live/user/pass/1.ts").arg(closed)), 0ms,
         PlaybackFailure::network},
    };
    for (const Case& c : cases) {
        const ChannelPtr entry = entryOf(c.url);
        tasks.push_back(controller->play(entry, c.startAt));
        ASSERT_TRUE(settlesIn(PlayerPhase::error)) << c.url.toString().toStdString();
        EXPECT_EQ(controller->failure(), c.expected)
            << c.url.toString().toStdString() << " from " << c.startAt.count();
        EXPECT_FALSE(controller->isActiveOn(*entry));
        EXPECT_EQ(controller->engine(), nullptr);
        // One line for each play, so lines from earlier rounds must be gone. The check is fatal
        // because first() needs an entry.
        ASSERT_EQ(controller->trace().size(), 1);
        EXPECT_TRUE(controller->trace().first().startsWith(QStringLiteral("mpv falló: ")));
        // The account part of the link must not reach the text shown to the user.
        EXPECT_FALSE(controller->errorMessage().value_or(QString()).contains(QStringLiteral("user/pass")));
        EXPECT_FALSE(controller->failureDetail().has_value());
    }
}

// A movie whose server cuts every connection, or takes the request and never answers, says what
// the server did rather than blaming the movie's format.
TEST_F(PlayerControllerPlaybackTest, AMovieSaysWhetherItsServerCutTheConnectionOrStayedSilent)
{
    // One server resets each connection, the other accepts it and says nothing, so both failures
    // happen after the address was reached.
    const std::unique_ptr<RawTcpServer> resetting = RawTcpServer::resetting();
    RawTcpServer silent;
    // This one answers, but with text that is no video. The opening fails all the same, and the
    // server must not be blamed for it.
    server.route("/movie/user/pass/garbage.mp4", HttpResponse::text("not a movie at all"));
    const AppLocalizations& l10n = currentL10n();
    struct Case {
        QUrl url;
        std::optional<ServerAnswer> answer;
        QString detail;
    };
    const QList<Case> cases{
        {resetting->url(QStringLiteral("/movie/user/pass/1.mp4")), ServerAnswer::cut,
         l10n.errorPlaybackConnectionCut()},
        {silent.url(QStringLiteral("/movie/user/pass/1.mp4")), ServerAnswer::silent, l10n.errorPlaybackNoAnswer()},
        // A server that answers is not blamed.
        {server.url(QStringLiteral("/movie/user/pass/garbage.mp4")), std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        tasks.push_back(controller->play(entryOf(c.url)));
        // Longer than the usual 15 s, because a silent server only shows itself once the waiting
        // runs out.
        ASSERT_TRUE(settlesIn(PlayerPhase::error, 40s)) << c.url.toString().toStdString();
        EXPECT_EQ(controller->serverAnswer(), c.answer) << c.url.toString().toStdString();
        const PlaybackErrorTexts texts = playbackErrorTexts(l10n, PlayerSurfaceInputs::of(*controller));
        if (c.answer) {
            EXPECT_EQ(texts.detail, c.detail);
        } else {
            // The exact text is left open here; it only must not be one of the two that blame the
            // server.
            EXPECT_NE(texts.detail, l10n.errorPlaybackConnectionCut());
            EXPECT_NE(texts.detail, l10n.errorPlaybackNoAnswer());
        }
        EXPECT_FALSE(controller->errorMessage().value_or(QString()).contains(QStringLiteral("user/pass")));
    }
    // Proves that the failures came from these servers. More than one connection is fine, since
    // the engine and the check of the server's answer may each connect.
    EXPECT_GE(resetting->accepted(), 1);
    EXPECT_GE(silent.accepted(), 1);
    // A new play starts without the last failure's finding.
    tasks.push_back(controller->play(entryOf(server.url(QStringLiteral("/movie/user/pass/1.mp4")))));
    ASSERT_TRUE(settlesIn(PlayerPhase::playing));
    EXPECT_EQ(controller->serverAnswer(), std::nullopt);
}

TEST_F(PlayerControllerPlaybackTest, StopReturnsToIdleAndKeepsTheUsersSettings)
{
    startPlaying(server.url(QStringLiteral("/live/user/pass/1.ts")));
    ASSERT_TRUE(settlesIn(PlayerPhase::playing));
    // Volume and fit are changed while an engine is playing, so the checks after the stop show
    // that they are held by the controller and not lost with that engine.
    runTask(controller->setVolume(0.4));
    runTask(controller->setVideoFit(VideoFit::zoom));
    const QPointer<MpvPlaybackEngine> first = engines.last();
    EXPECT_EQ(first->videoFit(), VideoFit::zoom);
    const BufferPlan plan = controller->bufferPlan();

    runTask(controller->stop());
    EXPECT_EQ(controller->phase(), PlayerPhase::idle);
    EXPECT_EQ(controller->engine(), nullptr);
    EXPECT_FALSE(controller->hasCurrent());
    EXPECT_EQ(controller->playback(), PlaybackState::empty());
    // stop() clears the controller's engine at once, but the object may be deleted later, hence
    // the wait.
    EXPECT_TRUE(spinUntil([&] { return first.isNull(); }, 5s)) << "the engine is disposed and released";
    EXPECT_DOUBLE_EQ(controller->volume(), 0.4);
    EXPECT_EQ(controller->fit(), VideoFit::zoom);
    EXPECT_EQ(controller->bufferPlan(), plan);

    // The next engine gets the kept fit.
    startPlaying(server.url(QStringLiteral("/movie/user/pass/1.mp4")));
    ASSERT_TRUE(settlesIn(PlayerPhase::playing));
    // Without being set again: the controller hands the kept fit to an engine that did not exist
    // when the user chose it.
    EXPECT_EQ(engines.last()->videoFit(), VideoFit::zoom);
}

// The first link is refused before its engine makes a libmpv instance, and an engine whose
// instance ends at once is disposed of with no event between (as a loaded machine can make any
// of them): each is released all the same.
TEST_F(PlayerControllerPlaybackTest, QuickPlaysLeaveOnlyTheLastEngine)
{
    startPlaying(QUrl(QStringLiteral("file:///movie/user/pass/1.mp4")));
    // No event loop runs between these plays, so each one replaces an opening that has barely
    // begun.
    startPlaying(server.url(QStringLiteral("/live/user/pass/1.ts")));
    startPlaying(server.url(QStringLiteral("/movie/user/pass/1.mp4")));
    // The query makes this link differ from the play before it, so the check of the current link
    // can tell the two apart.
    const QUrl last = server.url(QStringLiteral("/movie/user/pass/1.mp4?third"));
    startPlaying(last);
    ASSERT_TRUE(settlesIn(PlayerPhase::playing));
    // Replaced engines are released in their own time, so the count is awaited. The checks that
    // follow make sure the survivor is the last engine made and the one the controller uses.
    EXPECT_TRUE(spinUntil([&] { return aliveEngines() == 1; }, 30s));
    ASSERT_FALSE(engines.isEmpty());
    EXPECT_FALSE(engines.last().isNull());
    EXPECT_EQ(controller->engine(), engines.last().data());
    EXPECT_EQ(controller->currentUrl(), last.toString());
    EXPECT_EQ(controller->trace(), QStringList{QStringLiteral("mpv ok")});
}
