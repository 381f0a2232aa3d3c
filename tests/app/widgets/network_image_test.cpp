/*
 * Tests how pictures travel from a loopback HTTP server through the image network to the
 * NetworkImage and PosterImage items: size limits, refused schemes, decode size, the disk cache
 * and the fallbacks. The window tests load QML into an engine prepared by a callback, then spin
 * the event loop until the items report ready or failed, or the window settles. One test talks to
 * SafeImageNetworkAccessManager directly, so that it can check the error of each reply.
 */
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/widgets/safe_image_network.h"
#include "tests/support/item_tree.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"

namespace {

// A picture of one colour compresses to few bytes, so even 2000 × 3000 pixels stay far below the
// network's byte limit.
QByteArray networkImagePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Labels the body as PNG whatever it holds. The oversize tests pass plain x bytes, so there the
// cut has to come from the length and not from the type.
HttpResponse networkImageReply(QByteArray body)
{
    HttpResponse response;
    response.body = std::move(body);
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    return response;
}

// Puts four pictures in one window. %1 occurs twice, so the poster loads the same address as the
// big picture. Each placeholder has a name of its own, so that a test can tell whether it exists.
QmlWindow networkImageWindow(const QUrl& big, const QUrl& huge, const QString& local)
{
    const QByteArray qml = QStringLiteral(R"(
        Window {
            width: 400
            height: 300
            NetworkImage {
                objectName: "big"
                width: 100; height: 150
                source: "%1"
                placeholder: Rectangle { objectName: "big-placeholder"; color: "grey" }
            }
            NetworkImage {
                objectName: "huge"
                x: 110; width: 100; height: 150
                source: "%2"
                placeholder: Rectangle { objectName: "huge-placeholder"; color: "grey" }
            }
            NetworkImage {
                objectName: "local"
                x: 220; width: 50; height: 50
                source: "%3"
                placeholder: Rectangle { objectName: "local-placeholder"; color: "grey" }
            }
            PosterImage {
                objectName: "poster"
                y: 160; width: 100; height: 120
                source: "%1"
            }
        })")
                               .arg(big.toString(), huge.toString(), local)
                               .toUtf8();
    // The window is built in the return statement, so the caller gets it without a copy or a move.
    return QmlWindow(qml, [](QQmlEngine& engine) {
        installSafeImageNetwork(engine);
        new AppL10nContext(engine, &engine);
    });
}

} // namespace

TEST(NetworkImage, DecodesAtShownSizeAndFallsBackOnRefusedOrOversizeImages)
{
    LoopbackHttpServer server;
    // The picture has the 2:3 shape of its 100 × 150 item, so the decoded size can match the item
    // exactly in both directions.
    server.route("/big.png", networkImageReply(networkImagePng(2000, 3000)));
    // Above the 8 MiB cap; the reply is cut before anything is decoded.
    server.route("/huge.png", networkImageReply(QByteArray(9 * 1024 * 1024, 'x')));

    QmlWindow view = networkImageWindow(server.url("/big.png"), server.url("/huge.png"),
                                        QStringLiteral("file:///etc/hostname"));
    QQuickItem* big = view.item("big");
    QQuickItem* huge = view.item("huge");
    QQuickItem* poster = view.item("poster-image");
    ASSERT_TRUE(big && huge && poster);

    // Waits for the three outcomes together, as the pictures may finish in any order.
    ASSERT_TRUE(spinUntil([&] {
        return big->property("ready").toBool() && huge->property("failed").toBool() &&
               poster->property("ready").toBool();
    }));
    const qreal ratio = view.window()->effectiveDevicePixelRatio();
    // At a ratio of 2 this is 200 × 300 pixels, not the 2000 × 3000 that were sent: decoding
    // follows the pixels on the screen.
    EXPECT_EQ(big->property("decodedSize").toSizeF(), QSizeF(100 * ratio, 150 * ratio));
    // The poster asks for twice its width.
    EXPECT_EQ(poster->property("decodedSize").toSizeF().width(), 200 * ratio);
    // Through the item tree: the loader lets go of its placeholder at once but deletes it later.
    EXPECT_FALSE(itemNamed(view.window()->contentItem(), QStringLiteral("big-placeholder")));

    // The oversize reply ends on the placeholder, and a local file is never read.
    view.settle();
    EXPECT_NE(view.item("huge-placeholder"), nullptr);
    QQuickItem* local = view.item("local");
    // The address itself comes out empty, so there is nothing for the item to load.
    EXPECT_TRUE(local->property("safeSource").toUrl().isEmpty());
    EXPECT_FALSE(local->property("ready").toBool());
    EXPECT_NE(view.item("local-placeholder"), nullptr);
}

TEST(NetworkImage, NetworkRefusesOtherSchemesAndCutsOversizeReplies)
{
    LoopbackHttpServer server;
    server.route("/small.png", networkImageReply(networkImagePng(10, 10)));
    // 64 KiB in pieces of 4 KiB. A chunked reply declares no total, so the limit can only be
    // enforced by counting what arrives.
    HttpResponse chunked = networkImageReply(QByteArray(64 * 1024, 'x'));
    chunked.chunkedEncoding = true;
    chunked.chunkSize = 4096;
    server.route("/unsized.png", chunked);
    // The cap is given in bytes: 16 KiB, a quarter of the oversize bodies.
    SafeImageNetworkAccessManager network(16 * 1024);
    // Under the cap: whole. Above it, with or without a declared length: cut.
    const auto fetch = [&network](const QUrl& url) {
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        // A reply that never finishes is reported with EXPECT, since ASSERT can't be used in a
        // lambda that returns a value.
        EXPECT_TRUE(spinUntil([reply] { return reply->isFinished(); }));
        // The error can still be read after this call: the reply is deleted later, when control is
        // back in the event loop.
        reply->deleteLater();
        return reply->error();
    };
    EXPECT_EQ(fetch(server.url("/small.png")), QNetworkReply::NoError);
    server.route("/sized.png", networkImageReply(QByteArray(64 * 1024, 'x')));
    EXPECT_EQ(fetch(server.url("/sized.png")), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(fetch(server.url("/unsized.png")), QNetworkReply::OperationCanceledError);

    // A local file, inline data and a bundled resource: schemes that Qt's own network manager can
    // serve without a server, so the error and the empty body come from the refusal.
    for (const char* address : {"file:///etc/hostname", "data:text/plain,hi", "qrc:/Vexilo/qmldir"}) {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromLatin1(address))));
        ASSERT_TRUE(spinUntil([reply] { return reply->isFinished(); })) << address;
        EXPECT_NE(reply->error(), QNetworkReply::NoError) << address;
        EXPECT_TRUE(reply->readAll().isEmpty()) << address;
        reply->deleteLater();
    }
}

// A logo is fetched once: a second start (a new engine on the same cache folder) takes it from
// the disk while its headers say it is fresh, and one without them is asked again.
TEST(NetworkImage, PicturesAreKeptOnDiskBetweenStartsAsTheirHeadersAllow)
{
    LoopbackHttpServer server;
    HttpResponse fresh = networkImageReply(networkImagePng(40, 40));
    fresh.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
    server.route("/fresh.png", fresh);
    HttpResponse uncached = networkImageReply(networkImagePng(40, 40));
    uncached.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    server.route("/uncached.png", uncached);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A subfolder that doesn't exist yet: the cache has to create it, and the permissions it gets
    // are checked at the end.
    const QString cacheFolder = QDir(folder.path()).filePath(QStringLiteral("pictures"));

    // Each pass is one start. The window goes out of scope at the end of the loop body, while the
    // server, its request counts and the cache folder live on.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const QByteArray qml = QStringLiteral(R"(
            Window {
                width: 200; height: 100
                NetworkImage { objectName: "fresh"; width: %3; height: 40; source: "%1" }
                NetworkImage { objectName: "uncached"; x: 50; width: %3; height: 40; source: "%2" }
            })")
                                   .arg(server.url("/fresh.png").toString(), server.url("/uncached.png").toString())
                                   // Another size each time: the process's own picture cache keeps
                                   // decoded pictures by size, and a new start has none.
                                   .arg(30 + start)
                                   .toUtf8();
        QmlWindow view(qml, [&cacheFolder](QQmlEngine& engine) {
            installSafeImageNetwork(engine, cacheFolder);
            new AppL10nContext(engine, &engine);
        });
        QQuickItem* freshImage = view.item("fresh");
        QQuickItem* uncachedImage = view.item("uncached");
        ASSERT_TRUE(freshImage && uncachedImage);
        ASSERT_TRUE(spinUntil([&] {
            return freshImage->property("ready").toBool() && uncachedImage->property("ready").toBool();
        }));
        // The counts run over both starts: fresh.png stays at 1 because the second pass reads it
        // from the disk, while uncached.png goes to 1 and then 2.
        EXPECT_EQ(server.requestCount("/fresh.png"), 1);
        EXPECT_EQ(server.requestCount("/uncached.png"), start);
    }
    // Keeps just the read bits of group and others and expects neither, so other accounts can't
    // list the cached pictures.
    EXPECT_EQ(QFileInfo(cacheFolder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// An engine that was never given the image network (a pop-out window's, a screen test's) still
// shows pictures: the picture provider comes with the first address turned into a source, and
// fetches through a safe network of its own.
TEST(NetworkImage, ShowsPicturesInAnEngineWithoutTheImageNetwork)
{
    LoopbackHttpServer server;
    server.route("/logo.png", networkImageReply(networkImagePng(60, 60)));
    const QByteArray qml = QStringLiteral(R"(
        Window {
            width: 200; height: 100
            NetworkImage { objectName: "logo"; width: 40; height: 40; source: "%1" }
            NetworkImage { objectName: "local"; x: 50; width: 40; height: 40; source: "file:///etc/hostname" }
        })")
                               .arg(server.url("/logo.png").toString())
                               .toUtf8();
    // The engine gets the localisation context alone; installSafeImageNetwork is not called, which
    // is the case under test.
    QmlWindow view(qml, [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
    QQuickItem* logo = view.item("logo");
    QQuickItem* local = view.item("local");
    ASSERT_TRUE(logo && local);
    // Ends on either outcome, so a failed load shows at the next line and not as a timeout.
    ASSERT_TRUE(spinUntil([&] { return logo->property("ready").toBool() || logo->property("failed").toBool(); }));
    EXPECT_TRUE(logo->property("ready").toBool());
    EXPECT_NE(view.engine().imageProvider(QStringLiteral("remote")), nullptr);
    EXPECT_EQ(server.requestCount("/logo.png"), 1);
    view.settle();
    // A provider that comes by itself does not open other schemes: the local file stays refused
    // here too.
    EXPECT_FALSE(local->property("ready").toBool());
}

// A poster with no picture shows its fallback icon.
TEST(NetworkImage, PosterWithoutAPictureShowsItsFallbackIcon)
{
    const QByteArray qml = R"(
        Window {
            width: 200; height: 200
            PosterImage { width: 100; height: 150; source: "" }
        })";
    QmlWindow view(qml, [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
    view.settle();
    QQuickItem* fallback = view.item("poster-fallback");
    // This check has to stop the test, since the next line uses the item.
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->isVisible());
}
