#include <QTimeZone>
#include <gtest/gtest.h>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_ruler_model.h"

namespace {

constexpr qint64 epgRulerTestHour = 3'600'000;

TEST(EpgRuler, StepIsTheFirstAtLeast64PixelsWide)
{
    struct Case {
        double timelineWidth;
        double spanHours;
        qint64 stepMinutes;
    };
    for (const Case c : {Case{1000, 8, 60}, Case{1000, 4, 30}, Case{1000, 12, 60}, Case{1000, 24, 120},
                         Case{300, 24, 360}, Case{200, 24, 360}, Case{64 * 8, 4, 30}}) {
        const double k = c.timelineWidth / (c.spanHours * epgRulerTestHour);
        EXPECT_EQ(epgRulerStepMs(k), c.stepMinutes * 60'000) << c.timelineWidth << " " << c.spanHours;
    }
}

class EpgRulerTicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetRememberedAppLocale();
        setPreferredLanguagesSource([] { return QStringList{"en-US"}; });
    }
    const QTimeZone madrid{"Europe/Madrid"};
};

TEST_F(EpgRulerTicks, StartOnAWholeStepFromLocalMidnightAndDateTheMidnights)
{
    // 22:10 local, 1-h steps (125 px an hour): first tick 23:00, then midnight with its date.
    const QDateTime start(QDate(2026, 6, 15), QTime(22, 10), madrid);
    const QList<EpgRulerTick> ticks =
        epgRulerTicks(start, 27 * epgRulerTestHour, 125.0 / epgRulerTestHour, madrid);
    ASSERT_EQ(ticks.size(), 27);
    EXPECT_EQ(ticks[0].label, "23:00");
    EXPECT_FALSE(ticks[0].day);
    EXPECT_EQ(ticks[1].time, QDateTime(QDate(2026, 6, 16), QTime(0, 0), madrid));
    EXPECT_TRUE(ticks[1].day);
    EXPECT_EQ(ticks[1].label, "Tue, Jun 16");
    EXPECT_EQ(ticks[2].label, "01:00");
    EXPECT_TRUE(ticks[25].day);
    EXPECT_EQ(ticks[26].label, "01:00");

    // Half-hour steps from a start on the half hour: the start itself is a tick.
    const QList<EpgRulerTick> halves =
        epgRulerTicks(QDateTime(QDate(2026, 6, 15), QTime(9, 30), madrid), 2 * epgRulerTestHour,
                      70.0 / epgRulerTestHour * 2, madrid);
    ASSERT_EQ(halves.size(), 4);
    EXPECT_EQ(halves[0].label, "09:30");
    EXPECT_EQ(halves[3].label, "11:00");
}

TEST_F(EpgRulerTicks, MidnightsAfterADaylightSavingDayAreStillDated)
{
    // The clocks go forward at 02:00 on 29 March: that day has 23 hours.
    const QDateTime start(QDate(2026, 3, 28), QTime(21, 0), madrid);
    const QList<EpgRulerTick> ticks =
        epgRulerTicks(start, 30 * epgRulerTestHour, 125.0 / epgRulerTestHour, madrid);
    QStringList days;
    qsizetype firstDay = -1;
    qsizetype secondDay = -1;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        if (!ticks[i].day) continue;
        days.append(ticks[i].label);
        (firstDay < 0 ? firstDay : secondDay) = i;
    }
    EXPECT_EQ(days, (QStringList{"Sun, Mar 29", "Mon, Mar 30"}));
    EXPECT_EQ(secondDay - firstDay, 23);
    EXPECT_EQ(ticks[firstDay + 2].label, "03:00"); // 02:00 never happened
}

TEST_F(EpgRulerTicks, ADateWiderThanItsStepHidesTheNextLabelOnly)
{
    // A 1,000-px timeline over 8 hours: 125 px between ticks; midnight is the second tick.
    EpgGridLayout layout;
    const QDateTime start(QDate(2026, 6, 15), QTime(22, 10), madrid);
    layout.setWidth(1190);
    layout.setSpanMs(8 * epgRulerTestHour);
    layout.setRangeStart(start);
    layout.setRangeEnd(start.addMSecs(27 * epgRulerTestHour));
    layout.setInitialStart(start);
    EpgRulerModel model;
    model.setZone(madrid);
    model.setLayout(&layout);
    ASSERT_TRUE(model.data(model.index(1), EpgRulerModel::DayRole).toBool());
    EXPECT_EQ(model.data(model.index(1), EpgRulerModel::LabelRole).toString(), "Tue, Jun 16");
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    model.setDayFont(font);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(model.data(model.index(i), EpgRulerModel::LabelShownRole).toBool()) << i;
    // A date as wide as a long translation: the "01:00" after it gives way, the rest show.
    font.setPixelSize(40);
    model.setDayFont(font);
    EXPECT_TRUE(model.data(model.index(1), EpgRulerModel::LabelShownRole).toBool());
    EXPECT_FALSE(model.data(model.index(2), EpgRulerModel::LabelShownRole).toBool());
    EXPECT_TRUE(model.data(model.index(3), EpgRulerModel::LabelShownRole).toBool());
}

TEST_F(EpgRulerTicks, RowsAreOnlyTheTicksNearTheVisibleWindow)
{
    // 125 px an hour, hourly ticks from the range start over 51 hours; a 250-px margin each side
    // and a label's width further back.
    EpgGridLayout layout;
    const QDateTime start(QDate(2026, 6, 15), QTime(10, 0), madrid);
    layout.setWidth(1190);
    layout.setSpanMs(8 * epgRulerTestHour);
    layout.setRangeStart(start);
    layout.setRangeEnd(start.addMSecs(51 * epgRulerTestHour));
    layout.setInitialStart(start);
    EpgRulerModel model;
    model.setZone(madrid);
    model.setLayout(&layout);
    ASSERT_EQ(model.ticks().size(), 51);
    EXPECT_EQ(model.firstShown(), 0);
    EXPECT_EQ(model.rowCount(), 10); // marks before 1,440 px
    ASSERT_TRUE(model.ticks()[14].day);
    EXPECT_TRUE(model.ticks()[14].label.isEmpty()) << "a midnight no row shows is dated only when asked";

    // Twenty hours later: the marks from 2,280 to 3,940 px, the first row the 17th tick.
    layout.scrollBy(20 * 125);
    EXPECT_EQ(model.firstShown(), 17);
    EXPECT_EQ(model.rowCount(), 13);
    EXPECT_EQ(model.data(model.index(0), EpgRulerModel::XRole).toReal(), layout.xOf(model.ticks()[17].time));
    EXPECT_EQ(model.data(model.index(0), EpgRulerModel::LabelRole).toString(), model.ticks()[17].label);

    // Without the margins (the first frame), only what shows or just before it.
    layout.setOffscreenMargins(false);
    EXPECT_EQ(model.firstShown(), 19);
    EXPECT_EQ(model.rowCount(), 9);
}

} // namespace
