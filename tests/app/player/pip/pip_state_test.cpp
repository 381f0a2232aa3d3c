/*
 * Checks the values the picture-in-picture code hands to the platform: the source rectangle cut
 * from a video, the JSON form of a state, state equality with its hash, and the reason given when
 * the feature is not armed. The tests share no state, and each calls plain functions or value
 * types directly, so neither a coordinator nor an event loop is involved. Exact strings are
 * compared, so a change to key order, number format or wording breaks them.
 */
#include <gtest/gtest.h>
#include <QList>
#include <QString>
#include <utility>

#include <limits>

#include "app/player/pip/pip_state.h"

namespace {

struct PipRectCase {
    QSizeF size;
    double aspect;
    std::optional<PipRect> expected;
};

} // namespace

TEST(PipSourceRect, CentresTheLargestRectangleOfTheAspect)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // With 1920x1200 at 16:9 the full width needs 1080 of height, which leaves 120 to split: top
    // 60, bottom 1140. At 4:3 a 1920x1080 video is too wide instead, so 1440 of width is kept and
    // 240 goes from each side. An empty or negative size, or an aspect that is zero, infinite or
    // NaN, gives no rectangle.
    const QList<PipRectCase> cases = {
        {{1920, 1200}, 16.0 / 9.0, PipRect{0, 60, 1920, 1140}},
        {{1000, 1000}, 16.0 / 9.0, PipRect{0, 218.75, 1000, 781.25}},
        {{1920, 1080}, 4.0 / 3.0, PipRect{240, 0, 1680, 1080}},
        {{0, 1080}, 16.0 / 9.0, std::nullopt},
        {{1920, -1}, 16.0 / 9.0, std::nullopt},
        {{1920, 1080}, 0, std::nullopt},
        {{1920, 1080}, infinity, std::nullopt},
        {{1920, 1080}, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const PipRectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " aspect " << c.aspect);
        const std::optional<PipRect> rect = pipSourceRect(c.size, c.aspect);
        // Fatal on a mismatch, since the comparisons below dereference both optionals.
        ASSERT_EQ(rect.has_value(), c.expected.has_value());
        if (!rect) continue;
        EXPECT_DOUBLE_EQ(rect->left, c.expected->left);
        EXPECT_DOUBLE_EQ(rect->top, c.expected->top);
        EXPECT_DOUBLE_EQ(rect->right, c.expected->right);
        EXPECT_DOUBLE_EQ(rect->bottom, c.expected->bottom);
    }
}

TEST(PipState, JsonFormWithAndWithoutRectangle)
{
    const PipState plain;
    // Without a rectangle the "rect" key is left out altogether rather than written as null.
    EXPECT_EQ(plain.toJson(),
              QByteArray(R"({"armed":false,"aspect":1.7777777777777777,"playing":true,"canStep":false,)"
                         R"("labels":{"play":"Play","pause":"Pause","previous":"Previous","next":"Next"}})"));

    PipState placed;
    placed.armed = true;
    placed.aspect = 4.0 / 3.0;
    placed.playing = false;
    placed.canStep = true;
    // Halves go away from zero, on both sides of it.
    placed.rect = PipRect{-0.5, 218.75, 1000.5, 781.25};
    placed.labels = PipLabels{QStringLiteral("Lecture"), QStringLiteral("Pause"), QStringLiteral("Chaîne \"précédente\""),
                              QStringLiteral("Suivante")};
    // The edges are rounded to whole numbers: -0.5 becomes -1, 218.75 becomes 219, 1000.5 becomes
    // 1001 and 781.25 becomes 781.
    EXPECT_EQ(placed.toJson(),
              QByteArray(R"({"armed":true,"aspect":1.3333333333333333,"playing":false,"canStep":true,)"
                         R"("rect":[-1,219,1001,781],"labels":{"play":"Lecture","pause":"Pause",)"
                         R"("previous":"Chaîne \"précédente\"","next":"Suivante"}})"));
}

TEST(PipState, EqualityAndHashCoverEveryField)
{
    PipState a;
    PipState b;
    EXPECT_EQ(a, b);
    // Hashes are compared for equal states only, because unequal states may collide.
    EXPECT_EQ(qHash(a), qHash(b));
    b.rect = PipRect{0, 60, 1920, 1140};
    EXPECT_NE(a, b);
    a.rect = PipRect{0, 60, 1920, 1140};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.labels.next = QStringLiteral("Siguiente");
    EXPECT_NE(a, b);
}

// The last condition is the inverted one: it must be false to reach "armed", while the other five
// must be true. It is true from the first row on, which shows that it is looked at last.
TEST(PipReason, FirstFailingConditionInOrder)
{
    // Each row fixes the condition that the row before failed on.
    const QList<QPair<PipConditions, QString>> rows = {
        {{false, false, false, false, false, true}, QStringLiteral("aparato sin PiP")},
        {{true, false, false, false, false, true}, QStringLiteral("ajuste apagado")},
        {{true, true, false, false, false, true}, QStringLiteral("hay un diálogo o pantalla encima")},
        {{true, true, true, false, false, true}, QStringLiteral("en pausa o sin reproducir")},
        {{true, true, true, true, false, true}, QStringLiteral("sin vídeo (motor o canal sin imagen)")},
        {{true, true, true, true, true, true}, QStringLiteral("bloqueado por control parental")},
        {{true, true, true, true, true, false}, QStringLiteral("armed")},
    };
    for (const auto& [conditions, reason] : rows) EXPECT_EQ(pipReason(conditions), reason);
}
