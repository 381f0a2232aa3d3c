/*
 * Lets the schedule decide when an ad is due and tells it how each attempt ended. beforeStart()
 * goes through show(), whose busy flag refuses a second attempt while one is awaited.
 */
#include "app/ads/interstitial_ad_gate.h"

InterstitialAdGate::InterstitialAdGate(std::shared_ptr<InterstitialService> service,
                                       std::function<bool()> enabled)
    : service_(std::move(service)), enabled_(std::move(enabled))
{
}

QCoro::Task<void> InterstitialAdGate::beforeStart()
{
    if (!enabled_() || !schedule_.dueAtStart()) co_return;
    auto showing = show();
    co_await std::move(showing);
}

void InterstitialAdGate::tick(bool playing)
{
    if (enabled_()) schedule_.tick(playing);
}

bool InterstitialAdGate::midRollDue() const
{
    return enabled_() && !busy_ && schedule_.dueMidRoll();
}

QCoro::Task<bool> InterstitialAdGate::show()
{
    if (busy_) co_return false;
    busy_ = true;
    bool shown = false;
    try {
        auto showing = service_->show();
        shown = co_await std::move(showing);
    } catch (...) {
        // The flag is cleared before rethrowing, or later calls would be refused for good. The
        // schedule hears nothing of an attempt that threw.
        busy_ = false;
        throw;
    }
    if (shown)
        schedule_.recordShown();
    else
        schedule_.recordMissed();
    busy_ = false;
    co_return shown;
}

bool InterstitialAdGate::privacyOptionsRequired() const
{
    return enabled_() && service_->privacyOptionsRequired();
}

void InterstitialAdGate::showPrivacyOptions()
{
    service_->showPrivacyOptions();
}
