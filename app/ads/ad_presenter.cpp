/*
 * Shows an ad by building its page, pushing it through the navigator's `presentAd`, and suspending
 * until the page reports its end or the item or the navigator is destroyed. The page is started
 * after a successful push, and once it has ended it is dismissed, disposed and then deleted, in
 * that order. The free function reaches the registered presenter through current().
 */
#include "app/ads/ad_presenter.h"

#include <QVariant>

#include "core/util/async_result.h"

namespace {

QPointer<AdPresenter>& registeredAdPresenter()
{
    static QPointer<AdPresenter> presenter;
    return presenter;
}

} // namespace

AdPresenter::AdPresenter(QObject* navigator, VastAdPageSettings settings, QObject* parent)
    : QObject(parent), navigator_(navigator), settings_(std::move(settings))
{
    registeredAdPresenter() = this;
}

AdPresenter::~AdPresenter()
{
    // A newer presenter may have registered meanwhile; its registration must survive the end of
    // this one.
    if (registeredAdPresenter() == this) registeredAdPresenter() = nullptr;
}

AdPresenter* AdPresenter::current()
{
    return registeredAdPresenter();
}

QCoro::Task<bool> AdPresenter::present(VastAd ad, VastPing ping)
{
    QPointer<QObject> navigator = navigator_;
    if (!navigator) co_return false;
    auto* page = new VastAdScreenState(std::move(ad), std::move(ping), settings_);
    auto result = AsyncResult<bool>::make();
    connect(page, &VastAdScreenState::done, page, [result](bool completed) { result->complete(completed); });

    QVariant pushed;
    QMetaObject::invokeMethod(navigator, "presentAd", Q_RETURN_ARG(QVariant, pushed),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(page)));
    QPointer<QObject> item = pushed.value<QObject*>();
    if (!item) {
        // The page was never started, so it is deleted directly, without dispose().
        delete page;
        co_return false;
    }
    // Closed by anything else (the window going, say): no result, so not shown.
    connect(item, &QObject::destroyed, page, [result] { result->complete(false); });
    connect(navigator, &QObject::destroyed, page, [result] { result->complete(false); });
    page->start();

    auto waiting = result->wait();
    const std::optional<bool> completed = co_await waiting;
    // Both pointers are weak: once either object is gone there is nothing left to dismiss, but the
    // page still has to be disposed.
    if (navigator && item) QMetaObject::invokeMethod(navigator, "dismissAd");
    auto disposing = page->dispose();
    co_await std::move(disposing);
    page->deleteLater();
    co_return completed.value_or(false);
}

QCoro::Task<bool> presentVastAd(VastAd ad, VastPing ping)
{
    AdPresenter* presenter = AdPresenter::current();
    if (!presenter) co_return false;
    auto presenting = presenter->present(std::move(ad), std::move(ping));
    co_return co_await std::move(presenting);
}
