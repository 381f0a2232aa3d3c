#pragma once

#include <QQuickItem>
#include <QTest>

#include "app/screens/home/home_controller.h"
#include "main_window_fixture.h"
#include "tests/support/remote_walk.h"

// The program over the loopback list, driven by clicks as a user does in the downloads' walks.
class DownloadsProgramTest : public MainWindowWithListTest {
protected:
    HomeController* home() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    bool shown(const QString& name) const
    {
        const QQuickItem* item = find(name);
        return item && item->isVisible() && item->width() > 0;
    }
    bool press(const QString& name)
    {
        QQuickItem* item = nullptr;
        if (!spinUntil([&] { return shown(name) && (item = find(name)) != nullptr; })) return false;
        // A row that just changed state lays its buttons out on the next frame.
        settleRemoteWindow(window());
        item = find(name);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    // A dialog is a popup, outside the item tree.
    bool dialogOpen(const QString& name) const
    {
        for (QObject* popup : window()->findChildren<QObject*>(name))
            if (popup->property("opened").toBool()) return true;
        return false;
    }
};
