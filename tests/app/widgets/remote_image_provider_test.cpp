#include <QBuffer>
#include <QNetworkAccessManager>
#include <QImage>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/device/image_cache_budget.h"
#include "app/widgets/decoded_image_cache.h"
#include "app/widgets/remote_image_provider.h"
#include "app/widgets/safe_image_network.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"

namespace {

QImage remoteProviderTestImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    return image;
}

HttpResponse remoteProviderPng(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    remoteProviderTestImage(width, height).save(&buffer, "PNG");
    HttpResponse response;
    response.body = bytes;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    return response;
}

HttpResponse remoteProviderSlowPng(int delayMs)
{
    HttpResponse slow = remoteProviderPng(100, 100);
    slow.headerDelayMs = delayMs;
    return slow;
}

// The engine's picture provider, made with its safe image network.
RemoteImageProvider* remoteProviderOf(QQmlEngine& engine)
{
    installSafeImageNetwork(engine);
    return dynamic_cast<RemoteImageProvider*>(engine.imageProvider(QStringLiteral("remote")));
}

// A request as the toolkit makes it (the id is the source without scheme and host), not waited for.
std::unique_ptr<QQuickImageResponse> remoteProviderAsk(RemoteImageProvider& provider, const QUrl& address,
                                                       QSize size, bool keepAspect = true)
{
    return std::unique_ptr<QQuickImageResponse>(
        provider.requestImageResponse(RemoteImageProvider::sourceFor(address, keepAspect).path().mid(1), size));
}

// The budget of the process, given back as it was after a test.
struct RemoteProviderBudgetScope {
    ~RemoteProviderBudgetScope() { ImageCacheBudget::instance().setLimits(0, 0); }
};

struct RemoteProviderAnswer {
    QImage image;
    QString error;
};

RemoteProviderAnswer remoteProviderLoad(RemoteImageProvider& provider, const QUrl& address, QSize size,
                                        bool keepAspect = true)
{
    std::unique_ptr<QQuickImageResponse> response = remoteProviderAsk(provider, address, size, keepAspect);
    // Answered on a decoding thread.
    std::atomic<bool> finished = false;
    QObject::connect(response.get(), &QQuickImageResponse::finished, [&finished] { finished = true; });
    EXPECT_TRUE(spinUntil([&finished] { return finished.load(); })) << address.toString().toStdString();
    RemoteProviderAnswer answer;
    answer.error = response->errorString();
    if (std::unique_ptr<QQuickTextureFactory> texture{response->textureFactory()}) answer.image = texture->image();
    return answer;
}

} // namespace

TEST(DecodedImageCache, KeepsTheRecentlyUsedWithinItsBytesAndCount)
{
    const QImage picture = remoteProviderTestImage(10, 10); // 400 bytes
    DecodedImageCache cache(1000, 0);
    cache.insert("a", picture);
    cache.insert("b", picture);
    ASSERT_TRUE(cache.find("a")); // a is now the most recent
    cache.insert("c", picture);
    EXPECT_TRUE(cache.find("a"));
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("c"));
    EXPECT_EQ(cache.bytes(), 800);

    // The same key again replaces, and is counted once.
    cache.insert("c", picture);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.bytes(), 800);

    // A picture over the whole budget is not kept, and pushes nothing out.
    cache.insert("huge", remoteProviderTestImage(40, 40));
    EXPECT_FALSE(cache.find("huge"));
    EXPECT_EQ(cache.count(), 2);

    // A tighter count trims the oldest at once; clearing empties.
    cache.setLimits(1000, 1);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.find("c"));
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.bytes(), 0);
}

TEST(RemoteImageProvider, DecodesLikeTheToolkit)
{
    const struct {
        QSize original, requested;
        bool keepAspect;
        QSize expected;
    } cases[] = {
        {{2000, 3000}, {100, 150}, true, {100, 150}},
        {{400, 100}, {100, 100}, true, {400, 100}},  // covers the box
        {{400, 100}, {100, 100}, false, {100, 25}},  // fits in it
        {{50, 50}, {100, 100}, true, {100, 100}},    // cover scales up
        {{50, 50}, {100, 100}, false, {}},           // the others never do
        {{400, 200}, {100, 0}, false, {100, 50}},
        {{400, 200}, {0, 0}, true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoteImageProvider::decodeSize(c.original, c.requested, c.keepAspect), c.expected)
            << c.original.width() << "x" << c.original.height() << " in " << c.requested.width() << "x"
            << c.requested.height();
    }
}

// Decoded pictures stay within the budget: the least recently shown goes first and is fetched
// again when shown again, while a kept one comes back without the network.
TEST(RemoteImageProvider, KeepsDecodedPicturesWithinTheBudget)
{
    RemoteProviderBudgetScope budgetScope;
    LoopbackHttpServer server;
    for (const char* path : {"/a.png", "/b.png", "/c.png"})
        server.route(path, remoteProviderPng(200, 200));
    server.route("/bad.png", HttpResponse::text("not a picture"));
    QQmlEngine engine;
    installSafeImageNetwork(engine);
    auto* provider = dynamic_cast<RemoteImageProvider*>(engine.imageProvider(QStringLiteral("remote")));
    ASSERT_NE(provider, nullptr);
    DecodedImageCache& cache = provider->cache();

    const QSize shown(40, 40);
    const qint64 onePicture = remoteProviderTestImage(40, 40).sizeInBytes();
    ImageCacheBudget::instance().setLimits(2 * onePicture + 100, 0);

    EXPECT_EQ(remoteProviderLoad(*provider, server.url("/a.png"), shown).image.size(), shown);
    EXPECT_EQ(remoteProviderLoad(*provider, server.url("/b.png"), shown).image.size(), shown);
    EXPECT_FALSE(remoteProviderLoad(*provider, server.url("/a.png"), shown).image.isNull());
    EXPECT_EQ(server.requestCount("/a.png"), 1);
    EXPECT_FALSE(remoteProviderLoad(*provider, server.url("/c.png"), shown).image.isNull());
    EXPECT_LE(cache.bytes(), 2 * onePicture + 100);
    EXPECT_EQ(cache.count(), 2);

    EXPECT_FALSE(remoteProviderLoad(*provider, server.url("/a.png"), shown).image.isNull());
    EXPECT_EQ(server.requestCount("/a.png"), 1);
    EXPECT_FALSE(remoteProviderLoad(*provider, server.url("/b.png"), shown).image.isNull());
    EXPECT_EQ(server.requestCount("/b.png"), 2);

    // Lite mode's count limit applies at once, and the budget's clear empties the cache.
    ImageCacheBudget::instance().applyLiteLimits();
    ImageCacheBudget::instance().setLimits(ImageCacheBudget::liteMaxBytes, 1);
    EXPECT_EQ(cache.count(), 1);
    ImageCacheBudget::instance().clear();
    EXPECT_EQ(cache.count(), 0);

    // Failures answer with an error and keep nothing.
    RemoteProviderAnswer missing = remoteProviderLoad(*provider, server.url("/missing.png"), shown);
    EXPECT_TRUE(missing.image.isNull());
    EXPECT_FALSE(missing.error.isEmpty());
    RemoteProviderAnswer bad = remoteProviderLoad(*provider, server.url("/bad.png"), shown);
    EXPECT_TRUE(bad.image.isNull());
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(cache.count(), 0);
}

// Requests for one address at once share one fetch; one for another scheme never fetches.
TEST(RemoteImageProvider, SharesOneFetchAndRefusesOtherSchemes)
{
    LoopbackHttpServer server;
    server.route("/logo.png", remoteProviderSlowPng(300));
    QQmlEngine engine;
    RemoteImageProvider* provider = remoteProviderOf(engine);
    ASSERT_NE(provider, nullptr);

    const QUrl logo = server.url("/logo.png");
    std::unique_ptr<QQuickImageResponse> first = remoteProviderAsk(*provider, logo, QSize(30, 30));
    std::unique_ptr<QQuickImageResponse> second = remoteProviderAsk(*provider, logo, QSize(60, 60), false);
    std::atomic<int> finished = 0;
    for (QQuickImageResponse* response : {first.get(), second.get()})
        QObject::connect(response, &QQuickImageResponse::finished, [&finished] { ++finished; });
    ASSERT_TRUE(spinUntil([&finished] { return finished.load() == 2; }));
    EXPECT_EQ(server.requestCount("/logo.png"), 1);
    EXPECT_EQ(std::unique_ptr<QQuickTextureFactory>(first->textureFactory())->image().size(), QSize(30, 30));
    EXPECT_EQ(std::unique_ptr<QQuickTextureFactory>(second->textureFactory())->image().size(), QSize(60, 60));

    EXPECT_FALSE(remoteProviderLoad(*provider, QUrl("file:///etc/hostname"), QSize(30, 30)).error.isEmpty());
}

// A picture laid out anew cancels its request and asks again at another size: the second
// request joins the fetch still running, and one left without waiters stops after a moment.
TEST(RemoteImageProvider, AskingAgainRightAfterACancelJoinsTheRunningFetch)
{
    LoopbackHttpServer server;
    server.route("/logo.png", remoteProviderSlowPng(400));
    server.route("/gone.png", remoteProviderSlowPng(2500));
    QQmlEngine engine;
    // The grace of a fetch nobody waits for ends when the test says.
    std::vector<std::function<void()>> graces;
    auto provider = std::make_unique<RemoteImageProvider>(
        engine, [](QObject* parent) { return new QNetworkAccessManager(parent); },
        [&graces](QObject*, std::function<void()> abandon) { graces.push_back(std::move(abandon)); });

    const QUrl logo = server.url("/logo.png");
    std::unique_ptr<QQuickImageResponse> first = remoteProviderAsk(*provider, logo, QSize(30, 30));
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/logo.png") == 1; }));
    first->cancel();
    const RemoteProviderAnswer again = remoteProviderLoad(*provider, logo, QSize(60, 60));
    EXPECT_EQ(again.image.size(), QSize(60, 60)) << again.error.toStdString();
    EXPECT_EQ(server.requestCount("/logo.png"), 1);

    // Nobody asks again: the fetch is dropped, and a later request fetches anew.
    const QUrl gone = server.url("/gone.png");
    std::unique_ptr<QQuickImageResponse> dropped = remoteProviderAsk(*provider, gone, QSize(30, 30));
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/gone.png") == 1; }));
    const std::size_t earlier = graces.size();
    dropped->cancel();
    ASSERT_TRUE(spinUntil([&] { return graces.size() == earlier + 1; }));
    graces.back()();
    EXPECT_EQ(remoteProviderLoad(*provider, gone, QSize(30, 30)).image.size(), QSize(30, 30));
    EXPECT_EQ(server.requestCount("/gone.png"), 2);
}
