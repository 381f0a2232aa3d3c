// The pictures the real program's screens show load through its picture provider, whose decoded
// cache keeps to lite mode's image budget.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/device/image_cache_budget.h"
#include "app/widgets/decoded_image_cache.h"
#include "app/widgets/remote_image_provider.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "tests/support/test_pictures.h"

// Runs the gallery in lite mode over a served list whose logos share forty pictures, and waits
// until some are on screen. It then takes the provider from the running engine and checks its
// cache against the count and byte limits, and last that clearing the shared budget reaches that
// same cache.
TEST_F(MainWindowWithListTest, LiteModeBoundsThePicturesTheGalleryShows)
{
    // Hues step by 37 degrees and wrap, so picture 10 gets 370 % 360 = 10; no two of the forty
    // share a hue. The list's addresses wrap at 40 as well: an n of 45 asks for logo 5, which has
    // a route.
    for (int i = 0; i < 40; ++i)
        server.route(QStringLiteral("/logo/%1.png").arg(i).toUtf8(),
                     HttpResponse::text(labelledPng(300, 300, (i * 37) % 360, QString::number(i))));
    server.route("/lista.m3u", HttpResponse::text(loopbackProviderList(server.url(), 600, 5, [this](int n) {
                     return server.url(QStringLiteral("/logo/%1.png").arg(n % 40)).toString();
                 })));
    const PlaylistSourcePtr stored = source();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    seed(QStringLiteral("lite_mode"), QStringLiteral("on"));
    ASSERT_TRUE(start());
    window()->resize(1280, 800);
    EXPECT_EQ(ImageCacheBudget::instance().maxBytes(), ImageCacheBudget::liteMaxBytes);
    EXPECT_EQ(ImageCacheBudget::instance().maxImages(), ImageCacheBudget::liteMaxImages);

    // Shown pictures: the gallery's cards with their logos.
    const auto shownPictures = [this] {
        int ready = 0;
        for (QQuickItem* picture : itemsNamed(window()->contentItem(), QStringLiteral("network-image-picture"))) {
            if (picture->isVisible() && picture->property("status").toInt() == 1 /* Image.Ready */) ++ready;
        }
        return ready;
    };
    // Without loaded pictures the upper limits below would hold for an empty cache and prove
    // nothing.
    ASSERT_TRUE(spinUntil([&] { return shownPictures() >= 4; }, std::chrono::seconds(30)));

    // The cast gives null both when no provider has this name and when it is of another type.
    auto* provider = dynamic_cast<RemoteImageProvider*>(engine->imageProvider(QStringLiteral("remote")));
    ASSERT_NE(provider, nullptr);
    DecodedImageCache& cache = provider->cache();
    EXPECT_GT(cache.count(), 0);
    EXPECT_LE(cache.count(), ImageCacheBudget::liteMaxImages);
    EXPECT_LE(cache.bytes(), ImageCacheBudget::liteMaxBytes);
    // The budget's clear (lite mode's answer to memory pressure) empties it.
    ImageCacheBudget::instance().clear();
    // Checked without spinning, so the clear has to empty the cache before it returns.
    EXPECT_EQ(cache.count(), 0);
}
