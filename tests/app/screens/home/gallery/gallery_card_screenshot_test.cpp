// Screenshots of the gallery's cards, for a person to look at: a sheet of cards in every state
// (posters and landscape cards, pictures that cover or are fitted, a failed picture with its
// initial, live progress, the three rating colours, watched and partly watched, resume
// progress) at desktop and phone sizes and in Arabic, on a private X server with the pictures
// on a loopback server. Skipped unless VEXILO_CARD_SHOTS names the output folder
// (scripts/screenshot-cards.sh sets it).
#include <QImage>
#include <QQmlContext>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"
#include "tests/support/screenshot_run.h"
#include "tests/support/test_pictures.h"

using namespace std::chrono_literals;

namespace {

// Fills the picture with one colour and brightens its middle third across the full width. For a
// height of 300 the band covers rows 100 to 199. A picture that is fitted shows the band with
// plain thirds of equal height above and below it; one that is cropped from top and bottom shows
// thinner ones. The division is in whole numbers, so for heights not divisible by 3 the thirds
// differ by a pixel at most.
QByteArray cardShotsPicture(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // A lighter band, so that cover and fit can be told apart.
    for (int y = height / 3; y < 2 * height / 3; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colour.lighter(150));
    return pngBytes(image);
}

// The card sizes and the phone flag are bound to the window's width and height, so resizing the
// one window is enough to turn the desktop sheet into the phone sheet. The four logo names are
// context properties set by the test. Ratings, colours and progress are written out as finished
// values: the sheet shows how a card draws them, not how they are worked out, so "The Bakers" has
// to state both 3 of 10 episodes and 0.3. The extra 40 in contentHeight is the margin of 20 above
// and below the flow. The last card takes the focus once everything is loaded, to show its ring
// and zoom.
const char* const cardShotsSheet = R"(
AppWindow {
    id: window
    color: Theme.background
    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    readonly property bool phone: GallerySizes.isPhone(width, height)
    readonly property var posterSize: GallerySizes.cardMetrics(false, false, true, width, height, 1)
    readonly property var landscapeSize: GallerySizes.cardMetrics(false, false, false, width, height, 1)
    Flickable {
        anchors.fill: parent
        contentHeight: sheet.height + 40
        Flow {
            id: sheet
            x: 20; y: 20
            width: parent.width - 40
            spacing: 6
            GalleryCard { cardWidth: window.posterSize.cardWidth; phone: window.phone; poster: true
                          title: "Night Train"; subtitle: "Drama"; logo: tallLogo; hasRating: true
                          ratingText: "7.3"; ratingColor: "#2EA043"; initial: "N" }
            GalleryCard { cardWidth: window.posterSize.cardWidth; phone: window.phone; poster: true
                          title: "Sunset Road"; subtitle: "Action"; logo: tallLogo; hasRating: true
                          ratingText: "5.5"; ratingColor: "#E09A1B"; progress: 0.42; initial: "S" }
            GalleryCard { cardWidth: window.posterSize.cardWidth; phone: window.phone; poster: true
                          title: "Grey Harbour"; subtitle: "Thriller"; logo: tallLogo; hasRating: true
                          ratingText: "4.2"; ratingColor: "#D33A3A"; watched: true; initial: "G" }
            GalleryCard { cardWidth: window.posterSize.cardWidth; phone: window.phone; poster: true
                          title: "The Bakers"; subtitle: ""; logo: missingLogo; watchedEpisodes: 3
                          episodeCount: 10; progress: 0.3; initial: "T" }
            GalleryCard { cardWidth: window.posterSize.cardWidth; phone: window.phone; poster: true
                          title: "ésta noche"; subtitle: "Comedia"; logo: ""; initial: "É" }
            GalleryCard { cardWidth: window.landscapeSize.cardWidth; phone: window.phone; poster: false; isVod: false
                          title: "News 24"; headline: "Evening bulletin with a long title that wraps"
                          subtitle: "News 24"; logo: wideLogo; liveProgress: 0.35; initial: "N" }
            GalleryCard { cardWidth: window.landscapeSize.cardWidth; phone: window.phone; poster: false; isVod: false
                          title: "Sport One"; subtitle: "Sports"; logo: squareLogo; liveProgress: 0.8; initial: "S" }
            GalleryCard { cardWidth: window.landscapeSize.cardWidth; phone: window.phone; poster: false; isVod: false
                          title: "Radio Plaza"; subtitle: "Music"; logo: missingLogo; initial: "R" }
            GalleryCard { cardWidth: window.landscapeSize.cardWidth; phone: window.phone; poster: false; isVod: false
                          title: "Cine Clásico"; subtitle: "Movies"; logo: wideLogo; hasRating: true
                          ratingText: "8.1"; ratingColor: "#2EA043"; liveProgress: 0.5; initial: "C" }
            GalleryCard { id: focused; cardWidth: window.landscapeSize.cardWidth; phone: window.phone; poster: false
                          isVod: false; title: "Focused"; subtitle: "Ring and zoom"; logo: wideLogo; initial: "F" }
        }
    }
    Component.onCompleted: focused.forceActiveFocus()
}
)";

} // namespace

// One window is loaded once and then only resized and switched to Arabic between the four shots,
// so the cards are the same objects throughout.
TEST(GalleryCardScreenshots, SheetOfCards)
{
    // The area is larger than each shot in both directions: the widest is 1280 and the tallest
    // 900.
    ScreenshotRun run("VEXILO_CARD_SHOTS", {1600, 1000}, 110s);
    if (!run.here()) return;
    LoopbackHttpServer server;
    // The three shapes, 2:3, 2:1 and square, make the cards crop or fit them differently.
    server.route("/tall.png", HttpResponse::text(cardShotsPicture(200, 300, QColor(150, 60, 90))));
    server.route("/wide.png", HttpResponse::text(cardShotsPicture(320, 160, QColor(40, 110, 180))));
    server.route("/square.png", HttpResponse::text(cardShotsPicture(120, 120, QColor(220, 170, 40))));
    // Answers with an error status, so loading the picture fails and the cards using missingLogo
    // have to fall back on their initial.
    server.route("/none.png", HttpResponse::text("gone", 404));
    // Filled in by the callback below and owned by the engine, so it is usable only after the
    // window is built and for as long as the window lives.
    AppL10nContext* texts = nullptr;
    QmlWindow view(cardShotsSheet, [&](QQmlEngine& engine) {
        texts = new AppL10nContext(engine, &engine);
        texts->setFixedLocale(AppLocale::fromTag(u"en"));
        // Set before the sheet uses them, since its cards read these names as soon as they are
        // created.
        engine.rootContext()->setContextProperty("tallLogo", server.url("/tall.png").toString());
        engine.rootContext()->setContextProperty("wideLogo", server.url("/wide.png").toString());
        engine.rootContext()->setContextProperty("squareLogo", server.url("/square.png").toString());
        engine.rootContext()->setContextProperty("missingLogo", server.url("/none.png").toString());
    });
    const auto shoot = run.camera(view, 600ms);
    shoot(QStringLiteral("cards-desktop"), {1280, 800});
    shoot(QStringLiteral("cards-phone"), {420, 900});
    // The sheet's mirroring is bound to l10n.rightToLeft, so this flips the open window. The
    // titles are literals and stay as they are. The next shot keeps the size of the one before, so
    // the two phone pictures differ only in language.
    texts->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("cards-arabic-phone"), {420, 900});
    shoot(QStringLiteral("cards-arabic"), {1280, 800});
}
