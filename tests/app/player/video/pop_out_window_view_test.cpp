// A pop-out window on the test's own X server, playing a clip: its title bar with the entry's
// name and the picture below it, saved as a grab.
#include <QQmlApplicationEngine>

#include "app/l10n/app_l10n_context.h"
#include "app/main/pop_out_program.h"
#include "app/widgets/player/player_route.h"
#include "app/window/window_frame.h"
#include "tests/support/item_tree.h"
#include "video_view_fixture.h"

using namespace std::chrono_literals;

class PopOutWindowViewTest : public VideoViewTest {};

TEST_F(PopOutWindowViewTest, ShowsTheEntrysNameOverThePicture)
{
    QQmlApplicationEngine engine;
    AppL10nContext l10n(engine);
    ChannelFields fields;
    fields.name = QStringLiteral("Canal Uno · HD");
    fields.url = server.url(QStringLiteral("/quadrants.mp4")).toString();
    PopOutRequest request{Channel::create(fields), 0us, AppLocale{QStringLiteral("en"), {}, {}}};
    const PopOutProgram::Arguments arguments = PopOutProgram::parseArguments({}, request);
    // The factory gives the controller an engine from this fixture, so the pop-out plays with the
    // test's null audio output and temporary cache folder. It captures `this`, and the program
    // also uses `engine` and `l10n`, so it has to go before any of them.
    auto program = std::make_unique<PopOutProgram>(engine, l10n, request, std::nullopt, arguments, [this] {
        return std::make_unique<PlayerController>([this](EngineKind) { return makeEngine(); });
    });
    ASSERT_TRUE(program->start());
    QQuickWindow* window = program->window();
    ASSERT_NE(window, nullptr);
    PlayerController* player = program->page()->controller();
    ASSERT_TRUE(spinUntil([&] { return player->phase() == PlayerPhase::playing; }, 30s));

    QQuickItem* content = itemNamed(window->contentItem(), QStringLiteral("app-frame-content"));
    ASSERT_NE(content, nullptr);
    const QRectF contentRect = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
    // A 160x120 box around the middle of the content area, where the four colours of a centred
    // picture meet. `showsQuadrants` samples it 40 to each side and 30 above and below the middle,
    // so black bars at the edges do not matter.
    const QRect centre(QPoint(int(contentRect.center().x()) - 80, int(contentRect.center().y()) - 60), QSize(160, 120));
    QImage image;
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("video_grabs"));
    QDir().mkpath(folder);
    EXPECT_TRUE(spinUntil(
        [&] {
            image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            return showsQuadrants(image, centre);
        },
        10s))
        << "the picture";

    // With the controls up: the title only, no favourite star, pop-out button or up-next.
    QQuickItem* view = itemNamed(window->contentItem(), QStringLiteral("pop-out-player-view"));
    ASSERT_NE(view, nullptr);
    QMetaObject::invokeMethod(view, "wake");
    // `isVisible()` says nothing of opacity, and an item at opacity 1 inside a faded parent is
    // still unseen. Walking up to the root catches that, and the 0.99 limit makes a waiting caller
    // hold on until a fade is practically over.
    const auto shown = [&](const QString& key) {
        QQuickItem* found = itemNamed(view, key);
        if (!found || !found->isVisible()) return false;
        for (QQuickItem* at = found; at; at = at->parentItem())
            if (at->opacity() < 0.99) return false;
        return true;
    };
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("player-top-bar")); }, 5s));
    QQuickItem* title = itemNamed(view, QStringLiteral("player-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), "Canal Uno · HD");
    // These absences mean something only because the top bar was just seen fully opaque: while the
    // controls are faded out, `shown` is false for whatever is inside them.
    EXPECT_FALSE(shown(QStringLiteral("player-open-in-window")));
    EXPECT_FALSE(shown(QStringLiteral("player-back")));
    EXPECT_FALSE(shown(QStringLiteral("player-favorite")));
    image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    image.save(QDir(folder).filePath(QStringLiteral("pop-out-window.png")));
    EXPECT_TRUE(showsQuadrants(image, centre));

    // Only a custom frame draws its own title bar inside the window and so pushes the content
    // down.
    if (windowFrame()->isCustom()) {
        QQuickItem* bar = itemNamed(window->contentItem(), QStringLiteral("app-title-bar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(contentRect.top(), 0) << "the title bar above the picture";
    }
    EXPECT_EQ(window->title(), "Canal Uno · HD");
    // The title bar names the entry, and so does the player's top bar.
    QQuickItem* frame = content->parentItem();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->property("title").toString(), "Canal Uno · HD");
    EXPECT_TRUE(frame->property("showMark").toBool());

    // The program goes first, while the engine, the translations and the fixture it refers to
    // still exist. The route is reached through a static instance that outlasts this test, so its
    // navigator is cleared for the tests that follow.
    program.reset();
    PlayerRoute::instance()->setNavigator(nullptr);
}
