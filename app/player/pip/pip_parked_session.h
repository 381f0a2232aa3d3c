#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "app/player/pip/pip_session.h"

class PipCoordinator;

// A player kept on the coordinator's stack after its screen has gone: it follows its player and
// asks the coordinator to dismiss it once the player goes idle.
class PipParkedSession : public QObject, public PipSession {
    Q_OBJECT
public:
    PipParkedSession(PipCoordinator& coordinator, PlayerController* player, bool heldByPlatform);

    PlayerController* player() const override { return player_; }
    bool isInline() const override { return false; }
    void resync() override;

    bool disposed() const { return disposed_; }
    // Stops following the player; closes the platform's window when it holds one.
    void dispose();

private:
    void onPlayerChanged();

    PipCoordinator& coordinator_;
    QPointer<PlayerController> player_;
    bool heldByPlatform_ = false;
    bool disposed_ = false;
    QMetaObject::Connection changed_;
    QMetaObject::Connection playback_;
};
