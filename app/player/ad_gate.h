#pragma once

#include <QCoro/QCoroTask>

// Decides when the player shows an interstitial ad: before a playback starts and as a mid-roll
// after long watching. No gate is created in this program; a player without one skips every ad
// step.
class AdGate {
public:
    virtual ~AdGate() = default;

    // Shows an ad first when one is due at start, and completes after it.
    virtual QCoro::Task<void> beforeStart() = 0;
    // Called every 10 s while a stream is watched.
    virtual void tick(bool playing) = 0;
    virtual bool midRollDue() const = 0;
    // Shows one ad; true when it was shown to its end or skipped.
    virtual QCoro::Task<bool> show() = 0;
};
