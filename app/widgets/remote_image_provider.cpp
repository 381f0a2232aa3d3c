/*
 * Loads network pictures for Qt Quick without blocking the thread that asks. A request is answered
 * from the decoded cache when it can be; otherwise it is posted to the fetcher on the engine's
 * thread, which runs one download per address, and the bytes are decoded on a small pool once per
 * size and mode. Answers return through a slot shared by the response and the work, so either may
 * end first. Requests and cancels reach the fetcher through the shared state, whose mutex must be
 * held while posting to it.
 */
#include "app/widgets/remote_image_provider.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "app/device/image_cache_budget.h"
#include "app/widgets/decoded_image_cache.h"

namespace {

const QString remoteImageKeepAspect = QStringLiteral("aspect");
const QString remoteImagePlain = QStringLiteral("plain");

// Decoding never waits behind the playlist parsers of the global pool.
QThreadPool& remoteImageDecoders()
{
    // Allocated once and left alive, so no static destructor waits for running decodes at exit.
    static QThreadPool* pool = [] {
        auto* decoders = new QThreadPool;
        decoders->setMaxThreadCount(2);
        return decoders;
    }();
    return *pool;
}

QString remoteImageCacheKey(const QUrl& url, bool keepAspect, const QSize& requested)
{
    // The address goes in last, because an escape in it such as %20 would look like a place marker
    // to a later arg(). The size is the requested one, known before anything is downloaded.
    return QStringLiteral("%1|%2x%3|%4")
        .arg(keepAspect ? remoteImageKeepAspect : remoteImagePlain)
        .arg(requested.width())
        .arg(requested.height())
        .arg(url.toString(QUrl::FullyEncoded));
}

} // namespace

// Where one request's answer goes; the response lets go of it when the toolkit deletes it.
struct RemoteImageSlot {
    QMutex mutex;
    class RemoteImageResponse* response = nullptr;
    bool cancelled = false;

    void deliver(const QImage& image, const QString& error);
    bool isCancelled()
    {
        QMutexLocker lock(&mutex);
        return cancelled;
    }
};

class RemoteImageFetcher;

// Held jointly by the provider, the responses and the fetcher, so a response that outlives the
// engine can still lock it and see that the fetcher is gone.
struct RemoteImageShared {
    std::shared_ptr<DecodedImageCache> cache;
    QMutex mutex;
    RemoteImageFetcher* fetcher = nullptr; // under `mutex`; gone with the engine
};

class RemoteImageResponse : public QQuickImageResponse {
public:
    RemoteImageResponse(std::shared_ptr<RemoteImageShared> shared, QUrl url)
        : shared_(std::move(shared)), url_(std::move(url)), slot_(std::make_shared<RemoteImageSlot>())
    {
        slot_->response = this;
    }
    ~RemoteImageResponse() override
    {
        // Waits for a delivery in progress; a later one finds null and does nothing.
        QMutexLocker lock(&slot_->mutex);
        slot_->response = nullptr;
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(image_);
    }
    QString errorString() const override { return error_; }
    void cancel() override;

    const std::shared_ptr<RemoteImageSlot>& slot() const { return slot_; }
    void finishNow(const QImage& image, const QString& error)
    {
        image_ = image;
        error_ = error;
        // Queued: the toolkit connects to `finished` only once this response is returned.
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }

private:
    friend struct RemoteImageSlot;
    std::shared_ptr<RemoteImageShared> shared_;
    QUrl url_;
    std::shared_ptr<RemoteImageSlot> slot_;
    QImage image_;
    QString error_;
};

void RemoteImageSlot::deliver(const QImage& image, const QString& error)
{
    // Held through the signal, so another thread cannot finish destroying the response midway.
    QMutexLocker lock(&mutex);
    if (!response || cancelled) return;
    response->image_ = image;
    response->error_ = error;
    emit response->finished();
}

// Lives on the engine's thread: owns the network and the fetches in flight.
class RemoteImageFetcher : public QObject {
public:
    RemoteImageFetcher(QQmlEngine& engine, std::shared_ptr<RemoteImageShared> shared,
                       std::function<QNetworkAccessManager*(QObject*)> network, RemoteImageProvider::Grace grace)
        : QObject(&engine), shared_(std::move(shared)), makeNetwork_(std::move(network)), grace_(std::move(grace))
    {
        ImageCacheBudget& budget = ImageCacheBudget::instance();
        const auto applyLimits = [this, &budget] {
            shared_->cache->setLimits(budget.effectiveMaxBytes(), budget.maxImages());
        };
        applyLimits();
        connect(&budget, &ImageCacheBudget::limitsChanged, this, applyLimits);
        connect(&budget, &ImageCacheBudget::cleared, this, [this] { shared_->cache->clear(); });
    }
    ~RemoteImageFetcher() override
    {
        // Once the pointer is cleared under this lock, no request or cancel can post to the
        // fetcher; Qt discards calls still queued for it.
        QMutexLocker lock(&shared_->mutex);
        shared_->fetcher = nullptr;
    }

    struct Waiter {
        std::shared_ptr<RemoteImageSlot> slot;
        QSize requested;
        bool keepAspect = false;
    };

    // Downloads are joined by address alone: waiters for 100x100 and 200x200 share one reply and
    // part only at decoding.
    void fetch(const QUrl& url, Waiter waiter)
    {
        auto found = fetches_.find(url);
        if (found != fetches_.end()) {
            found->second.waiters.push_back(std::move(waiter));
            return;
        }
        if (!network_) network_ = makeNetwork_(this);
        QNetworkRequest request(url);
        QNetworkReply* reply = network_->get(request);
        fetches_[url] = Fetch{reply, {std::move(waiter)}};
        connect(reply, &QNetworkReply::finished, this, [this, url, reply] { finished(url, reply); });
    }

    // A waiter went away: a fetch nobody waits for any more stops, after a moment. A picture
    // laid out anew (a new size, a delegate made again) cancels and asks again at once, and the
    // new request joins the fetch still running rather than starting another.
    void dropCancelled(const QUrl& url)
    {
        const auto found = fetches_.find(url);
        if (found == fetches_.end()) return;
        std::erase_if(found->second.waiters, [](const Waiter& waiter) { return waiter.slot->isCancelled(); });
        if (!found->second.waiters.empty()) return;
        // The fetch stays in the map during the wait, which lets a new request join it. Both
        // pointers are guarded, as the fetcher or the reply may be gone by then.
        grace_(this, [self = QPointer<RemoteImageFetcher>(this), url,
                      reply = QPointer<QNetworkReply>(found->second.reply)] {
            if (self) self->abandonIfUnwanted(url, reply);
        });
    }

private:

    void abandonIfUnwanted(const QUrl& url, QNetworkReply* reply)
    {
        const auto found = fetches_.find(url);
        // The reply must still be the one the wait began for: it may have finished and a new fetch
        // for the same address taken its place.
        if (!reply || found == fetches_.end() || found->second.reply != reply) return;
        std::erase_if(found->second.waiters, [](const Waiter& waiter) { return waiter.slot->isCancelled(); });
        if (!found->second.waiters.empty()) return;
        fetches_.erase(found);
        // abort() emits finished at once, so the connection is cut first to keep finished() from
        // running.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }

    struct Fetch {
        QNetworkReply* reply = nullptr;
        std::vector<Waiter> waiters;
    };

    void finished(const QUrl& url, QNetworkReply* reply)
    {
        reply->deleteLater();
        const auto found = fetches_.find(url);
        if (found == fetches_.end() || found->second.reply != reply) return;
        // Taken out of the map before answering, so a later request for this address does not join
        // a download that has ended.
        std::vector<Waiter> waiters = std::move(found->second.waiters);
        fetches_.erase(found);

        // A failed download leaves the cache untouched, so asking again tries the network again.
        if (reply->error() != QNetworkReply::NoError) {
            const QString error = reply->errorString();
            for (const Waiter& waiter : waiters)
                waiter.slot->deliver({}, error);
            return;
        }
        const QByteArray bytes = reply->readAll();
        // One decode per size asked for.
        std::map<QString, std::vector<Waiter>> bySize;
        for (Waiter& waiter : waiters) {
            if (waiter.slot->isCancelled()) continue;
            // This is the key the provider looks up, so a repeat with equal size and mode can hit
            // the cache.
            bySize[remoteImageCacheKey(url, waiter.keepAspect, waiter.requested)].push_back(std::move(waiter));
        }
        for (auto& [key, group] : bySize) {
            // This copy keeps the cache alive for the pool thread even if the fetcher is destroyed
            // meanwhile.
            std::shared_ptr<DecodedImageCache> cache = shared_->cache;
            remoteImageDecoders().start([bytes, key = key, group = std::move(group), cache] {
                QString error;
                // The group shares one key, so its first waiter's size and mode stand for all.
                const QImage image = decode(bytes, group.front().requested, group.front().keepAspect, &error);
                if (!image.isNull()) cache->insert(key, image);
                for (const Waiter& waiter : group)
                    waiter.slot->deliver(image, error);
            });
        }
    }

    static QImage decode(const QByteArray& bytes, const QSize& requested, bool keepAspect, QString* error)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = RemoteImageProvider::decodeSize(reader.size(), requested, keepAspect);
        // Without a usable size the picture is read at its own size. Rounding can cause that too:
        // 1000x1 asked at width 100 becomes 100x0, which is empty.
        if (size.isValid() && !size.isEmpty()) reader.setScaledSize(size);
        QImage image = reader.read();
        if (image.isNull()) *error = reader.errorString();
        return image;
    }

    std::shared_ptr<RemoteImageShared> shared_;
    std::function<QNetworkAccessManager*(QObject*)> makeNetwork_;
    RemoteImageProvider::Grace grace_;
    QNetworkAccessManager* network_ = nullptr;
    // Has no lock: whatever touches it must run on the fetcher's thread.
    std::map<QUrl, Fetch> fetches_;
};

void RemoteImageResponse::cancel()
{
    {
        QMutexLocker lock(&slot_->mutex);
        // Set before posting, so that dropCancelled finds this waiter cancelled when it runs.
        slot_->cancelled = true;
    }
    QMutexLocker lock(&shared_->mutex);
    if (RemoteImageFetcher* fetcher = shared_->fetcher) {
        QMetaObject::invokeMethod(fetcher, [fetcher, url = url_] { fetcher->dropCancelled(url); },
                                  Qt::QueuedConnection);
    }
}

RemoteImageProvider::Grace RemoteImageProvider::defaultGrace()
{
    return [](QObject* context, std::function<void()> abandon) {
        // Tied to the context, so the callback is dropped if that object dies within the second.
        QTimer::singleShot(std::chrono::seconds(1), context, std::move(abandon));
    };
}

RemoteImageProvider::RemoteImageProvider(QQmlEngine& engine,
                                         std::function<QNetworkAccessManager*(QObject*)> network, Grace grace)
    : shared_(std::make_shared<RemoteImageShared>())
{
    const ImageCacheBudget& budget = ImageCacheBudget::instance();
    // Must exist before the fetcher, whose constructor sets limits on it.
    shared_->cache = std::make_shared<DecodedImageCache>(budget.effectiveMaxBytes(), budget.maxImages());
    shared_->fetcher = new RemoteImageFetcher(engine, shared_, std::move(network), std::move(grace));
}

RemoteImageProvider::~RemoteImageProvider() = default;

DecodedImageCache& RemoteImageProvider::cache() const
{
    return *shared_->cache;
}

QQuickImageResponse* RemoteImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    // The id is the mode, a slash and the address in base64url, as sourceFor builds it. Without a
    // slash the index is -1 and the check below rejects the id.
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString mode = id.left(slash);
    const QUrl url = QUrl::fromEncoded(
        QByteArray::fromBase64(id.mid(slash + 1).toLatin1(), QByteArray::Base64UrlEncoding), QUrl::StrictMode);
    auto* response = new RemoteImageResponse(shared_, url);
    const QString scheme = url.scheme();
    if (slash < 0 || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response->finishNow({}, QStringLiteral("Not a picture address"));
        return response;
    }
    const bool keepAspect = mode == remoteImageKeepAspect;
    if (std::optional<QImage> kept = shared_->cache->find(remoteImageCacheKey(url, keepAspect, requestedSize))) {
        response->finishNow(*kept, {});
        return response;
    }
    // Kept until return, so the fetcher cannot be destroyed between the null check and the post.
    QMutexLocker lock(&shared_->mutex);
    RemoteImageFetcher* fetcher = shared_->fetcher;
    if (!fetcher) {
        response->finishNow({}, QStringLiteral("Closing"));
        return response;
    }
    RemoteImageFetcher::Waiter waiter{response->slot(), requestedSize, keepAspect};
    QMetaObject::invokeMethod(
        fetcher, [fetcher, url, waiter = std::move(waiter)]() mutable { fetcher->fetch(url, std::move(waiter)); },
        Qt::QueuedConnection);
    return response;
}

QUrl RemoteImageProvider::sourceFor(const QUrl& safe, bool keepAspect)
{
    if (safe.isEmpty()) return {};
    QUrl source;
    source.setScheme(QStringLiteral("image"));
    source.setHost(QString::fromLatin1(id));
    // The base64url alphabet has no slash, so the mode ends at the first one, and marks such as ?
    // or # in the address cannot split the source.
    source.setPath(QLatin1Char('/') + (keepAspect ? remoteImageKeepAspect : remoteImagePlain) + QLatin1Char('/') +
                   QString::fromLatin1(safe.toEncoded().toBase64(QByteArray::Base64UrlEncoding |
                                                                 QByteArray::OmitTrailingEquals)));
    return source;
}

// For an original of 1000x500 and a box of 200x200 the ratios are 0.2 and 0.4: keepAspect takes
// the larger and gives 400x200, plain takes the smaller and gives 200x100. An invalid result means
// no scaling.
QSize RemoteImageProvider::decodeSize(const QSize& original, const QSize& requested, bool keepAspect)
{
    if (original.isEmpty() || (requested.width() <= 0 && requested.height() <= 0)) return {};
    // The toolkit's own rule: the crop and fit modes scale to cover the box (up as well as
    // down), the others only shrink to fit it.
    qreal ratio = 0;
    if (requested.width() > 0 && (keepAspect || requested.width() < original.width()))
        ratio = qreal(requested.width()) / original.width();
    if (requested.height() > 0 && (keepAspect || requested.height() < original.height())) {
        const qreal heightRatio = qreal(requested.height()) / original.height();
        // A ratio of 0 means the width set no limit: plain 100x50 in a 200x25 box takes the
        // height's 0.5 and gives 50x25.
        if (ratio == 0 || (keepAspect ? heightRatio > ratio : heightRatio < ratio)) ratio = heightRatio;
    }
    if (ratio <= 0) return {};
    return QSize(qRound(original.width() * ratio), qRound(original.height() * ratio));
}
