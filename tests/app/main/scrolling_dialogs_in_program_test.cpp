// The program's scrolling dialogs under the mouse wheel and a touchpad, at the sizes where their
// content overflows: the settings' language list at 1280x800, the welcome screen's language
// dialog, the first-run view choice at 700 wide and the settings' playlists at 420 wide. Each
// scrolls to the entry out of view and shows a scroll bar.
#include <QGuiApplication>
#include <QQuickItem>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "main_window_fixture.h"

namespace {

class ScrollingDialogsInProgram : public MainWindowWithListTest {
protected:
    void resizeTo(int width, int height)
    {
        window()->resize(width, height);
        ASSERT_TRUE(spinUntil([&] { return window()->contentItem()->size() == QSizeF(width, height); }));
    }
    static QQuickItem* scrollerOf(QQuickItem* item)
    {
        for (QQuickItem* up = item ? item->parentItem() : nullptr; up; up = up->parentItem())
            if (up->inherits("QQuickFlickable") && up->property("contentHeight").toDouble() > up->height())
                return up;
        return nullptr;
    }
    // True when the item shows whole inside the scroller.
    static bool inView(QQuickItem* item, QQuickItem* scroller)
    {
        const QRectF shown = item->mapRectToItem(scroller, QRectF(0, 0, item->width(), item->height()));
        return QRectF(0, 0, scroller->width(), scroller->height()).adjusted(-1, -1, 1, 1).contains(shown);
    }
    static bool hasScrollBar(QQuickItem* scroller)
    {
        for (QQuickItem* child : scroller->childItems())
            if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical)
                return true;
        return false;
    }
    // One notch of a mouse wheel, or a touchpad's pixel scroll, over the scroller's middle.
    void wheel(QQuickItem* scroller, bool touchpad, bool up)
    {
        const QPointF at = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
        const int sign = up ? 1 : -1;
        QWheelEvent event(at, window()->mapToGlobal(at), touchpad ? QPoint(0, 40 * sign) : QPoint(),
                          touchpad ? QPoint(0, 40 * sign) : QPoint(0, 120 * sign), Qt::NoButton, Qt::NoModifier,
                          touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window(), &event);
        spinUntil([] { return false; }, std::chrono::milliseconds(30));
    }
    // Scrolls with the wheel (down, or `up`) until `last` shows; why it did not, or empty.
    QString scrollsTo(const QString& last, bool touchpad = false, bool up = false)
    {
        QQuickItem* item = nullptr;
        if (!spinUntil([&] { return (item = find(last)) != nullptr && item->isVisible(); }))
            return last + QStringLiteral(" missing");
        QQuickItem* scroller = scrollerOf(item);
        if (!scroller) return QStringLiteral("nothing overflows around ") + last;
        if (!hasScrollBar(scroller)) return QStringLiteral("no scroll bar around ") + last;
        if (inView(item, scroller)) return last + QStringLiteral(" already in view");
        const double before = scroller->property("contentY").toDouble();
        for (int i = 0; i < 60 && !inView(item, scroller); ++i)
            wheel(scroller, touchpad, up);
        if (scroller->property("contentY").toDouble() == before) return QStringLiteral("the wheel moved nothing");
        return inView(item, scroller) ? QString() : last + QStringLiteral(" never came into view");
    }
};

} // namespace

TEST_F(ScrollingDialogsInProgram, TheSettingsSectionsScrollWithTheWheelAndTheTouchpad)
{
    storeSourceWithSnapshot(3);
    QList<PlaylistSourcePtr> sources{source()};
    for (int i = 0; i < 6; ++i)
        sources << std::make_shared<M3uUrlSource>(QStringLiteral("00000000000000%1").arg(i, 2, 10, QLatin1Char('0')),
                                                  QStringLiteral("Lista %1").arg(i),
                                                  server.url(QStringLiteral("/otra%1.m3u").arg(i)).toString());
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList(sources)));
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    ASSERT_TRUE(start());
    resizeTo(1280, 800);
    click(QStringLiteral("settings-button"));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    click(QStringLiteral("settings-nav-language"));
    EXPECT_EQ(scrollsTo(QStringLiteral("language-ar")), QString());

    resizeTo(420, 560);
    click(QStringLiteral("settings-segment-playlists"));
    EXPECT_EQ(scrollsTo(QStringLiteral("playlist-title-") + sources.last()->id(), true), QString());
}

TEST_F(ScrollingDialogsInProgram, TheWelcomeLanguageDialogScrollsToArabic)
{
    ASSERT_TRUE(start());
    resizeTo(1280, 800);
    click(QStringLiteral("welcome-language"));
    ASSERT_TRUE(opened(QStringLiteral("language-dialog")));
    EXPECT_EQ(scrollsTo(QStringLiteral("language-ar")), QString());
}

TEST_F(ScrollingDialogsInProgram, TheViewChoiceScrollsToItsConfirmationAt700Wide)
{
    server.route("/lista.m3u", HttpResponse::text(channelList(40)));
    const PlaylistSourcePtr stored = source();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    ASSERT_TRUE(start());
    resizeTo(700, 480);
    ASSERT_TRUE(opened(QStringLiteral("home-view-dialog")));
    // Its default answer has the focus, and so shows; the wheel goes back up to the title.
    QQuickItem* confirm = find(QStringLiteral("home-view-confirm"));
    ASSERT_TRUE(spinUntil([&] { return confirm && scrollerOf(confirm) && inView(confirm, scrollerOf(confirm)); }));
    EXPECT_EQ(scrollsTo(QStringLiteral("home-view-dialog-title"), false, true), QString());
}
