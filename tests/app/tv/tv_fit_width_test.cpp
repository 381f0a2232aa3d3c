#include <gtest/gtest.h>

#include "tests/support/qml_window.h"

TEST(TelevisionScope, AnswersNoOnDesktop)
{
    EXPECT_FALSE(TelevisionScope::detectTelevision());
    EXPECT_FALSE(TelevisionScope::of());
    QmlWindow view("Window { property bool tv: TelevisionScope.active }");
    ASSERT_NE(view.window(), nullptr);
    EXPECT_FALSE(view.window()->property("tv").toBool());
    TelevisionMode tv;
    EXPECT_TRUE(view.window()->property("tv").toBool());
}

TEST(TvFitWidth, ScalesDownToTheSpaceButNeverUp)
{
    const struct {
        qreal space;
        qreal availableHeight;
        qreal factor;
    } cases[] = {{1920, 10000, 1.0}, {300, 10000, 300.0 / 380}, {1920, 100, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        QmlWindow view(R"(
            Window {
                width: 2000
                height: 1200
                TvFitWidth {
                    objectName: "fit"
                    width: )" +
                       QByteArray::number(c.space) + R"(
                    designWidth: 380
                    availableHeight: )" +
                       QByteArray::number(c.availableHeight) + R"(
                    child: Rectangle { objectName: "child"; width: 380; implicitHeight: 200 }
                }
            })");
        QQuickItem* fit = view.item("fit");
        QQuickItem* child = view.item("child");
        ASSERT_TRUE(fit && child);
        EXPECT_NEAR(fit->property("factor").toReal(), c.factor, 1e-9);
        EXPECT_NEAR(fit->implicitHeight(), 200 * c.factor, 1e-9);
        // Laid out at the design width whatever the space.
        EXPECT_EQ(child->width(), 380);
        const QRectF shown = child->mapRectToItem(fit, QRectF(0, 0, child->width(), child->height()));
        EXPECT_NEAR(shown.width(), 380 * c.factor, 1e-6);
        EXPECT_NEAR(shown.center().x(), c.space / 2, 1e-6);
        EXPECT_NEAR(shown.top(), 0, 1e-6);
    }
}
