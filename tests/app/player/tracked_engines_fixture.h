#pragma once

#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

#include "app/player/mpv_playback_engine.h"
#include "app/player/player_controller.h"
#include "tests/support/run_task.h"

// A player controller over real engines on top of `Fixture` (which makes them), each engine
// kept in a list: the tear-down waits until every one has let go of libmpv, before the test's
// folders go. A fixture with a window over the controller closes it before this tear-down.
template <typename Fixture> class TrackedEnginesTest : public Fixture {
protected:
    void TearDown() override
    {
        controller.reset();
        spinUntil(
            [this] {
                for (const QPointer<MpvPlaybackEngine>& engine : engines)
                    if (engine) return false;
                return true;
            },
            std::chrono::seconds(5));
        Fixture::TearDown();
    }

    // Engines from the fixture's makeEngine().
    void makeTrackedController(PlayerControllerOptions options = {})
    {
        makeTrackedController(std::move(options), [this] { return this->makeEngine(); });
    }

    template <typename Make> void makeTrackedController(PlayerControllerOptions options, Make make)
    {
        controller = std::make_unique<PlayerController>(
            [this, make](EngineKind) {
                std::unique_ptr<MpvPlaybackEngine> engine = make();
                engines.append(engine.get());
                return engine;
            },
            std::move(options));
    }

    static ChannelPtr channelAt(const QUrl& url, const QString& name)
    {
        ChannelFields fields;
        fields.name = name;
        fields.url = url.toString();
        return Channel::create(fields);
    }

    // Starts playing without waiting; the task lives to the end of the test.
    void play(const QUrl& url, const QString& name = QStringLiteral("Canal"))
    {
        tasks.push_back(controller->play(channelAt(url, name)));
    }

    std::unique_ptr<PlayerController> controller;
    QList<QPointer<MpvPlaybackEngine>> engines;
    std::vector<QCoro::Task<void>> tasks;
};
