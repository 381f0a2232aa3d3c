#pragma once

#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>

class DecodedImageCache;
class QNetworkAccessManager;
class QQmlEngine;
struct RemoteImageShared;

// Pictures from outside the program (posters, logos, backdrops), fetched through the image
// network (its caps and disk cache) and decoded off the UI thread at the shown size. Decoded
// pictures are kept in one cache bounded by bytes and count, the limits of `ImageCacheBudget`
// (lite or normal), so memory stays bounded however far a person scrolls; the budget's clear
// empties it. Several requests for one address wait on one fetch.
class RemoteImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char* id = "remote";

    // Runs `abandon` after the grace a fetch nobody waits for any more gets, unless `context`
    // is gone first.
    using Grace = std::function<void(QObject* context, std::function<void()> abandon)>;
    // A second.
    static Grace defaultGrace();

    // `network` makes, on the engine's thread, the manager that fetches the pictures.
    RemoteImageProvider(QQmlEngine& engine, std::function<QNetworkAccessManager*(QObject*)> network,
                        Grace grace = defaultGrace());
    ~RemoteImageProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The image source that shows the (already checked) http(s) address `safe`; `keepAspect`
    // for the crop and fit fill modes, which decode to cover the requested box.
    static QUrl sourceFor(const QUrl& safe, bool keepAspect);
    // The size a picture of `original` pixels is decoded at for `requested` (either side 0 or
    // less: free), the way the toolkit decodes its own images.
    static QSize decodeSize(const QSize& original, const QSize& requested, bool keepAspect);

    DecodedImageCache& cache() const;

private:
    std::shared_ptr<RemoteImageShared> shared_;
};
