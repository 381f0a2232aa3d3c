// Screenshots of the gallery view in the real program, for a person to look at: the root view's
// home with the gallery chosen, over a generated provider list on a loopback server whose logos
// are served as pictures. The rail at 1280×800, the bottom bar at 700×800 and 420×800, the
// history and guide pages, Arabic at 1280, then a playlist that fails and one that keeps
// loading. Skipped unless VEXILO_GALLERY_FRAME_SHOTS names the output folder
// (scripts/screenshot-gallery-frame.sh sets it).
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/library/library_controller.h"
#include "app/player/player_preferences.h"
#include "core/models/library_keys.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/test_pictures.h"

namespace {

// The first variable switches the test on and says where its pictures go; the second tells the run
// that takes them from the run that only starts it. The rerun has to see the second one set, or
// the test would start yet another rerun instead of going on.
constexpr const char* galleryShotsVariable = "VEXILO_GALLERY_FRAME_SHOTS";
constexpr const char* galleryShotsChild = "VEXILO_GALLERY_FRAME_SHOTS_UNDER_XVFB";

class GalleryFrameScreenshots : public MainWindowTest {
protected:
    // Playlist links and logo addresses are built from this server's url, so its routes are set up
    // before start() makes the program ask for them.
    LoopbackHttpServer server;

    QString outFolder() const { return qEnvironmentVariable(galleryShotsVariable); }

    // Waits a fixed time after the resize so that layout, animations and logos can catch up, as no
    // single signal covers them all. A null grab ends only this call and the test goes on to its
    // next picture; a save that fails is recorded with the file's path.
    void shoot(const QString& name, QSize size)
    {
        window()->resize(size);
        QTest::qWait(1200);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(outFolder()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    }

    // Logos and posters served here.
    QByteArray providerList()
    {
        // 900 entries share 120 logos, the number of logo routes the test serves: entry 130 asks
        // for /logo/10.png. The two counts have to change together.
        return loopbackProviderList(server.url(), 900, 11, [this](int n) {
            return server.url(QStringLiteral("/logo/%1.png").arg(n % 120)).toString();
        });
    }

    // Sends a real mouse press, so the item has to be inside the window and uncovered at its
    // centre. The wait afterwards lets the page react before the next step looks at it.
    void click(const QString& key)
    {
        QQuickItem* target = find(key);
        ASSERT_TRUE(target) << key.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        QTest::qWait(200);
    }
};

} // namespace

TEST_F(GalleryFrameScreenshots, PagesSizesAndStates)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << galleryShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(galleryShotsChild)) {
        rerunTestUnderXvfb(galleryShotsChild, QStringLiteral("GalleryFrameScreenshots.PagesSizesAndStates"),
                           true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(outFolder()));

    // 37 and 360 share no factor, so the 120 values of (i * 37) % 360 all differ: 0, 37, 74, and
    // 10 for i = 10. With the number as label too, neighbouring logos are easy to tell apart.
    for (int i = 0; i < 120; ++i)
        server.route(QStringLiteral("/logo/%1.png").arg(i).toUtf8(),
                     HttpResponse::text(labelledPng(300, 300, (i * 37) % 360, QStringLiteral("%1").arg(i))));
    server.route("/lista.m3u", HttpResponse::text(providerList()));
    server.route("/rota.m3u", HttpResponse::text("no", 404));
    // The same list, set to stall after 40000 bytes, so that choosing this source leaves the
    // program in its loading phase while the last pictures are taken.
    HttpResponse stalled = HttpResponse::text(providerList());
    stalled.stallAfterBytes = 40000;
    server.route("/lenta.m3u", stalled);
    // The return type is spelled out so that the lambda yields the general source pointer, which
    // the list given to encodeSourceList takes, rather than a pointer to M3uUrlSource.
    const auto link = [&](const char* id, const char* name, const char* path) -> PlaylistSourcePtr {
        return std::make_shared<M3uUrlSource>(QString::fromLatin1(id), QString::fromLatin1(name),
                                              server.url(QString::fromLatin1(path)).toString());
    };
    const PlaylistSourcePtr home = link("0123456789ABCDEF", "Casa", "/lista.m3u");
    // All seeding comes before start(), so the program finds these sources as if saved by an
    // earlier run. The ids of the second and third are used again below to select them.
    seed(QStringLiteral("sources"),
         QString::fromUtf8(encodeSourceList({home, link("1123456789ABCDEF", "Rota", "/rota.m3u"),
                                             link("2123456789ABCDEF", "Lenta", "/lenta.m3u")})));
    seed(QStringLiteral("selected_source"), home->id());
    // The gallery is chosen already, so the first-run question stays away.
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    // A fixed clock keeps the guide and anything else that depends on the time the same from run
    // to run. Without a time spec, 20:30 is local time.
    options.clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(20, 30)); };

    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                          std::chrono::seconds(30)));
    const PlaylistPtr playlist = services().controller->playlist();
    // Marks channels 0, 5, 10 and so on up to 35 as watched, which gives the history page entries
    // to show. The playlist needs at least 36 channels for this.
    for (int i = 0; i < 8; ++i)
        runTask(services().library->recordWatched(home->id(), contentKey(*playlist->channels().at(i * 5))));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-body")) != nullptr; }));

    shoot(QStringLiteral("gallery-1280-rail"), {1280, 800});
    // The header's playlist picker, open.
    click(QStringLiteral("source-picker"));
    shoot(QStringLiteral("gallery-1280-picker"), {1280, 800});
    // Closes the picker, which would otherwise stay open over the pictures that follow.
    QTest::keyClick(window(), Qt::Key_Escape);
    shoot(QStringLiteral("gallery-700-bar"), {700, 800});
    shoot(QStringLiteral("gallery-420-bar"), {420, 800});
    // The rail belongs to the wide layout, so the window goes back to 1280 and gets time to lay
    // out before a rail button is looked up and clicked.
    window()->resize(1280, 800);
    QTest::qWait(400);
    click(QStringLiteral("rail-movies"));
    shoot(QStringLiteral("gallery-1280-movies"), {1280, 800});
    click(QStringLiteral("rail-history"));
    shoot(QStringLiteral("gallery-1280-history"), {1280, 800});
    shoot(QStringLiteral("gallery-420-history"), {420, 800});
    window()->resize(1280, 800);
    QTest::qWait(400);
    click(QStringLiteral("rail-guide"));
    shoot(QStringLiteral("gallery-1280-guide"), {1280, 800});
    // Leaves the guide page first, so the Arabic pictures show the page behind it.
    click(QStringLiteral("gallery-back"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    shoot(QStringLiteral("gallery-1280-arabic"), {1280, 800});
    shoot(QStringLiteral("gallery-420-arabic"), {420, 800});
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));

    // A playlist that fails without a saved copy, then one that keeps loading.
    auto failing = services().controller->selectSource(QStringLiteral("1123456789ABCDEF"));
    // The test watches the controller's phase rather than the value selectSource returned: the 404
    // answer has to end in the error phase before the picture is taken.
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::error; },
                          std::chrono::seconds(30)));
    shoot(QStringLiteral("gallery-1280-error"), {1280, 800});
    // The returned value is kept but not waited on, since the stalled download would hold the test
    // up. Reaching the loading phase is enough.
    auto loading = services().controller->selectSource(QStringLiteral("2123456789ABCDEF"));
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loading; },
                          std::chrono::seconds(30)));
    shoot(QStringLiteral("gallery-1280-loading"), {1280, 800});
    shoot(QStringLiteral("gallery-420-loading"), {420, 800});
}

// The root view's home shows the gallery view when it is chosen, and its rail moves between
// pages.
TEST_F(MainWindowWithListTest, TheHomeShowsTheGalleryViewWhenItIsChosen)
{
    storeSourceWithSnapshot(12);
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    ASSERT_TRUE(start());
    // Wide enough for the rail, whose history button is looked for below.
    window()->resize(1280, 800);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-body")) != nullptr; }));
    EXPECT_NE(find(QStringLiteral("gallery-header")), nullptr);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("rail-history")) != nullptr; }));
    // Reading the property as a QObject gives null when it is missing or holds something else,
    // hence the check before it is used.
    QObject* pageState = find(QStringLiteral("gallery-body"))->property("pageState").value<QObject*>();
    ASSERT_NE(pageState, nullptr);
    EXPECT_EQ(pageState->property("page").toString(), QStringLiteral("front"));
    // Called by name, so a renamed method still compiles here and shows up only as the history
    // page never appearing.
    QMetaObject::invokeMethod(pageState, "showHistoryPage");
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("historial-live")) != nullptr; }));
}
