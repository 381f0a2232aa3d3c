#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/player/player_clock.h"

class PlayerController;
Q_MOC_INCLUDE("app/player/player_controller.h")

// A one-shot QML timer on a player controller's clock (the system clock without one), so a
// delay the screen shows runs on the same time as the playback it belongs to.
class PlayerClockTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerController* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit PlayerClockTimer(QObject* parent = nullptr);
    ~PlayerClockTimer() override;

    PlayerController* player() const { return player_; }
    // A running timer moves to the new player's clock and starts over there.
    void setPlayer(PlayerController* player);
    int interval() const { return interval_; }
    void setInterval(int ms);
    bool running() const { return timer_ != nullptr; }
    void setRunning(bool on);

signals:
    void playerChanged();
    void intervalChanged();
    void runningChanged();
    void triggered();

private:
    void start();
    void fire();

    QPointer<PlayerController> player_;
    std::shared_ptr<PlayerClock> clock_;
    int interval_ = 1000;
    std::unique_ptr<PlayerTimer> timer_;
};
