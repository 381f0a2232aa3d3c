#include "core/util/list_changes.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList listChangesWords(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Applies the steps to `before` and checks that they give a list as long as `after` where every
// row of both lists stands at its new place, without being removed or inserted on the way where
// moves are allowed.
void listChangesExpectTurns(const QStringList& before, const QStringList& after,
                            const QList<ListChange>& steps, ListMoves moves = ListMoves::allowed)
{
    const QSet<QString> staying =
        QSet<QString>(before.cbegin(), before.cend()) & QSet<QString>(after.cbegin(), after.cend());
    QStringList rows = before;
    for (const ListChange& step : steps) {
        const bool kept = moves == ListMoves::allowed;
        if (step.kind == ListChange::Kind::remove) {
            ASSERT_LE(step.last, rows.size() - 1);
            for (qsizetype i = step.first; i <= step.last; ++i)
                EXPECT_FALSE(kept && staying.contains(rows.at(i))) << rows.at(i).toStdString() << " went";
        } else if (step.kind == ListChange::Kind::insert) {
            for (qsizetype i = step.first; i <= step.last; ++i)
                EXPECT_FALSE(kept && staying.contains(after.at(i)))
                    << after.at(i).toStdString() << " came again";
        } else {
            EXPECT_TRUE(kept);
            EXPECT_LT(step.to, step.first);
        }
        applyListChange(rows, step, after);
    }
    ASSERT_EQ(rows.size(), after.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (staying.contains(rows.at(i))) {
            EXPECT_EQ(rows.at(i), after.at(i));
        }
    }
}

} // namespace

TEST(ListChanges, TurnsOneListIntoAnotherKeepingTheRowsThatStay)
{
    const struct {
        const char* before;
        const char* after;
        int steps;
    } cases[] = {
        {"", "", 0},
        {"a b c", "a b c", 0},
        {"", "a b", 1},
        {"a b", "", 1},
        {"a b c d", "a d", 1},                    // one run goes
        {"a b c d e", "b d", 3},                  // runs on both sides
        {"a d", "a b c d", 1},                    // one run comes
        {"a b c", "c a b", 1},                    // the last moves up once
        {"a b c d", "d c b a", 3},                // reversed
        {"a b c", "x y z", 0},                    // every place shows another row
        {"a b c d", "x y", 1},                    // two places show others, two go
        {"all p1 p2 p3 fav", "all s1 s2 fav", 1}, // a later organization: groups go, others come
        {"p1 p2 all fav", "all fav s1", 2},       // places are taken only between rows that stay
        {"x a y b z", "b q a", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        const QStringList before = listChangesWords(c.before);
        const QStringList after = listChangesWords(c.after);
        const std::optional<QList<ListChange>> steps = listChanges(before, after);
        ASSERT_TRUE(steps);
        EXPECT_EQ(steps->size(), c.steps);
        listChangesExpectTurns(before, after, *steps);
    }

    // Shuffled, shortened and lengthened lists of a few hundred rows.
    QRandomGenerator random(134);
    for (int round = 0; round < 200; ++round) {
        QStringList pool;
        for (int i = 0; i < 300; ++i)
            pool << QString::number(i);
        const auto draw = [&] {
            QStringList rows;
            for (const QString& key : pool)
                if (random.bounded(3) != 0) rows << key;
            for (qsizetype i = rows.size() - 1; i > 0; --i)
                if (random.bounded(4) == 0) rows.swapItemsAt(i, random.bounded(int(i + 1)));
            return rows;
        };
        const QStringList before = draw();
        const QStringList after = draw();
        for (const ListMoves moves : {ListMoves::allowed, ListMoves::none}) {
            const std::optional<QList<ListChange>> steps = listChanges(before, after, 0, moves);
            ASSERT_TRUE(steps);
            listChangesExpectTurns(before, after, *steps, moves);
        }
        if (testing::Test::HasFailure()) return;
    }
}

// Without moves, a row that stays but stands elsewhere goes and comes again.
TEST(ListChanges, WithoutMovesARowOutOfOrderGoesAndComes)
{
    const QStringList before = listChangesWords("a b c");
    const QStringList after = listChangesWords("c a b");
    const std::optional<QList<ListChange>> steps = listChanges(before, after, 0, ListMoves::none);
    ASSERT_TRUE(steps);
    const QList<ListChange> expected = {{ListChange::Kind::remove, 2, 2, 0},
                                        {ListChange::Kind::insert, 0, 0, 0}};
    EXPECT_EQ(*steps, expected);
    listChangesExpectTurns(before, after, *steps, ListMoves::none);
}

TEST(ListChanges, GivesNoneForRepeatedKeysOrPastTheLimit)
{
    EXPECT_FALSE(listChanges(listChangesWords("a b a"), listChangesWords("a b")));
    EXPECT_FALSE(listChanges(listChangesWords("a b"), listChangesWords("b b")));
    const QStringList before = listChangesWords("a b c d e f");
    const QStringList after = listChangesWords("f e d c b a");
    EXPECT_FALSE(listChanges(before, after, 4));
    ASSERT_TRUE(listChanges(before, after, 5));
    EXPECT_EQ(listChanges(before, after, 5)->size(), 5);
}
