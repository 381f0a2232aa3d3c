// Screenshots of the gallery's category grid, for a person to look at: a poster grid of movies
// with the information panel, a landscape grid of live channels with its panel, list mode, and a
// capped search with its notice, at 1280 and 700 wide and in Arabic, over the home's own gallery
// of a loopback playlist whose logos and posters are served as pictures. Skipped unless
// VEXILO_GRID_SHOTS names the output folder (scripts/screenshot-category-grid.sh sets it).
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "core/models/library_keys.h"
#include "home_fixture.h"
#include "tests/support/qml_window.h"

namespace {

constexpr const char* gridShotsVariable = "VEXILO_GRID_SHOTS";
// Marks the process started under the virtual display. Without it the test would start itself
// again without end.
constexpr const char* gridShotsChild = "VEXILO_GRID_SHOTS_UNDER_XVFB";

// Draws a labelled PNG in one hue with a darker band along the bottom third. At 320 by 180 the
// band starts at 120 and is 60 high, and the text is 36 pixels tall. The hue has to lie between 0
// and 359, hence the modulo at the callers.
QByteArray gridShotsPicture(int width, int height, int hue, const QString& text)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 150, 170));
    QPainter painter(&image);
    painter.fillRect(0, height * 2 / 3, width, height / 3, QColor::fromHsv(hue, 170, 110));
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(height / 5);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    // Painting has to end before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 1500 live channels (most with a logo) and 40 movies with posters.
QByteArray gridShotsList(const QString& base)
{
    static const char* const groups[] = {"News", "Sports HD", "Kids", "Music", "Documentary"};
    QByteArray text = "#EXTM3U\n";
    for (int n = 0; n < 1500; ++n) {
        // The groups take turns, so each gets 300 of the 1500 channels.
        const QByteArray group = groups[n % 5];
        // Indexes 6, 13, 20 and so on get an empty logo. The others share sixty pictures: index 61
        // asks for /logo/1.
        const QByteArray logo =
            n % 7 == 6 ? QByteArray() : (base + "/logo/" + QString::number(n % 60)).toUtf8();
        // Names count from 1 and stream paths from 0, so index 0 is "News 1" at /live/u/p/0.ts.
        text += "#EXTINF:-1 tvg-logo=\"" + logo + "\" group-title=\"" + group + "\"," + group + " " +
                QByteArray::number(n + 1) + "\n" +
                (base + "/live/u/p/" + QString::number(n) + ".ts\n").toUtf8();
    }
    static const char* const words[] = {"Night",  "River",  "Garden", "Silent",
                                        "Empire", "Summer", "Harbor", "Winter"};
    for (int i = 0; i < 40; ++i) {
        // The first word changes with each movie and the second after eight, so no pair of words
        // repeats within the forty. Index 9 gives "River Empire (1999)".
        const QByteArray title = QByteArray(words[i % 8]) + " " + words[(i / 8 + 3) % 8] + " (" +
                                 QByteArray::number(1990 + i) + ")";
        // Movie paths start at 2000, clear of the live channels' 0 to 1499.
        text += "#EXTINF:-1 tvg-logo=\"" + (base + "/poster/" + QString::number(i)).toUtf8() +
                "\" group-title=\"Drama\"," + title + "\n" +
                (base + "/movie/u/p/" + QString::number(2000 + i) + ".mkv\n").toUtf8();
    }
    return text;
}

// The grid sits in a Loader so that reopen() can destroy it and build a new one. startSearching is
// set while no grid exists, so the new one has the value from its creation. page() returns the
// grid of the moment.
const char* const gridShotsPage = R"(
AppWindow {
    id: window
    color: Theme.background
    property bool startSearching: false
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: GalleryCategoryGrid {
            home: homeState
            view: 0
            startSearching: window.startSearching
            focus: true
        }
    }
    function reopen(searching) {
        loader.active = false
        window.startSearching = searching
        loader.active = true
    }
    function page() { return loader.item }
}
)";

} // namespace

// Adds nothing to the home fixture, but its name is part of the filter that the relaunched process
// is given.
class GalleryCategoryGridScreenshots : public HomeControllerTest {};

// Runs in two processes. The first finds xvfb-run, starts this same test under it and reports its
// exit code; the second, marked by the variable, loads the playlist and takes the pictures. The
// shots follow one another in a single window, so language, tab and list mode carry over until a
// step changes them.
TEST_F(GalleryCategoryGridScreenshots, GridsListAndSearch)
{
    const QString out = qEnvironmentVariable(gridShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << gridShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(gridShotsChild)) {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is missing (Debian package xvfb)";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(gridShotsChild), QStringLiteral("1"));
        // The child draws on the virtual X display, whatever platform this process was started
        // with.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // An inherited backend choice would otherwise decide how the child renders.
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.insert(QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QStringLiteral("true"));
        QProcess child;
        child.setProcessEnvironment(environment);
        // The child's failures and the file names it prints appear in this process's output.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(xvfbRun,
                    {QStringLiteral("--auto-servernum"),
                     QStringLiteral("--server-args=-screen 0 1600x1000x24"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=GalleryCategoryGridScreenshots.GridsListAndSearch")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Twelve shots wait 1.5 seconds each, so 18 seconds is the least a full run needs. If the
        // limit passes, the assertion returns and the QProcess destructor kills what it started.
        ASSERT_TRUE(child.waitForFinished(170000));
        // xvfb-run passes on the exit status of its command, so a failed check in the child fails
        // this test too.
        EXPECT_EQ(child.exitCode(), 0);
        // The pictures are the child's work; this process stops here.
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    // The trailing slash goes, because the paths joined to this base begin with one.
    const QString base = server.url("/").toString().chopped(1);
    // Sixty logos match the modulo in the playlist. 37 shares no factor with 360, so the sixty
    // hues all differ: number 10 gets 370 % 360 = 10.
    for (int n = 0; n < 60; ++n)
        server.route(
            "/logo/" + QByteArray::number(n),
            HttpResponse::text(gridShotsPicture(320, 180, (n * 37) % 360, QStringLiteral("TV %1").arg(n))));
    for (int n = 0; n < 40; ++n)
        server.route(
            "/poster/" + QByteArray::number(n),
            HttpResponse::text(gridShotsPicture(200, 300, (n * 53) % 360, QStringLiteral("%1").arg(n))));
    // The routes are in place before the playlist names them, so no picture is asked for too
    // early.
    HomeController& h = startLoaded(gridShotsList(base));
    h.views().gallery();
    turn();
    // Kept outside the setup callback so that the language can be switched between shots.
    AppL10nContext* l10n = nullptr;
    QmlWindow view(gridShotsPage, [&](QQmlEngine& engine) {
        l10n = new AppL10nContext(engine, &engine);
        l10n->setFixedLocale(AppLocale::fromTag(u"en"));
        // Set before the page is built, because the grid binds its home to this name.
        engine.rootContext()->setContextProperty("homeState", &h);
    });
    ASSERT_TRUE(view.window());
    // Asked anew at each use, since a reopen destroys the previous grid and a kept pointer would
    // dangle.
    const auto page = [&] {
        QVariant item;
        QMetaObject::invokeMethod(view.window(), "page", Q_RETURN_ARG(QVariant, item));
        return item.value<QObject*>();
    };
    const auto reopen = [&](bool searching) {
        QMetaObject::invokeMethod(view.window(), "reopen", Q_ARG(QVariant, searching));
        view.settle();
    };
    // Resizes the window, gives the layout and the pictures time to arrive, then saves what is
    // drawn. A failed ASSERT in here leaves the lambda and not the test, so the following shots
    // are still tried.
    const auto shoot = [&](const QString& name, QSize size) {
        view.window()->resize(size);
        QTest::qWait(1500);
        view.settle();
        const QImage image = view.window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    };

    // Live channels: a landscape grid with the information panel, then as a list.
    shoot(QStringLiteral("grid-live"), {1280, 800});
    shoot(QStringLiteral("grid-live-narrow"), {700, 800});
    // Set on the grid object itself, so it holds for the next two shots and goes when reopen()
    // destroys that grid.
    page()->setProperty("listMode", true);
    shoot(QStringLiteral("grid-live-list"), {1280, 800});
    shoot(QStringLiteral("grid-live-list-narrow"), {700, 800});

    // Opened for searching: one letter hits the cap.
    reopen(true);
    QTest::keyClick(view.window(), 's');
    shoot(QStringLiteral("grid-search-capped"), {1280, 800});
    shoot(QStringLiteral("grid-search-capped-narrow"), {700, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("grid-search-capped-arabic"), {1280, 800});
    // The language belongs to the engine and not to the page, so the new grid comes up in Arabic
    // as well.
    reopen(false);
    shoot(QStringLiteral("grid-live-arabic"), {1280, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"en"));

    // Movies: a poster grid with the on-demand pane.
    h.setTab(HomeController::Tab::movies);
    turn();
    // Reopened after the tab has changed, so the grid is built over the movies from its start.
    reopen(false);
    shoot(QStringLiteral("grid-movies"), {1280, 800});
    shoot(QStringLiteral("grid-movies-narrow"), {700, 800});
    page()->setProperty("listMode", true);
    shoot(QStringLiteral("grid-movies-list"), {1280, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    reopen(false);
    shoot(QStringLiteral("grid-movies-arabic"), {1280, 800});
}
