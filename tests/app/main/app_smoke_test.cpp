/*
 * Loads the main window into a bare QML engine and checks that the window's title and the text of
 * its product-name object both read Vexilon.
 */
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/main/app_bootstrap.h"

TEST(AppSmoke, MainWindowShowsTheProductName)
{
    QQmlApplicationEngine engine;
    ASSERT_TRUE(loadMainWindow(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Vexilon"));
    QObject* name = window->findChild<QObject*>(QStringLiteral("product-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Vexilon"));
}
