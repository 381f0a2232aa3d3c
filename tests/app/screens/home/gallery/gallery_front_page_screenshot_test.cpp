// Screenshots of the gallery's front page, for a person to look at: chips, the carousel with its
// dots, continue watching and shelves with arrows, over the home's own front page of a loopback
// playlist whose logos are served as pictures; the live and movies tabs wide and narrow, the live
// tab in Arabic, and the group picker open over many categories. Skipped unless
// VEXILO_FRONT_PAGE_SHOTS names the output folder (scripts/screenshot-front-page.sh sets it).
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

// Live channels in many groups, movies with posters, and their logos on the same server.
QByteArray frontShotsList(const QString& base)
{
    static const char* const liveGroups[] = {"News",   "Sports HD",   "Kids",  "Music",
                                             "Movies", "Documentary", "Local", "International"};
    QByteArray text = "#EXTM3U\n";
    // The counter runs on through both lists and doesn't restart: live channels take 0 to 111 (8
    // groups of 14) and films 112 to 147 (3 groups of 12). Each number names one stream and the
    // picture that goes with it, so the total has to stay within the numbers for which the test
    // sets up picture routes.
    int n = 0;
    for (const char* group : liveGroups) {
        for (int i = 0; i < 14; ++i, ++n) {
            const QByteArray name = QByteArray(group) + " " + QByteArray::number(i + 1);
            // Every fifth live channel (n = 4, 9, 14 and so on) gets an empty tvg-logo, so the
            // shots also show cards without a picture to load. The films below all name a poster.
            const QByteArray logo =
                n % 5 == 4 ? QByteArray() : (base + "/logo/" + QString::number(n)).toUtf8();
            text += "#EXTINF:-1 tvg-logo=\"" + logo + "\" group-title=\"" + group + "\"," + name + "\n" +
                    (base + "/live/u/p/" + QString::number(n) + ".ts\n").toUtf8();
        }
    }
    static const char* const movieGroups[] = {"Drama", "Comedy", "Action"};
    for (const char* group : movieGroups) {
        for (int i = 0; i < 12; ++i, ++n) {
            const QByteArray name = QByteArray(group) + " Film " + QByteArray::number(i + 1);
            text += "#EXTINF:-1 tvg-logo=\"" + (base + "/poster/" + QString::number(n)).toUtf8() +
                    "\" group-title=\"" + group + "\"," + name + "\n" +
                    (base + "/movie/u/p/" + QString::number(n) + ".mkv\n").toUtf8();
        }
    }
    return text;
}

// The bindings need `gallery` and `l10n` from the engine's context. The window's size is handed
// down to the chips, carousel and shelves, so resizing the window for a shot lays the page out
// anew. pickGroups stands on the root object because the id `chips` can't be reached from C++,
// while a function of the root can be invoked by name.
const char* const frontShotsPage = R"(
AppWindow {
    id: window
    color: Theme.background
    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    readonly property bool phone: GallerySizes.isPhone(width, height)
    Flickable {
        anchors.fill: parent
        contentHeight: page.height
        Column {
            id: page
            width: window.width
            GalleryCategoryChips {
                id: chips
                width: parent.width
                entries: gallery.chips
                allView: gallery.allView
                windowWidth: window.width
                windowHeight: window.height
            }
            GalleryHeroCarousel {
                width: parent.width
                visible: gallery.hasFeatured
                pages: gallery.featuredPages
                phone: window.phone
                pageHeight: GallerySizes.heroHeight(window.width, window.height, window.width)
            }
            Repeater {
                model: gallery.rows
                GalleryShelf {
                    required property var model
                    width: window.width
                    label: model.label
                    view: model.view
                    items: model.items
                    windowWidth: window.width
                    windowHeight: window.height
                }
            }
        }
    }
    function pickGroups() { return chips.pick() }
}
)";

} // namespace

// Adds nothing to HomeControllerTest but a suite name, by which a test filter can pick these
// shots.
class GalleryFrontPageScreenshots : public HomeControllerTest {};

TEST_F(GalleryFrontPageScreenshots, LiveAndMoviesPages)
{
    ScreenshotRun run("VEXILO_FRONT_PAGE_SHOTS", {1600, 1000}, 170s);
    // Leave before the loop below, which would otherwise draw 400 pictures in an ordinary run.
    if (!run.here()) return;
    // The address ends in a slash and the list's paths begin with one. Dropping the last character
    // leaves a single slash in base + "/logo/7".
    const QString base = server.url("/").toString().chopped(1);
    // 200 numbers cover the 148 entries of the list. 37 and 53 share no divisor with 360, so no
    // two logos and no two posters get the same third argument: for logos n = 9 gives 333 and n =
    // 10 gives 370 % 360 = 10.
    for (int n = 0; n < 200; ++n) {
        server.route(
            "/logo/" + QByteArray::number(n),
            HttpResponse::text(labelledPng(320, 180, (n * 37) % 360, QStringLiteral("TV %1").arg(n))));
        server.route("/poster/" + QByteArray::number(n),
                     HttpResponse::text(labelledPng(200, 300, (n * 53) % 360, QStringLiteral("%1").arg(n))));
    }
    HomeController& h = startLoaded(frontShotsList(base));
    GalleryModel& gallery = h.views().gallery();
    turn();
    AppL10nContext* texts = nullptr;
    QmlWindow view(frontShotsPage, [&](QQmlEngine& engine) {
        // The pointer is kept outside the callback so that the language can be switched later
        // while the same window stays open.
        texts = new AppL10nContext(engine, &engine);
        texts->setFixedLocale(AppLocale::fromTag(u"en"));
        engine.rootContext()->setContextProperty("gallery", &gallery);
    });
    const auto shoot = run.camera(view, 1200ms);
    shoot(QStringLiteral("front-live"), {1280, 800});
    shoot(QStringLiteral("front-live-narrow"), {420, 800});
    QVariant picker;
    // The narrow shot left the window 420 wide, so it is widened before the picker opens. The
    // return slot is a QVariant because that is what a QML function without type annotations
    // returns; the value itself isn't used.
    view.window()->resize(1280, 800);
    QMetaObject::invokeMethod(view.window(), "pickGroups", Q_RETURN_ARG(QVariant, picker));
    shoot(QStringLiteral("front-live-groups"), {1280, 800});
    // Without this the picker would still cover the page in the Arabic shot.
    QTest::keyClick(view.window(), Qt::Key_Escape);
    texts->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("front-live-arabic"), {1280, 800});
    // The locale holds until it is set again, so the movies shots need English back.
    texts->setFixedLocale(AppLocale::fromTag(u"en"));

    // Movies, with something to continue.
    for (const ChannelPtr& movie : h.index()->catalog().movies.mid(0, 3))
        runTask(library.recordProgress(h.sourceIdText(), contentKey(*movie), std::chrono::seconds(5400),
                                       false, true, std::chrono::seconds(1800)));
    // The tab changes after the progress of the first three films is recorded, so the movies page
    // already has something to continue when it is shown.
    h.setTab(HomeController::Tab::movies);
    turn();
    shoot(QStringLiteral("front-movies"), {1280, 800});
    shoot(QStringLiteral("front-movies-narrow"), {420, 800});
}
