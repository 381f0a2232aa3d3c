#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/ads/interstitial_service.h"
#include "core/ads/vast_ad.h"

class QNetworkAccessManager;
struct VastPendingLoad;

// The ad service over a VAST ad server: loads one ad ahead from the tag URL, resolving its
// wrappers, and shows it on the ad page. Every failure is "no ad". Requests go over http and
// https only, with the ads' own user agent and a limit for the whole response.
class VastInterstitialService : public QObject, public InterstitialService {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds responseLimit{8000};
    static constexpr std::chrono::milliseconds showWait{4000};

    // How an ad is put on screen; presentVastAd unless a test gives its own.
    using Presenter = std::function<QCoro::Task<bool>(VastAd ad, std::function<void(const QString&)> ping)>;

    explicit VastInterstitialService(QString tagTemplate, QObject* parent = nullptr);
    ~VastInterstitialService() override;

    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

    // The template with fresh "[TIMESTAMP]" and "[CACHEBUSTER]" values (plain or percent-encoded).
    QString tagUrl() const;
    // GET with a limit of 8 s for the whole response: the body of a 200, else none.
    QCoro::Task<std::optional<QString>> get(QString uri);
    // Fire-and-forget GET of a tracking URL; anything but http and https is ignored.
    void ping(const QString& url);
    // The ad behind the tag URL, or none.
    QCoro::Task<std::optional<VastAd>> load();

    QCoro::Task<void> prepare() override;
    QCoro::Task<bool> show() override;
    bool privacyOptionsRequired() const override { return false; }
    void showPrivacyOptions() override {}

    // Whether a load is held for the next show() (tests).
    bool hasPendingLoad() const { return pending_ != nullptr; }

private:
    std::shared_ptr<VastPendingLoad> startLoad();

    QString tagTemplate_;
    QNetworkAccessManager* network_;
    Presenter presenter_;
    std::shared_ptr<VastPendingLoad> pending_;
};
