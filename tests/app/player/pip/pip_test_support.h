/*
 * Stands in for the platform and the session around a real PipCoordinator. Calls the coordinator
 * makes on its platform end up as counts and states in a PipPlatformLog, which the test reads
 * afterwards. The log is shared because the coordinator takes ownership of the platform, so the
 * test has no other way to reach what was recorded.
 */
#pragma once

#include <QList>

#include <memory>

#include "app/player/pip/pip_coordinator.h"

// A platform that says it supports picture-in-picture and records what it is asked.
struct PipPlatformLog {
    QList<PipState> updates;
    int enters = 0;
    int exits = 0;
    int closedParked = 0;
    int settingsOpened = 0;
};

class RecordingPipPlatform : public PipPlatform {
public:
    explicit RecordingPipPlatform(std::shared_ptr<PipPlatformLog> log) : log_(std::move(log)) {}

    // Keeps each state in order of arrival, repeats included, so a test can also count redundant
    // updates.
    void update(const PipState& state) override { log_->updates.append(state); }
    QCoro::Task<bool> enter() override
    {
        ++log_->enters;
        co_return true;
    }
    void exit() override { ++log_->exits; }
    void closeParked() override { ++log_->closedParked; }
    QCoro::Task<void> openSystemSettings() override
    {
        ++log_->settingsOpened;
        co_return;
    }
    QCoro::Task<QVariantMap> diagnostics() override
    {
        co_return QVariantMap{{QStringLiteral("permission"), QStringLiteral("granted")}};
    }

private:
    std::shared_ptr<PipPlatformLog> log_;
};

// A session the test drives by hand.
class RecordingPipSession : public PipSession {
public:
    // The player is a borrowed pointer, null by default; whoever passes one must keep it alive as
    // long as the session uses it.
    explicit RecordingPipSession(bool isInline = false, PlayerController* player = nullptr)
        : inline_(isInline), player_(player)
    {
    }
    PlayerController* player() const override { return player_; }
    bool isInline() const override { return inline_; }
    void resync() override { ++resyncs; }

    int resyncs = 0;

private:
    bool inline_;
    PlayerController* player_;
};

inline std::unique_ptr<PipCoordinator> supportingPipCoordinator(std::shared_ptr<PipPlatformLog> log)
{
    auto coordinator = std::make_unique<PipCoordinator>(std::make_unique<RecordingPipPlatform>(std::move(log)));
    // Support is set by hand here, so a test gets a coordinator that is ready without waiting for
    // a platform check.
    coordinator->setSupported(true);
    return coordinator;
}
