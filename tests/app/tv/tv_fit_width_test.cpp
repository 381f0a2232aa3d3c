/*
 * Checks how television mode is detected and switched, then how two items scale a child that is
 * laid out at full size. The mode test runs from argument lists to the scope's state and on to a
 * live QML binding. The scaling tests are table driven: numbers from each row are pasted into QML,
 * and the result is read back both as the factor property and as the child's mapped rectangle.
 */
#include <gtest/gtest.h>

#include "tests/support/qml_window.h"

TEST(TelevisionScope, AnswersNoOnDesktop)
{
    const struct {
        // The first entry stands for the program name and is not searched, so a lone
        // "--television" there does not count. After it the flag may stand at any position, but
        // must match exactly: "--television=1" is no match.
        QStringList arguments;
        bool television;
    } cases[] = {{{"vexilotv"}, false},
                 {{"vexilotv", "--television"}, true},
                 {{"--television"}, false},
                 {{"vexilotv", "--television=1"}, false},
                 {{"vexilotv", "--gallery", "--television"}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(TelevisionScope::detectTelevision(c.arguments), c.television)
            << c.arguments.join(' ').toStdString();
    EXPECT_FALSE(TelevisionScope::of());
    QmlWindow view("Window { property bool tv: TelevisionScope.active }");
    ASSERT_NE(view.window(), nullptr);
    EXPECT_FALSE(view.window()->property("tv").toBool());
    // Switched on only after the window exists, so the binding has to notice the change by itself.
    // The checks for false must come before this line.
    TelevisionMode tv;
    EXPECT_TRUE(view.window()->property("tv").toBool());
}

TEST(TvFitWidth, ScalesDownToTheSpaceButNeverUp)
{
    const struct {
        qreal space;
        qreal availableHeight;
        // The smallest of 1, space / 380 and availableHeight / 200. With 1920 and 100 the width
        // would allow full size, but 100 / 200 gives 0.5.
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
        // The implicit height follows the scale, so a surrounding layout reserves what is drawn:
        // at 300 / 380 about 157.9 rather than 200.
        EXPECT_NEAR(fit->implicitHeight(), 200 * c.factor, 1e-9);
        // Laid out at the design width whatever the space.
        EXPECT_EQ(child->width(), 380);
        const QRectF shown = child->mapRectToItem(fit, QRectF(0, 0, child->width(), child->height()));
        EXPECT_NEAR(shown.width(), 380 * c.factor, 1e-6);
        // The child is centred across the space even when unscaled: at 1920 its middle lies at
        // 960.
        EXPECT_NEAR(shown.center().x(), c.space / 2, 1e-6);
        EXPECT_NEAR(shown.top(), 0, 1e-6);
    }
}

TEST(TvFit, LaysOutAtTheWidthAndShrinksToTheHeight)
{
    const struct {
        qreal space;
        qreal childHeight;
        const char* alignment;
        qreal factor;
        qreal left;
        // Offsets come from the space left after scaling. A 200 high child centred in 300 starts
        // at 50; a 600 high one is halved to 150 x 300, which fills the height and leaves 75 at
        // the left.
        qreal top;
    } cases[] = {{300, 200, "Qt.AlignCenter", 1.0, 0, 50},
                 {300, 600, "Qt.AlignCenter", 0.5, 75, 0},
                 {300, 600, "Qt.AlignTop | Qt.AlignLeft", 0.5, 0, 0},
                 {300, 100, "Qt.AlignBottom | Qt.AlignRight", 1.0, 0, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.childHeight);
        QmlWindow view(R"(
            Window {
                width: 400
                height: 400
                TvFit {
                    objectName: "fit"
                    width: 300
                    height: )" +
                       QByteArray::number(c.space) + R"(
                    alignment: )" +
                       c.alignment + R"(
                    child: Rectangle { objectName: "child"; implicitHeight: )" +
                       QByteArray::number(c.childHeight) + R"( }
                }
            })");
        QQuickItem* fit = view.item("fit");
        QQuickItem* child = view.item("child");
        ASSERT_TRUE(fit && child);
        EXPECT_NEAR(fit->property("factor").toReal(), c.factor, 1e-9);
        EXPECT_EQ(child->width(), 300);
        const QRectF shown = child->mapRectToItem(fit, QRectF(0, 0, child->width(), child->height()));
        EXPECT_NEAR(shown.width(), 300 * c.factor, 1e-6);
        EXPECT_NEAR(shown.height(), c.childHeight * c.factor, 1e-6);
        EXPECT_NEAR(shown.left(), c.left, 1e-6);
        EXPECT_NEAR(shown.top(), c.top, 1e-6);
    }
}
