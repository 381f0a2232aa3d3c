/*
 * Checks that TvFit gives its child its own width and shrinks the drawn result when the child's
 * implicit height does not fit. Each table row builds a fresh window from QML text with its height
 * and alignment pasted in.
 */
#include <gtest/gtest.h>

#include "tests/support/qml_window.h"

TEST(TvFit, LaysOutAtItsWidthAndScalesDownToItsHeightNeverUp)
{
    const struct {
        qreal height;
        const char* alignment;
        qreal factor;
        // At factor 0.5 the child is drawn 300 wide in the 600 wide item, so centring leaves (600
        // - 300) / 2 = 150.
        qreal left;
    } cases[] = {{1000, "Qt.AlignTop | Qt.AlignLeft", 1.0, 0},
                 {200, "Qt.AlignTop | Qt.AlignLeft", 0.5, 0},
                 {200, "Qt.AlignTop | Qt.AlignHCenter", 0.5, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        SCOPED_TRACE(c.height);
        QmlWindow view(R"(
            Window {
                width: 800
                height: 1200
                TvFit {
                    objectName: "fit"
                    width: 600
                    height: )" +
                       QByteArray::number(c.height) + R"(
                    alignment: )" +
                       c.alignment + R"(
                    child: Rectangle { objectName: "child"; implicitHeight: 400 }
                }
            })");
        QQuickItem* fit = view.item("fit");
        QQuickItem* child = view.item("child");
        ASSERT_TRUE(fit && child);
        EXPECT_EQ(child->width(), 600);
        EXPECT_EQ(child->height(), 400);
        // The child's width and height stay unscaled; mapping into the fit's coordinates is what
        // reveals the factor.
        const QRectF shown = child->mapRectToItem(fit, QRectF(0, 0, child->width(), child->height()));
        EXPECT_NEAR(shown.height(), 400 * c.factor, 1e-6);
        EXPECT_NEAR(shown.width(), 600 * c.factor, 1e-6);
        EXPECT_NEAR(shown.left(), c.left, 1e-6);
        EXPECT_NEAR(shown.top(), 0, 1e-6);
    }
}
