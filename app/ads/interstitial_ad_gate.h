#pragma once

#include <functional>
#include <memory>

#include "app/ads/interstitial_service.h"
#include "app/player/ad_gate.h"
#include "core/ads/ad_schedule.h"

// The player's ad gate over an ad service: an ad before a playback starts and mid-rolls after
// long watching, as the schedule says, one at a time. Nothing happens while `enabled` answers
// false; it is asked afresh every time. The program never creates one.
class InterstitialAdGate : public AdGate {
public:
    InterstitialAdGate(std::shared_ptr<InterstitialService> service, std::function<bool()> enabled);

    QCoro::Task<void> beforeStart() override;
    void tick(bool playing) override;
    bool midRollDue() const override;
    // Shows one ad unless one is showing, and records it as shown or missed.
    QCoro::Task<bool> show() override;

    bool privacyOptionsRequired() const;
    void showPrivacyOptions();

    const AdSchedule& schedule() const { return schedule_; }
    bool busy() const { return busy_; }

private:
    std::shared_ptr<InterstitialService> service_;
    std::function<bool()> enabled_;
    AdSchedule schedule_;
    bool busy_ = false;
};
