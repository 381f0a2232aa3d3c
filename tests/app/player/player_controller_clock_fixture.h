/*
 * Runs a real PlayerController on a fake clock, with engines and probes whose results the test
 * decides. A test starts a play, which suspends on the scripted engine, then makes that engine
 * succeed, fail or report, and settles so that the waiting coroutines run on. Timers move only
 * when the test advances the clock.
 */
#pragma once

#include <QPointer>
#include <gtest/gtest.h>

#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/fake_player_clock.h"

using namespace std::chrono_literals;

// The player controller on fake time, with scripted engines and scripted probes.
namespace clock_fixture {

inline ChannelPtr entryAt(const QString& url, const QString& name = QStringLiteral("Canal"))
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

inline const QString movieUrl = QStringLiteral("http://panel.test:8080/movie/user/pass/10.mkv");
inline const QString liveUrl = QStringLiteral("http://panel.test:8080/live/user/pass/20.ts");

// A zero duration is the default, which suits live streams; movie tests pass a length.
inline PlaybackState playingAt(std::chrono::milliseconds position, std::chrono::milliseconds duration = 0ms)
{
    PlaybackState state;
    state.playing = true;
    state.position = position;
    state.duration = duration;
    return state;
}

} // namespace clock_fixture
using namespace clock_fixture;

class PlayerControllerClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerControllerOptions options;
        options.clock = clock;
        options.preferences = &preferences;
        options.onAwakeChanged = [this](bool on) { awakeCalls.append(on); };
        // The probes note the link and read their verdict when they run, so a test can set the
        // verdict after the controller is built. An empty verdict means nothing wrong was found.
        options.probes.networkOnly = [this](QString url) -> QCoro::Task<std::optional<PlaybackFailure>> {
            networkProbed.append(url);
            co_return networkVerdict;
        };
        options.probes.channel = [this](QString url) -> QCoro::Task<std::optional<PlaybackFailure>> {
            channelProbed.append(url);
            co_return channelVerdict;
        };
        options.probes.answer = [this](QString url) -> QCoro::Task<std::optional<ServerAnswer>> {
            answerProbed.append(url);
            co_return serverAnswer;
        };
        controller = std::make_unique<PlayerController>(
            [this](EngineKind) {
                auto engine = std::make_unique<ScriptedEngine>(log);
                // The controller owns the engine; the list only watches it. The entry turns null
                // once the engine is deleted, but stays in the list, so its size still counts the
                // engines ever made.
                engines.append(engine.get());
                return engine;
            },
            options);
    }

    // Starts playing without waiting: the opening waits for the scripted engine.
    void startPlaying(const QString& url, std::chrono::milliseconds startAt = 0ms)
    {
        // The task is kept rather than awaited, since it cannot finish until the test completes
        // the engine's opening.
        tasks.push_back(controller->play(entryAt(url), startAt));
        FakePlayerClock::settle();
    }

    // Opens the entry and lets the engine start playing in the given state.
    void playUntilPlaying(const QString& url, std::chrono::milliseconds startAt, PlaybackState state)
    {
        startPlaying(url, startAt);
        lastEngine()->succeed(state);
        FakePlayerClock::settle();
    }

    // The playing engine reports a fatal error.
    void lose(const QString& text)
    {
        lastEngine()->setError(text);
        lastEngine()->report(EngineStatus::failed);
        FakePlayerClock::settle();
    }

    // Null before the first play and after the last engine is deleted, so callers must have an
    // opening or a playback under way.
    ScriptedEngine* lastEngine() const { return engines.isEmpty() ? nullptr : engines.last().data(); }

    // Members are destroyed in reverse order: the tasks first, then the controller, and only then
    // the lists, preferences and clock that its callbacks and options refer to. Keep the
    // controller declared after them.
    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    PlayerPreferences preferences; // in memory
    std::shared_ptr<ScriptedEngine::Log> log = std::make_shared<ScriptedEngine::Log>();
    QList<QPointer<ScriptedEngine>> engines;
    QList<bool> awakeCalls;
    std::optional<PlaybackFailure> networkVerdict;
    std::optional<PlaybackFailure> channelVerdict;
    std::optional<ServerAnswer> serverAnswer;
    QStringList networkProbed;
    QStringList channelProbed;
    QStringList answerProbed;
    std::unique_ptr<PlayerController> controller;
    std::vector<QCoro::Task<void>> tasks;
};
