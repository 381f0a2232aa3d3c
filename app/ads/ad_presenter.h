#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include "app/ads/vast_ad_screen_state.h"
#include "core/ads/vast_ad.h"

// Where ad pages are shown: the root view's ad navigator (AdNavigator.qml, a stack over the
// whole window). The one that exists registers itself; without one no ad can be shown.
class AdPresenter : public QObject {
    Q_OBJECT
public:
    // `navigator` is the AdNavigator item; `settings` are how its pages play.
    explicit AdPresenter(QObject* navigator, VastAdPageSettings settings = {}, QObject* parent = nullptr);
    ~AdPresenter() override;

    static AdPresenter* current();

    // Pushes the ad page and waits for its end: true when the ad was completed or skipped; false
    // when it failed or the page was closed without a result.
    QCoro::Task<bool> present(VastAd ad, VastPing ping);

private:
    QPointer<QObject> navigator_;
    VastAdPageSettings settings_;
};

// Shows the ad on the registered presenter; false at once when there is none.
QCoro::Task<bool> presentVastAd(VastAd ad, VastPing ping);
