#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/player/player_clock.h"

// The up-next overlay's countdown for one entry. Once playback has ended with a next item and
// autoplay on, it counts 30, 29, … 1 a second at a time, holds while the playback is paused or
// the overlay hidden, and on the 30th tick asks once to play the next item. The overlay makes a
// new one per entry, so a new entry starts from 30 again.
class UpNextOverlayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The countdown runs on this player controller's clock (the system clock without one).
    Q_PROPERTY(QObject* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool hasNext READ hasNext WRITE setHasNext NOTIFY inputsChanged)
    Q_PROPERTY(bool ended READ ended WRITE setEnded NOTIFY inputsChanged)
    Q_PROPERTY(bool autoplay READ autoplay WRITE setAutoplay NOTIFY inputsChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY inputsChanged)
    Q_PROPERTY(int remaining READ remaining NOTIFY stateChanged)
    Q_PROPERTY(bool cancelled READ cancelled NOTIFY stateChanged)
    Q_PROPERTY(bool fired READ fired NOTIFY stateChanged)
    Q_PROPERTY(bool counting READ counting NOTIFY stateChanged)

public:
    static constexpr int countdownSeconds = 30;

    explicit UpNextOverlayState(QObject* parent = nullptr);
    ~UpNextOverlayState() override;

    QObject* player() const { return player_; }
    void setPlayer(QObject* player);
    // Tests and hosts without a controller; a running count moves to the new clock.
    void setClock(std::shared_ptr<PlayerClock> clock);

    bool hasNext() const { return hasNext_; }
    void setHasNext(bool on) { setInput(hasNext_, on); }
    bool ended() const { return ended_; }
    void setEnded(bool on) { setInput(ended_, on); }
    bool autoplay() const { return autoplay_; }
    void setAutoplay(bool on) { setInput(autoplay_, on); }
    bool paused() const { return paused_; }
    void setPaused(bool on) { setInput(paused_, on); }
    bool shown() const { return shown_; }
    void setShown(bool on) { setInput(shown_, on); }

    int remaining() const { return remaining_; }
    bool cancelled() const { return cancelled_; }
    bool fired() const { return fired_; }
    // A next item, ended, autoplay, not paused, not cancelled and not yet fired.
    bool counting() const;
    bool timerRunning() const { return timer_ != nullptr; }

    // Continue: stops the count and asks to play the next item, unless that was done already.
    // True when it asked.
    Q_INVOKABLE bool playNow();
    // Cancel: the count stops for good on this entry.
    Q_INVOKABLE void cancel();

signals:
    void playerChanged();
    void inputsChanged();
    void stateChanged();
    // Play the next item: once per entry, by the countdown or by playNow.
    void playNext();

private:
    void setInput(bool& field, bool value);
    void startIfNeeded();
    void tick();
    void startTimer();
    PlayerClock& clock();

    QPointer<QObject> player_;
    std::shared_ptr<PlayerClock> clock_;
    bool hasNext_ = false;
    bool ended_ = false;
    bool autoplay_ = false;
    bool paused_ = false;
    bool shown_ = true;
    int remaining_ = countdownSeconds;
    bool cancelled_ = false;
    bool fired_ = false;
    std::unique_ptr<PlayerTimer> timer_;
};
