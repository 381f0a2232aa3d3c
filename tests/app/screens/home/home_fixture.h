/*
 * Builds a HomeController whose surroundings a test can steer and inspect. startLoaded() serves
 * and stores two playlists, loads one and passes on to startHome(), which creates the home from
 * homeServices(). Those services point into the fixture's own members, so a test changes a member
 * such as texts or launcher and calls turn() to see the effect. Members are destroyed in reverse
 * order, so home and tasks, declared last, go before the fakes they use.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/pop_out_launcher.h"
#include "app/screens/home/home_controller.h"
#include "tests/support/app_controller_fixture.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/home_fakes.h"

// The home state over a real application controller, the scripted engine of the player's tests,
// the player's fake clock and the home's fakes: shared by the home screen's tests.

// Publishes the detached set a test gives, and notes the windows asked for (failing on demand).
class HomeTestLauncher : public PopOutLauncher {
public:
    struct Opened {
        QString url;
        std::chrono::microseconds start;
    };

    QCoro::Task<void> open(ChannelPtr item, std::chrono::microseconds start) override
    {
        opened.append({item->url(), start});
        // The request is noted before this check, so a refused window still shows up in opened.
        // Thrown inside a coroutine, the error reaches whoever awaits the task.
        if (failOpen) throw std::runtime_error("no se pudo abrir la ventana");
        QSet<QString> urls = detachedUrls();
        urls.insert(item->url());
        publish(std::move(urls));
        co_return;
    }
    void dispose() override {}
    // Replaces the whole set, so leaving an address out closes its window: {movie, live} followed
    // by {movie} closes the live one.
    void set(QSet<QString> urls) { publish(std::move(urls)); }

    QList<Opened> opened;
    bool failOpen = false;
};

// Each call creates a new channel, so compare the results by content key or address, not by
// pointer.
inline ChannelPtr homeTestEntry(const QString& url, const QString& name = QStringLiteral("Title"))
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

// A duration of 0 means that the length is unknown, as for live channels.
inline PlaybackState homeTestPlaying(std::chrono::milliseconds position, std::chrono::milliseconds duration)
{
    PlaybackState state;
    state.playing = true;
    state.position = position;
    state.duration = duration;
    return state;
}

// homeTestEntry sets only a name and an address, so the address is all that can tell a movie from
// a live channel.
inline const QString homeTestMovieUrl = QStringLiteral("http://panel.test:8080/movie/user/pass/10.mkv");
inline const QString homeTestLiveUrl = QStringLiteral("http://panel.test:8080/live/user/pass/20.ts");

class HomeControllerTest : public AppControllerTest {
protected:
    std::shared_ptr<FakePlayerClock> playerClock = std::make_shared<FakePlayerClock>();
    FakeLibrary library;
    FakeParental parental;
    FakeHomeDialogs dialogs;
    HomeTestLauncher launcher;
    std::shared_ptr<ScriptedEngine::Log> engineLog = std::make_shared<ScriptedEngine::Log>();
    // Not owned: the factory gives each engine away and keeps only its address here. Use last(),
    // as earlier engines may already be gone.
    QList<ScriptedEngine*> engines;
    const AppLocalizations* texts = &lookupAppLocalizations(AppLocale::fromTag(u"en"));
    std::unique_ptr<HomeController> home;
    // Keeps started tasks alive after the helper that started them returns.
    std::vector<QCoro::Task<void>> tasks;

    // Needs make() to have run, since it takes the controller's address. Virtual so that derived
    // fixtures can add services.
    virtual HomeServices homeServices()
    {
        HomeServices s;
        s.controller = controller.get();
        s.library = &library;
        s.parental = &parental;
        s.popOut = &launcher;
        s.dialogs = &dialogs;
        s.clock = playerClock;
        s.l10n = [this]() -> const AppLocalizations& { return *texts; };
        s.engineFactory = [this](EngineKind) {
            auto engine = std::make_unique<ScriptedEngine>(engineLog);
            engines.append(engine.get());
            return engine;
        };
        // The probes end at once with no finding, so no test depends on a real network.
        s.playerOptions.probes.networkOnly = [](QString) -> QCoro::Task<std::optional<PlaybackFailure>> {
            co_return std::nullopt;
        };
        s.playerOptions.probes.channel = [](QString) -> QCoro::Task<std::optional<PlaybackFailure>> {
            co_return std::nullopt;
        };
        s.playerOptions.probes.answer = [](QString) -> QCoro::Task<std::optional<ServerAnswer>> {
            co_return std::nullopt;
        };
        return s;
    }

    // Two stored playlists with the same channels, "a" selected and loaded, and the home started.
    HomeController& startLoaded(const QByteArray& listA = channelList(5),
                                const QByteArray& listB = channelList(5))
    {
        server.route("/a.m3u", HttpResponse::text(listA));
        server.route("/b.m3u", HttpResponse::text(listB));
        storeSources({link("a", "/a.m3u"), link("b", "/b.m3u")}, QStringLiteral("a"));
        make();
        runTask(controller->init());
        // EXPECT rather than ASSERT, because ASSERT macros only work in functions that return
        // void.
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
        return startHome();
    }

    HomeController& startHome()
    {
        home = std::make_unique<HomeController>(homeServices());
        home->start();
        // Lets the work queued by start() run, so callers get a home that is already built.
        FakePlayerClock::settle();
        return *home;
    }

    // Selects the entry of the shown list with that name and plays it.
    ChannelPtr selectAndPlay(const QString& name,
                             PlaybackState state = homeTestPlaying(std::chrono::seconds(1),
                                                                   std::chrono::milliseconds(0)))
    {
        ChannelPtr entry;
        for (const ChannelPtr& candidate : home->index()->catalog().live)
            if (candidate->name() == name) entry = candidate;
        EXPECT_TRUE(entry) << name.toStdString();
        home->setSelected(entry);
        play(entry, std::chrono::milliseconds(0), state);
        return entry;
    }

    void play(const ChannelPtr& entry, std::chrono::milliseconds at, PlaybackState state)
    {
        tasks.push_back(home->player().play(entry, at));
        // The engine has to exist before last() is used below, and it may only be created once the
        // loop has run.
        FakePlayerClock::settle();
        engines.last()->succeed(state);
        FakePlayerClock::settle();
    }

    // Lets the queued rebuilds and the calls after the frame run.
    void turn() { FakePlayerClock::settle(); }
};
