// Screenshots of the gallery's category grid, for a person to look at: a poster grid of movies
// with the information panel, a landscape grid of live channels with its panel, list mode, and a
// capped search with its notice, at 1280 and 700 wide and in Arabic, over the home's own gallery
// of a loopback playlist whose logos and posters are served as pictures. Skipped unless
// VEXILO_GRID_SHOTS names the output folder (scripts/screenshot-category-grid.sh sets it).
#include <QQmlContext>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "core/models/library_keys.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/qml_window.h"
#include "tests/support/screenshot_run.h"
#include "tests/support/test_pictures.h"

using namespace std::chrono_literals;

namespace {

// 1500 live channels (most with a logo) and 40 movies with posters.
QByteArray gridShotsList(const QString& base)
{
    static const char* const groups[] = {"News", "Sports HD", "Kids", "Music", "Documentary"};
    QByteArray text = "#EXTM3U\n";
    for (int n = 0; n < 1500; ++n) {
        const QByteArray group = groups[n % 5];
        const QByteArray logo =
            n % 7 == 6 ? QByteArray() : (base + "/logo/" + QString::number(n % 60)).toUtf8();
        text += "#EXTINF:-1 tvg-logo=\"" + logo + "\" group-title=\"" + group + "\"," + group + " " +
                QByteArray::number(n + 1) + "\n" +
                (base + "/live/u/p/" + QString::number(n) + ".ts\n").toUtf8();
    }
    static const char* const words[] = {"Night",  "River",  "Garden", "Silent",
                                        "Empire", "Summer", "Harbor", "Winter"};
    for (int i = 0; i < 40; ++i) {
        const QByteArray title = QByteArray(words[i % 8]) + " " + words[(i / 8 + 3) % 8] + " (" +
                                 QByteArray::number(1990 + i) + ")";
        text += "#EXTINF:-1 tvg-logo=\"" + (base + "/poster/" + QString::number(i)).toUtf8() +
                "\" group-title=\"Drama\"," + title + "\n" +
                (base + "/movie/u/p/" + QString::number(2000 + i) + ".mkv\n").toUtf8();
    }
    return text;
}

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

class GalleryCategoryGridScreenshots : public HomeControllerTest {};

TEST_F(GalleryCategoryGridScreenshots, GridsListAndSearch)
{
    ScreenshotRun run("VEXILO_GRID_SHOTS", {1600, 1000}, 170s);
    if (!run.here()) return;
    const QString base = server.url("/").toString().chopped(1);
    for (int n = 0; n < 60; ++n)
        server.route(
            "/logo/" + QByteArray::number(n),
            HttpResponse::text(labelledPng(320, 180, (n * 37) % 360, QStringLiteral("TV %1").arg(n))));
    for (int n = 0; n < 40; ++n)
        server.route("/poster/" + QByteArray::number(n),
                     HttpResponse::text(labelledPng(200, 300, (n * 53) % 360, QStringLiteral("%1").arg(n))));
    HomeController& h = startLoaded(gridShotsList(base));
    h.views().gallery();
    turn();
    AppL10nContext* l10n = nullptr;
    QmlWindow view(gridShotsPage, [&](QQmlEngine& engine) {
        l10n = new AppL10nContext(engine, &engine);
        l10n->setFixedLocale(AppLocale::fromTag(u"en"));
        engine.rootContext()->setContextProperty("homeState", &h);
    });
    ASSERT_TRUE(view.window());
    const auto page = [&] {
        QVariant item;
        QMetaObject::invokeMethod(view.window(), "page", Q_RETURN_ARG(QVariant, item));
        return item.value<QObject*>();
    };
    const auto reopen = [&](bool searching) {
        QMetaObject::invokeMethod(view.window(), "reopen", Q_ARG(QVariant, searching));
        view.settle();
    };
    const auto shoot = run.camera(view, 1500ms);

    // Live channels: a landscape grid with the information panel, then as a list.
    shoot(QStringLiteral("grid-live"), {1280, 800});
    shoot(QStringLiteral("grid-live-narrow"), {700, 800});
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
    reopen(false);
    shoot(QStringLiteral("grid-live-arabic"), {1280, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"en"));

    // Movies: a poster grid with the on-demand pane.
    h.setTab(HomeController::Tab::movies);
    turn();
    reopen(false);
    shoot(QStringLiteral("grid-movies"), {1280, 800});
    shoot(QStringLiteral("grid-movies-narrow"), {700, 800});
    page()->setProperty("listMode", true);
    shoot(QStringLiteral("grid-movies-list"), {1280, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    reopen(false);
    shoot(QStringLiteral("grid-movies-arabic"), {1280, 800});
}
