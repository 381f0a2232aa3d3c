// The guide grid in the real program: the classic home's channel panel over a loopback list
// whose guide address serves a loopback XMLTV guide for its channels. The guide switch shows
// the grid; earlier, later and now move it and the day label; a channel cell's tap plays it.
#include <QQmlProperty>
#include <gtest/gtest.h>

#include <QDir>

#include "app/app/app_controller.h"
#include "app/guide/guide_prefs.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/gallery_page_state.h"
#include "app/screens/home/home_controller.h"
#include "app/widgets/epg/epg_grid_controller.h"
#include "main_window_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/run_task.h"
#include "tests/support/test_pictures.h"

namespace {

// Its mere presence tells the Screenshots test that it is already the rerun; without it the test
// starts that rerun and returns.
constexpr const char* guideGridShotsChild = "VEXILO_GUIDE_GRID_SHOTS_UNDER_XVFB";

// Fixture that serves list, logos and XMLTV guide from one loopback server, seeds the settings and
// only then starts the program, so that the tests drive a loaded grid with real mouse clicks. Most
// of what follows a click happens later in the event loop, so state is polled with spinUntil
// rather than read at once.
class GuideGridInProgramTest : public MainWindowWithListTest {
protected:
    // Gives null for an item that is missing or hidden, which lets one call serve both for waiting
    // and for asserting absence.
    QQuickItem* shown(const QString& name) const
    {
        QQuickItem* found = visibleItemNamed(window()->contentItem(), name);
        return found && found->isVisible() ? found : nullptr;
    }
    // The click goes to the window at the item's centre, so whatever lies on top there receives
    // it. The item must not be null and its centre must be inside the window.
    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene({item->width() / 2, item->height() / 2});
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Converting to UTC first is what makes the fixed +0000 suffix true: 14:30 in a zone two hours
    // ahead is written as 123000 +0000.
    static QByteArray xmltvTime(const QDateTime& time)
    {
        return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
    }
    // Starts the program in the classic view at 1280 × 800 over `count` live channels "Canal <n>"
    // with logos (but the fourth) and a guide of programmes of 30 to 120 minutes for each, from
    // eight hours ago over three days; returns once the grid shows.
    void startWithGuide(int count)
    {
        // Eleven titles, matching the modulus used when the programmes are written; change both
        // together.
        const char* const titles[] = {"Telediario", "El tiempo",    "Cine de noche",    "Documental",
                                      "Concurso",   "La casa",      "Deportes hoy",     "Magacín",
                                      "Dibujos",    "Cocina fácil", "Música en directo"};
        // The list's header carries the guide address, so the guide is found through the list and
        // needs no setting of its own.
        QByteArray list =
            "#EXTM3U url-tvg=\"" + server.url(QStringLiteral("/guide.xml")).toString().toUtf8() + "\"\n";
        QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        const QDateTime hour = QDateTime::currentDateTimeUtc().addSecs(-8 * 3600);
        // Cuts the minutes off: at 14:25 UTC, eight hours back is 06:25 and the guide starts at
        // 06:00. Programmes therefore already cover the present when the program starts.
        const QDateTime from(hour.date(), QTime(hour.time().hour(), 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            const QByteArray id = "canal" + QByteArray::number(i);
            const QByteArray logo = server.url(QStringLiteral("/logo/%1.png").arg(i)).toString().toUtf8();
            server.route(
                "/logo/" + QByteArray::number(i) + ".png",
                HttpResponse::text(labelledPng(160, 90, (i * 37) % 360, QStringLiteral("TV %1").arg(i))));
            // The tvg-id equals the channel id in the guide, which ties the two together. The
            // fourth channel has no logo, so the grid also has a cell to draw without one.
            list += "#EXTINF:-1 tvg-id=\"" + id + "\"" +
                    (i == 3 ? QByteArray() : " tvg-logo=\"" + logo + "\"") + " group-title=\"News\",Canal " +
                    QByteArray::number(i) + "\n" +
                    server.url(QStringLiteral("/live/u/p/%1.ts").arg(i)).toString().toUtf8() + "\n";
            guide += "<channel id=\"" + id + "\"><display-name>Canal " + QByteArray::number(i) +
                     "</display-name></channel>\n";
            // Each channel begins 15 minutes after the one before, so that the programme edges of
            // neighbouring rows do not all line up.
            QDateTime at = from.addSecs(i * 15 * 60);
            // Only the start is held within the three days; the last programme may end after them.
            for (int p = 0; at < from.addDays(3); ++p) {
                // Cycles through all four lengths. Channel 1 gets 120, 90, 60 and 30 minutes, then
                // 120 again.
                const int minutes = 30 * (1 + (p * 7 + i * 3) % 4);
                guide += "<programme start=\"" + xmltvTime(at) + "\" stop=\"" +
                         xmltvTime(at.addSecs(minutes * 60)) + "\" channel=\"" + id + "\"><title>" +
                         titles[(p + i) % 11] + "</title></programme>\n";
                // The next programme starts where this one stops, so a channel has no gaps.
                at = at.addSecs(minutes * 60);
            }
        }
        guide += "</tv>\n";
        server.route("/lista.m3u", HttpResponse::text(list));
        server.route("/guide.xml", HttpResponse::text(guide));
        const PlaylistSourcePtr stored = source();
        // The settings are seeded before start(), so the program finds the list, its selection and
        // the classic view when it launches.
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("home_view"), QStringLiteral("classic"));
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers check HasFatalFailure() afterwards.
        ASSERT_TRUE(start());
        window()->resize(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                              std::chrono::seconds(30)));
        // A loaded playlist does not yet mean a drawn guide, so programme blocks are waited for
        // separately.
        ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("epg-block")) != nullptr; },
                              std::chrono::seconds(30)));
    }
    // Empty when the variable is not set, which the Screenshots test takes as a reason to skip.
    QString shotsFolder() const { return qEnvironmentVariable("VEXILO_HOME_SHOTS"); }
    void shoot(const QString& name)
    {
        // The grab takes the window as it is at that moment, so the wait gives a preceding resize,
        // language change or click time to show.
        QTest::qWait(600);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(shotsFolder()).filePath(name + QStringLiteral(".png"));
        // A failed save is recorded without ending the function, and the path is printed either
        // way.
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    }
    // Looked up afresh on each call. Null while there is no home screen or its property holds
    // something else, so it can be polled during a change of view.
    HomeController* home() const
    {
        QObject* screen = find<QObject>(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
};

} // namespace

TEST_F(GuideGridInProgramTest, TheGuideSwitchShowsTheGridWhoseToolbarMovesItAndWhoseCellsPlay)
{
    startWithGuide(3);
    if (HasFatalFailure()) return;
    // With its guide loaded the panel opens in guide mode; the switch goes to the list and back.
    const auto onScreen = [&](const QString& name) {
        // A visible item can still reach past the window's right edge, where a click could miss
        // it. In a 1280 wide window, an item ending at 1310 counts as not there yet.
        QQuickItem* item = shown(name);
        return item && item->mapToScene({item->width(), item->height()}).x() <= window()->width() ? item
                                                                                                  : nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return onScreen(QStringLiteral("guide-mode-list")) != nullptr; }));
    click(onScreen(QStringLiteral("guide-mode-list")));
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("channel-row")) != nullptr; }));
    EXPECT_EQ(shown(QStringLiteral("epg-grid")), nullptr);
    click(onScreen(QStringLiteral("guide-mode-guide")));
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("epg-block")) != nullptr; }));
    EXPECT_NE(shown(QStringLiteral("epg-now-label")), nullptr);

    QQuickItem* grid = shown(QStringLiteral("epg-grid"));
    ASSERT_NE(grid, nullptr);
    auto* controller = qobject_cast<EpgGridController*>(grid->property("controller").value<QObject*>());
    ASSERT_NE(controller, nullptr);
    // An invalid start would make every later comparison meaningless, so the baseline is taken
    // only once there is a valid one.
    ASSERT_TRUE(spinUntil([&] { return controller->visibleStart().isValid(); }));
    const QDateTime opened = controller->visibleStart();
    const auto dayText = [&] { return shown(QStringLiteral("epg-day"))->property("text").toString(); };
    ASSERT_NE(shown(QStringLiteral("epg-day")), nullptr);

    // Later moves by half the 8 visible hours, twice past the day label's midnight at most once.
    click(shown(QStringLiteral("epg-later")));
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened.addSecs(4 * 3600); }));
    // Five more clicks without waiting in between: 4 + 5 × 4 = 24 hours from the opening position.
    for (int i = 0; i < 5; ++i)
        click(shown(QStringLiteral("epg-later")));
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened.addSecs(24 * 3600); }));
    EXPECT_TRUE(spinUntil([&] {
        return dayText().contains(QString::number(opened.toLocalTime().addDays(1).date().day()));
    })) << dayText().toStdString();
    click(shown(QStringLiteral("epg-earlier")));
    // One step back from 24 hours leaves 20.
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened.addSecs(20 * 3600); }));
    click(shown(QStringLiteral("epg-now")));
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened; }))
        << controller->visibleStart().toString(Qt::ISODate).toStdString() << " "
        << opened.toString(Qt::ISODate).toStdString();

    // A channel cell's tap plays that channel.
    QQuickItem* cell = shown(QStringLiteral("epg-channel-gestures"));
    // The lookup is by a name the channel cells share; the test expects the one found to belong to
    // the first channel, Canal 0.
    ASSERT_NE(cell, nullptr);
    click(cell);
    QObject* screen = find<QObject>(QStringLiteral("home-screen"));
    ASSERT_NE(screen, nullptr);
    auto* home = qobject_cast<HomeController*>(screen->property("home").value<QObject*>());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(spinUntil([&] { return home->selectedName() == QStringLiteral("Canal 0"); }))
        << home->selectedName().toStdString();
}

TEST_F(GuideGridInProgramTest, Screenshots)
{
    if (shotsFolder().isEmpty()) GTEST_SKIP() << "set VEXILO_HOME_SHOTS to an output folder";
    // The first run only hands over to a rerun on a private X server; the rerun finds the variable
    // set and goes on to take the pictures.
    if (!qEnvironmentVariableIsSet(guideGridShotsChild)) {
        rerunTestUnderXvfb(guideGridShotsChild, QStringLiteral("GuideGridInProgramTest.Screenshots"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(shotsFolder()));
    startWithGuide(12);
    if (HasFatalFailure()) return;
    // Reminders on two programmes that start within the visible hours.
    auto* prefs = qobject_cast<GuidePrefs*>(&services().controller->reminders());
    ASSERT_NE(prefs, nullptr);
    const EpgGuidePtr loaded = services().controller->guide();
    const QList<ChannelPtr>& channels = services().controller->playlist()->channels();
    for (const int i : {0, 2}) {
        const auto id = loaded->resolveChannelId(*channels[i]);
        ASSERT_TRUE(id);
        // Programmes follow each other and last at most two hours, so the first to start after an
        // hour from now starts within three hours from now.
        const auto next = loaded->nextAfter(*id, EpgTime::now() + std::chrono::hours(1));
        ASSERT_TRUE(next);
        runTask(prefs->toggleReminder(*channels[i], *next));
    }
    click(shown(QStringLiteral("epg-channel-gestures")));
    // Moves the pointer off the clicked cell, so that no hover effect on it ends up in the
    // picture.
    QTest::mouseMove(window(), QPoint(640, 60));
    shoot(QStringLiteral("guide-classic-wide"));
    // A day on screen: the midnight ticks carry their dates.
    QObject* panelModel = shown(QStringLiteral("home-channel-panel"))->property("model").value<QObject*>();
    ASSERT_NE(panelModel, nullptr);
    panelModel->setProperty("spanHours", 24);
    shoot(QStringLiteral("guide-classic-24h"));
    // Back to the usual span before the narrow pictures, which would otherwise still show 24
    // hours.
    panelModel->setProperty("spanHours", 8);
    window()->resize(700, 800);
    shoot(QStringLiteral("guide-classic-700"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    shoot(QStringLiteral("guide-classic-arabic-700"));
    window()->resize(1280, 800);
    shoot(QStringLiteral("guide-classic-arabic"));
    // The language is stored for the whole program, so it is reset here for the gallery pictures
    // to begin in English.
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));

    // The gallery's guide page.
    runTask(services().controller->setHomeView(HomeViewStyle::enhanced));
    // Changing the view takes the event loop some turns; the home state and the gallery's loader
    // must both exist before the page can be asked for.
    ASSERT_TRUE(
        spinUntil([&] { return home() != nullptr && find<QObject>(QStringLiteral("gallery-page-loader")); }));
    home()->galleryPage().showGuidePage();
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("gallery-guide-panel")) != nullptr; }));
    // The panel can show before its programmes do, so the blocks are awaited as well.
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("epg-block")) != nullptr; }));
    shoot(QStringLiteral("guide-gallery-wide"));
    window()->resize(700, 800);
    shoot(QStringLiteral("guide-gallery-700"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    shoot(QStringLiteral("guide-gallery-arabic-700"));
    window()->resize(1280, 800);
    shoot(QStringLiteral("guide-gallery-arabic"));
}
