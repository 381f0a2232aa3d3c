#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "tests/support/qml_window.h"

namespace {

// Whether the window shows any white pixel inside `item` (the icons below draw in white on black).
bool appIconDrawn(QQuickWindow* window, QQuickItem* item)
{
    const QImage shot = window->grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y)
        for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x)
            if (qRed(shot.pixel(x, y)) > 128) return true;
    return false;
}

} // namespace

// Hidden icons are not painted; one that shows later, itself or through its parent, is.
TEST(AppIcon, AnIconHiddenAtFirstIsDrawnOnceItShows)
{
    QmlWindow view(R"(
        Window {
            width: 200
            height: 100
            color: "black"
            AppIcon {
                objectName: "own"
                width: 48; height: 48
                visible: false
                name: "bell"
                color: "white"
            }
            Item {
                objectName: "parent"
                x: 100
                visible: false
                AppIcon {
                    objectName: "inner"
                    width: 48; height: 48
                    name: "bell"
                    color: "white"
                }
            }
        })");
    QQuickItem* own = view.item("own");
    QQuickItem* parent = view.item("parent");
    QQuickItem* inner = view.item("inner");
    ASSERT_TRUE(own && parent && inner);
    ASSERT_TRUE(view.settle());
    EXPECT_FALSE(appIconDrawn(view.window(), own));
    EXPECT_FALSE(appIconDrawn(view.window(), inner));

    own->setVisible(true);
    parent->setVisible(true);
    ASSERT_TRUE(view.settle());
    EXPECT_TRUE(appIconDrawn(view.window(), own));
    EXPECT_TRUE(appIconDrawn(view.window(), inner));

    // Hidden again and recoloured meanwhile: shown in the new colour.
    own->setVisible(false);
    own->setProperty("color", QColor(Qt::black));
    ASSERT_TRUE(view.settle());
    own->setVisible(true);
    ASSERT_TRUE(view.settle());
    EXPECT_FALSE(appIconDrawn(view.window(), own));
}
