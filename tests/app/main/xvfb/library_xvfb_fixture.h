/*
 * Helpers shared by the library tests that run the program in a window. Items are looked up afresh
 * in the item tree on every call, so a test can poll a lookup until it stops returning null, then
 * pass the item to the click helper.
 */
#pragma once

#include <QDir>
#include <QImage>

#include "app/player/player_preferences.h"
#include "app/screens/home/home_controller.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/support/item_tree.h"

// The real program on a real X server (Xvfb) for the library's tests: the home's state, visible
// items by element key, clicks, and screenshots into VEXILO_HOME_SHOTS when it is set.
class LibraryUnderXTest : public MainWindowWithListTest {
protected:
    QString shotsFolder() const { return qEnvironmentVariable("VEXILO_HOME_SHOTS"); }

    void shoot(const QString& name)
    {
        if (shotsFolder().isEmpty()) return;
        // A failed assertion leaves only this function, so shootThree still goes on to restore the
        // language.
        ASSERT_TRUE(QDir().mkpath(shotsFolder()));
        QTest::qWait(700);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(shotsFolder()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    }
    // At 1280×800, 700 wide, and in Arabic.
    void shootThree(const QString& name)
    {
        // Resizing and language switching happen even when no folder is set; the window ends 1280
        // wide and in English, whatever it was before.
        window()->resize(1280, 800);
        shoot(name + QStringLiteral("-wide"));
        window()->resize(700, 800);
        shoot(name + QStringLiteral("-narrow"));
        window()->resize(1280, 800);
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
        shoot(name + QStringLiteral("-arabic"));
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    }

    HomeController* home() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    QQuickItem* visible(const QString& name) const
    {
        // Items may share a name, so hidden or zero-width ones are passed over.
        for (QQuickItem* one : itemsNamed(window()->contentItem(), name))
            if (one->isVisible() && one->width() > 0) return one;
        return nullptr;
    }
    void click(QQuickItem* item)
    {
        // The item must not be null. One of 200×40 at scene (100, 60) is clicked at (200, 80).
        const QPointF centre = item->mapToScene({item->width() / 2, item->height() / 2});
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
};
