// The main window on a real X server (Xvfb, OpenGL through Mesa): the test starts its own
// server and runs itself again inside it, where the window is shown and saved as screenshots.
#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/player/player_preferences.h"
#include "app/window/window_frame.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* childMarker = "VEXILO_UNDER_XVFB";

bool insideXvfb()
{
    return qEnvironmentVariableIsSet(childMarker);
}

class MainWindowUnderX : public MainWindowWithListTest {
protected:
    // Closes the program, stores a playlist with its snapshot and starts it again.
    void restartWithPlaylist(int entries)
    {
        program.reset();
        l10n.reset();
        engine.reset();
        storeSourceWithSnapshot(entries);
        ASSERT_TRUE(start());
    }

    // Saves the window as it is on screen.
    void saveScreenshot(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VEXILO_SCREENSHOT_DIR)));
        QTest::qWait(300);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file =
            QDir(QStringLiteral(VEXILO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
    }
};

} // namespace

TEST_F(MainWindowUnderX, TheWindowShowsTheWelcomeScreenThenTheHomeScreen)
{
    if (!insideXvfb()) {
        rerunTestUnderXvfb(
            childMarker, QStringLiteral("MainWindowUnderX.TheWindowShowsTheWelcomeScreenThenTheHomeScreen"));
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(start());
    EXPECT_EQ(window()->title(), QStringLiteral("Vexilon"));
    EXPECT_TRUE(program->rootView()->hasCustomFrame());
    EXPECT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    EXPECT_NE(find(QStringLiteral("app-title-bar")), nullptr);
    saveScreenshot(QStringLiteral("main-welcome"));
    window()->resize(860, 900);
    saveScreenshot(QStringLiteral("main-welcome-narrow"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    saveScreenshot(QStringLiteral("main-welcome-arabic-narrow"));
    window()->resize(1280, 760);
    saveScreenshot(QStringLiteral("main-welcome-arabic"));
    TelevisionScope::instance()->setActive(true);
    window()->resize(1280, 720);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));
    saveScreenshot(QStringLiteral("main-welcome-tv-arabic"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    saveScreenshot(QStringLiteral("main-welcome-tv"));
    window()->resize(960, 540);
    saveScreenshot(QStringLiteral("main-welcome-tv-small"));
    TelevisionScope::instance()->setActive(false);

    restartWithPlaylist(1200);
    EXPECT_NE(find(QStringLiteral("home-screen")), nullptr);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-screen")) == nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    saveScreenshot(QStringLiteral("main-home"));
}

namespace {

QPoint titleBarCentreOf(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Resizes the window and waits until the title bar has followed: the close button, last in
// every language, ends at the window's right edge.
bool titleBarResize(QQuickWindow* window, QQuickItem* close, QSize size)
{
    window->resize(size);
    return spinUntil([&] {
        return window->size() == size && close->mapToScene(QPointF(close->width(), 0)).x() == size.width();
    });
}

// Moves the pointer onto the item's centre from a little beside it, as a hand would.
bool titleBarHover(QQuickWindow* window, QQuickItem* item)
{
    const QPoint centre = titleBarCentreOf(item);
    QTest::mouseMove(window, centre - QPoint(3, 3));
    QTest::mouseMove(window, centre);
    return spinUntil([&] { return item->property("hovered").toBool(); }, std::chrono::seconds(3));
}

// The colour a caption button shows away from its glyph (2 px in from its top-left corner).
QColor captionBackgroundOf(const QImage& image, const QQuickItem* item, qreal dpr)
{
    const QPointF at = item->mapToScene(QPointF(2, 2)) * dpr;
    return image.pixelColor(at.toPoint());
}

// The right end of the title bar (version and caption buttons), four times enlarged, so the
// glyphs can be judged by eye.
void saveCaptionCloseUp(QQuickWindow* window, const QString& name)
{
    const QImage image = window->grabWindow();
    const qreal dpr = window->devicePixelRatio();
    const QRect area(QPoint(int((window->width() - 3 * 46 - 80) * dpr), 0), QSize(int((3 * 46 + 80) * dpr), int(36 * dpr)));
    const QImage closeUp = image.copy(area).scaled(area.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString file = QDir(QStringLiteral(VEXILO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(closeUp.save(file, "PNG")) << file.toStdString();
}

} // namespace

TEST_F(MainWindowUnderX, TheTitleBarShowsItsGlyphsAndAHoveredClose)
{
    if (!insideXvfb()) {
        rerunTestUnderXvfb(childMarker,
                           QStringLiteral("MainWindowUnderX.TheTitleBarShowsItsGlyphsAndAHoveredClose"));
        return;
    }
    ASSERT_TRUE(start());
    ASSERT_TRUE(program->rootView()->hasCustomFrame());
    QQuickItem* middle = find(QStringLiteral("window-maximize"));
    QQuickItem* minimize = find(QStringLiteral("window-minimize"));
    QQuickItem* close = find(QStringLiteral("window-close"));
    ASSERT_TRUE(middle && minimize && close && find(QStringLiteral("app-version")));
    EXPECT_EQ(textOf(QStringLiteral("app-version")), services().versionLabel);
    EXPECT_TRUE(textOf(QStringLiteral("app-version")).startsWith(QLatin1Char('v')));
    const qreal dpr = window()->devicePixelRatio();

    // Wide and maximized: the restore glyph, and the close button red under the pointer. Xvfb has
    // no window manager to grow a maximized window, so it is sized as the screen by hand.
    windowFrame()->toggleMaximize();
    ASSERT_TRUE(spinUntil([] { return windowFrame()->isMaximized(); }));
    ASSERT_TRUE(titleBarResize(window(), close, QSize(1600, 1000)));
    EXPECT_EQ(middle->property("glyph").toString(), QStringLiteral("restore"));
    EXPECT_EQ(middle->property("label").toString(), QStringLiteral("Restaurar"));
    ASSERT_TRUE(titleBarHover(window(), close));
    saveScreenshot(QStringLiteral("title-bar-maximized-close-hovered"));
    saveCaptionCloseUp(window(), QStringLiteral("title-bar-maximized-close-hovered-buttons"));
    EXPECT_EQ(captionBackgroundOf(window()->grabWindow(), close, dpr), QColor(0xE8, 0x11, 0x23));

    // Narrow and restored: the maximize glyph, the minimize button lit under the pointer.
    windowFrame()->toggleMaximize();
    ASSERT_TRUE(spinUntil([] { return !windowFrame()->isMaximized(); }));
    ASSERT_TRUE(titleBarResize(window(), close, QSize(700, 560)));
    EXPECT_EQ(middle->property("glyph").toString(), QStringLiteral("maximize"));
    ASSERT_TRUE(titleBarHover(window(), minimize));
    saveScreenshot(QStringLiteral("title-bar-narrow-minimize-hovered"));
    saveCaptionCloseUp(window(), QStringLiteral("title-bar-narrow-minimize-hovered-buttons"));
    EXPECT_FALSE(close->property("hovered").toBool());

    // In Arabic the bar keeps its order: the buttons stay at the right edge, the version and the
    // drag area at the left.
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    ASSERT_TRUE(titleBarResize(window(), close, QSize(1280, 760)));
    const QQuickItem* drag = find(QStringLiteral("title-bar-drag"));
    EXPECT_EQ(drag->mapToScene(QPointF()).x(), 0);
    EXPECT_EQ(drag->width(), 1280 - 3 * 46);
    EXPECT_LT(find(QStringLiteral("app-version"))->mapToScene(QPointF()).x(), 1280 - 3 * 46);
    ASSERT_TRUE(titleBarHover(window(), close));
    saveScreenshot(QStringLiteral("title-bar-arabic-close-hovered"));
    saveCaptionCloseUp(window(), QStringLiteral("title-bar-arabic-close-hovered-buttons"));
}
