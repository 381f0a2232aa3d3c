#include "app/widgets/safe_image_network.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlEngine>
#include <QThread>

#include <map>
#include <memory>

#include "app/widgets/remote_image_provider.h"
#include "core/util/safe_image_url.h"
#include "core/util/whole_file.h"

SafeImageNetworkAccessManager::SafeImageNetworkAccessManager(qint64 cap, QObject* parent)
    : QNetworkAccessManager(parent), cap_(cap)
{
}

QNetworkReply* SafeImageNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                            QIODevice* data)
{
    const QString scheme = request.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // An unknown scheme makes the base class answer with a failed reply at once.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(op, refused, data);
    }
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
    const qint64 cap = cap_;
    QPointer<QNetworkReply> guarded(reply);
    const auto overCap = [guarded, cap](qint64 received) {
        if (guarded && received > cap) guarded->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [guarded, overCap] {
        if (!guarded) return;
        const QVariant length = guarded->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) overCap(length.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [overCap](qint64 received, qint64) { overCap(received); });
    // The image loader reads the body once it is complete, so what waits unread is what arrived.
    connect(reply, &QNetworkReply::readyRead, reply, [guarded, overCap] {
        if (guarded) overCap(guarded->bytesAvailable());
    });
    // Never more than a little past the cap in memory, whatever the server sends.
    reply->setReadBufferSize(cap + 256 * 1024);
    return reply;
}

QNetworkAccessManager* SafeImageNetworkFactory::create(QObject* parent)
{
    // One folder per manager: a disk cache expects its folder to itself.
    const bool mainThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    return createWithCache(parent, mainThread ? QStringLiteral("engine") : QStringLiteral("loader"));
}

QNetworkAccessManager* SafeImageNetworkFactory::createForPictures(QObject* parent)
{
    return createWithCache(parent, QStringLiteral("pictures"));
}

QNetworkAccessManager* SafeImageNetworkFactory::createWithCache(QObject* parent, const QString& folderName)
{
    auto* manager = new SafeImageNetworkAccessManager(cap_, parent);
    if (cacheFolder_.isEmpty()) return manager;
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(QDir(cacheFolder_).filePath(folderName));
    cache->setMaximumCacheSize(diskCacheSize);
    manager->setCache(cache);
    return manager;
}

void installSafeImageNetwork(QQmlEngine& engine, const QString& cacheFolder)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<SafeImageNetworkFactory>> factories;
    QMutexLocker lock(&mutex);
    std::unique_ptr<SafeImageNetworkFactory>& factory = factories[cacheFolder];
    if (!factory) {
        // Pictures of the user's lists are nobody else's to read.
        if (!cacheFolder.isEmpty()) tryMakePrivateFolder(cacheFolder);
        factory = std::make_unique<SafeImageNetworkFactory>(cacheFolder);
    }
    engine.setNetworkAccessManagerFactory(factory.get());
    lock.unlock();
    installPictureProvider(engine);
}

void installPictureProvider(QQmlEngine& engine)
{
    const QString id = QString::fromLatin1(RemoteImageProvider::id);
    if (engine.imageProvider(id)) return;
    // The network is made at the first fetch, so a factory given to the engine later is used too.
    engine.addImageProvider(id, new RemoteImageProvider(engine, [&engine](QObject* parent) -> QNetworkAccessManager* {
        if (auto* factory = dynamic_cast<SafeImageNetworkFactory*>(engine.networkAccessManagerFactory()))
            return factory->createForPictures(parent);
        return new SafeImageNetworkAccessManager(SafeImageNetworkAccessManager::defaultCap, parent);
    }));
}

ImageAddress* ImageAddress::create(QQmlEngine* engine, QJSEngine*)
{
    // Whatever engine shows pictures through this has the provider they load from.
    if (engine) installPictureProvider(*engine);
    return new ImageAddress;
}

QUrl ImageAddress::safe(const QString& address) const
{
    const std::optional<QString> safe = safeImageUrl(QStringView(address));
    return safe ? QUrl(*safe) : QUrl();
}

QUrl ImageAddress::picture(const QString& address, bool keepAspect) const
{
    return RemoteImageProvider::sourceFor(safe(address), keepAspect);
}
