#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include "app/player/pip/pip_state.h"

// The operating system's side of picture-in-picture, as the coordinator drives it. update, exit
// and closeParked are started without waiting: their outcome never reaches the coordinator.
class PipPlatform {
public:
    virtual ~PipPlatform() = default;

    virtual void update(const PipState& state) = 0;
    // True when the floating window started.
    virtual QCoro::Task<bool> enter() = 0;
    virtual void exit() = 0;
    virtual void closeParked() = 0;
    virtual QCoro::Task<void> openSystemSettings() = 0;
    // The platform's own entries; the settings read "permission".
    virtual QCoro::Task<QVariantMap> diagnostics() = 0;
};

// This system has no picture-in-picture: everything completes at once and does nothing.
class NoPipPlatform final : public PipPlatform {
public:
    void update(const PipState&) override {}
    QCoro::Task<bool> enter() override;
    void exit() override {}
    void closeParked() override {}
    QCoro::Task<void> openSystemSettings() override;
    QCoro::Task<QVariantMap> diagnostics() override;
};
