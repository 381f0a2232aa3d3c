#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The network every image element of the program loads through. Image addresses come from
// playlists, guides and panels: only http and https are fetched, and a reply that grows past
// the cap is aborted so that one huge "logo" cannot eat the memory of a list of thousands.
class SafeImageNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    static constexpr qint64 defaultCap = 8 * 1024 * 1024;

    explicit SafeImageNetworkAccessManager(qint64 cap = defaultCap, QObject* parent = nullptr);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override;

private:
    qint64 cap_;
};

// Each manager it makes gets a bounded disk cache under `cacheFolder` (none when empty), so that
// a logo is fetched once and afterwards only revalidated as its HTTP headers say.
class SafeImageNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 diskCacheSize = 64 * 1024 * 1024;

    explicit SafeImageNetworkFactory(QString cacheFolder = {},
                                     qint64 cap = SafeImageNetworkAccessManager::defaultCap)
        : cacheFolder_(std::move(cacheFolder)), cap_(cap)
    {
    }
    // Called on the engine's threads (the toolkit's picture loader has its own).
    QNetworkAccessManager* create(QObject* parent) override;
    // The manager of the program's picture provider, with a disk cache folder of its own.
    QNetworkAccessManager* createForPictures(QObject* parent);

private:
    QNetworkAccessManager* createWithCache(QObject* parent, const QString& folderName);

    QString cacheFolder_;
    qint64 cap_;
};

// Gives the engine the safe image network with the default cap, before it loads anything, with
// its disk cache in `cacheFolder` (none when empty), and the picture provider that loads through
// it. The factory of a folder is shared by every engine of the process and never freed.
void installSafeImageNetwork(QQmlEngine& engine, const QString& cacheFolder = {});
// Gives the engine the picture provider (`image://remote`) unless it has it. The provider fetches
// through the engine's safe image network when it has one (with its disk cache), else through a
// safe network of its own without a disk cache.
void installPictureProvider(QQmlEngine& engine);

// The one place where QML turns an outside address into an image source: `safeImageUrl`, or an
// empty URL.
class ImageAddress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Made once per engine, which gets the picture provider then (the only way to make one: the
    // toolkit prefers a public default constructor over this).
    static ImageAddress* create(QQmlEngine* engine, QJSEngine*);
    Q_INVOKABLE QUrl safe(const QString& address) const;
    // The image source that shows `address` through the picture provider (empty when the
    // address is not safe); `keepAspect` for the crop and fit fill modes.
    Q_INVOKABLE QUrl picture(const QString& address, bool keepAspect) const;

private:
    ImageAddress() = default;
};
