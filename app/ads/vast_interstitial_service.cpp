/*
 * Fetches the ad tag, resolves it to an ad and keeps that load for the next show(). prepare() and
 * show() share a load through VastPendingLoad, which holds the outcome and those waiting for it.
 * show() takes the held load or starts one, waits for a limited time, hands the ad to the
 * presenter and then prepares the next. Tracking pings go through the same get() as the ad
 * documents, so they share its address check, size limit and time limit.
 */
#include "app/ads/vast_interstitial_service.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include "app/ads/ad_presenter.h"
#include "core/ads/vast_reader.h"
#include "core/ads/vast_xml_document.h"
#include "core/util/async_result.h"
#include "core/util/start_detached.h"

// One load of an ad, awaited by any number of callers (a prepare and a show may both wait).
struct VastPendingLoad {
    // Tells a load that ended without an ad from one still running, as `ad` is empty in both
    // cases.
    bool done = false;
    std::optional<VastAd> ad;
    QList<std::shared_ptr<AsyncResult<bool>>> waiters;

    void settle(std::optional<VastAd> value)
    {
        // The outcome is stored before the waiters are completed, so whoever resumes finds it
        // ready.
        done = true;
        ad = std::move(value);
        for (const auto& waiter : std::as_const(waiters))
            waiter->complete(true);
        waiters.clear();
    }
};

namespace {

const QByteArray vastServiceUserAgent = QByteArrayLiteral("Vexilo/1.0");

// The load's ad once it has settled, or none when the limit passed first.
QCoro::Task<std::optional<std::optional<VastAd>>>
vastServiceWait(std::shared_ptr<VastPendingLoad> load, std::optional<std::chrono::milliseconds> limit)
{
    if (!load->done) {
        auto waiter = AsyncResult<bool>::make();
        load->waiters.append(waiter);
        auto waiting = waiter->wait(limit);
        co_await waiting;
        // After a timeout the waiter is still listed; it is taken out so that the load does not
        // keep an abandoned wait.
        load->waiters.removeOne(waiter);
    }
    // The outer optional is empty when the time ran out; the inner one is empty when the load
    // ended without an ad.
    if (!load->done) co_return std::nullopt;
    // Built here: QCoro 0.8 moves from an lvalue of another type handed to co_return, and the
    // load's ad is shared by every waiter.
    std::optional<std::optional<VastAd>> ad(load->ad);
    co_return ad;
}

// Settles the load on each path, also when loading throws or the service is gone. prepare() waits
// without a limit, so a load left unsettled would hold it forever.
QCoro::Task<void> vastServiceRunLoad(QPointer<VastInterstitialService> service,
                                     std::shared_ptr<VastPendingLoad> load)
{
    std::optional<VastAd> ad;
    try {
        if (service) {
            auto loading = service->load();
            ad = co_await std::move(loading);
        }
    } catch (...) {
        ad.reset();
    }
    load->settle(std::move(ad));
}

} // namespace

VastInterstitialService::VastInterstitialService(QString tagTemplate, QObject* parent)
    : QObject(parent), tagTemplate_(std::move(tagTemplate)), network_(new QNetworkAccessManager(this)),
      presenter_(&presentVastAd)
{
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

VastInterstitialService::~VastInterstitialService() = default;

QString VastInterstitialService::tagUrl() const
{
    const QString timestamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString cacheBuster = QString::number(QRandomGenerator::global()->bounded(1073741824));
    QString url = tagTemplate_;
    url.replace(QLatin1String("[TIMESTAMP]"), timestamp).replace(QLatin1String("%5BTIMESTAMP%5D"), timestamp);
    url.replace(QLatin1String("[CACHEBUSTER]"), cacheBuster)
        .replace(QLatin1String("%5BCACHEBUSTER%5D"), cacheBuster);
    return url;
}

QCoro::Task<std::optional<QString>> VastInterstitialService::get(QString uri)
{
    // Ad servers name these addresses: nothing but the web is ever reached through them.
    if (!isVastFetchableUri(uri)) co_return std::nullopt;
    QNetworkRequest request{QUrl(uri)};
    request.setHeader(QNetworkRequest::UserAgentHeader, vastServiceUserAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The reply is a child of the network manager and goes with it if the service is destroyed
    // during the wait, hence the weak pointer.
    QPointer<QNetworkReply> reply = network_->get(request);

    auto finished = AsyncResult<bool>::make();
    connect(reply, &QNetworkReply::finished, reply, [finished] { finished->complete(true); });
    QNetworkReply* raw = reply;
    connect(reply, &QNetworkReply::readyRead, reply, [raw, finished] {
        // Nothing is read before the end, so the bytes available are the whole body received so
        // far.
        if (raw->bytesAvailable() > VastXmlDocument::maxBytes) finished->complete(false);
    });
    auto waiting = finished->wait(responseLimit);
    const std::optional<bool> done = co_await waiting;
    if (!reply) co_return std::nullopt;
    // The deletion waits for the event loop and nothing below suspends, so the reply can still be
    // read here.
    reply->deleteLater();
    // No value means the time ran out; false means the body grew past the limit.
    if (!done || !*done) {
        reply->abort();
        co_return std::nullopt;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
    const QByteArray body = reply->readAll();
    // Measured again on the whole body, since the end may have been reported before the size check
    // above stopped the transfer.
    if (body.size() > VastXmlDocument::maxBytes) co_return std::nullopt;
    co_return QString::fromUtf8(body);
}

void VastInterstitialService::ping(const QString& url)
{
    // Compared without lowering: lowering outside text is slow on some letters.
    if (!url.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return;
    // The prefix test above is a quick filter; get() applies the full address check, and the body
    // it returns is dropped.
    startDetached(get(url), QStringLiteral("No se pudo avisar al anunciante"));
}

QCoro::Task<std::optional<VastAd>> VastInterstitialService::load()
{
    auto fetching = get(tagUrl());
    const std::optional<QString> document = co_await fetching;
    if (!document) co_return std::nullopt;
    QPointer<VastInterstitialService> self(this);
    VastFetch fetch = [self](QString uri) -> QCoro::Task<std::optional<QString>> {
        if (!self) co_return std::nullopt;
        auto next = self->get(uri);
        co_return co_await std::move(next);
    };
    try {
        auto resolving = resolveVast(*document, fetch);
        co_return co_await std::move(resolving);
    } catch (...) {
        co_return std::nullopt;
    }
}

std::shared_ptr<VastPendingLoad> VastInterstitialService::startLoad()
{
    auto load = std::make_shared<VastPendingLoad>();
    startDetached(vastServiceRunLoad(QPointer<VastInterstitialService>(this), load),
                  QStringLiteral("No se pudo cargar el anuncio"));
    return load;
}

QCoro::Task<void> VastInterstitialService::prepare()
{
    // A settled load stays held, even one without an ad, so further calls return at once until
    // show() takes it.
    if (!pending_) pending_ = startLoad();
    std::shared_ptr<VastPendingLoad> load = pending_;
    auto waiting = vastServiceWait(load, std::nullopt);
    co_await std::move(waiting);
}

QCoro::Task<bool> VastInterstitialService::show()
{
    QPointer<VastInterstitialService> self(this);
    // Taking the load out of `pending_` keeps the same ad from being shown twice.
    std::shared_ptr<VastPendingLoad> load = pending_ ? std::exchange(pending_, nullptr) : startLoad();
    // A slow load goes on and is simply not used; the next show() starts another.
    auto waiting = vastServiceWait(load, showWait);
    const std::optional<std::optional<VastAd>> settled = co_await waiting;
    if (!self) co_return false;
    // A timeout and a load without an ad become the same answer here.
    const std::optional<VastAd> ad = settled.value_or(std::nullopt);
    if (!ad) {
        startDetached(prepare(), QStringLiteral("No se pudo preparar el anuncio"));
        co_return false;
    }
    auto presenting = presenter_(*ad, [self](const QString& url) {
        // The page may outlive the service; its pings are then dropped.
        if (self) self->ping(url);
    });
    const bool shown = co_await std::move(presenting);
    if (!self) co_return shown;
    startDetached(prepare(), QStringLiteral("No se pudo preparar el anuncio"));
    co_return shown;
}
