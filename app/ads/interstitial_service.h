#pragma once

#include <QCoro/QCoroTask>

// Loads and shows full-screen video ads. The program creates one but never enables ads.
class InterstitialService {
public:
    virtual ~InterstitialService() = default;

    // Loads the next ad unless one is loading or loaded, and waits for that load.
    virtual QCoro::Task<void> prepare() = 0;
    // True when an ad was shown to its end or skipped.
    virtual QCoro::Task<bool> show() = 0;
    virtual bool privacyOptionsRequired() const = 0;
    virtual void showPrivacyOptions() = 0;
};
