/*
 * Checks the width rules that arrange the classic home and the sidebar's search filter, with no
 * window or QML involved. The layout tests call plain functions with values on both sides of each
 * breakpoint, so moving a limit by one unit fails a test. The filter test puts a small item model
 * behind the proxy and changes the search text step by step, so each check builds on the state the
 * previous one left.
 */
#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "app/screens/home/classic/classic_layout.h"
#include "app/screens/home/classic/classic_sidebar_filter.h"

TEST(ClassicLayout, ArrangementByWidthLiteAndTv)
{
    using Body = ClassicArrangement::Body;
    // Neighbouring rows differ in few inputs, to show which one matters: the 899 rows differ only
    // in hasIndex, and only the second expected flag follows it. The last number is 0 in rows
    // without a sidebar.
    const struct {
        qreal width;
        bool lite, tv, hasIndex;
        ClassicArrangement expected;
    } cases[] = {
        {899, false, false, true, {false, true, Body::previewAndList, 0}},
        {900, false, false, true, {true, false, Body::sidebarPreviewAndList, 296}},
        {899, false, false, false, {false, false, Body::previewAndList, 0}},
        {1000, true, false, true, {true, false, Body::sidebarList, 296}},
        {800, true, false, true, {false, true, Body::listOnly, 0}},
        {1280, false, true, true, {true, false, Body::sidebarListPreview, 232}},
        {1280, true, true, true, {true, false, Body::sidebarList, 232}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classicArrangement(c.width, c.lite, c.tv, c.hasIndex), c.expected)
            << c.width << " lite " << c.lite << " tv " << c.tv;
}

TEST(ClassicLayout, TopBarBreakpoints)
{
    // Limits are inclusive from below: 1199 fails, 1200 passes. With the second argument true,
    // even 700 gives one row.
    EXPECT_FALSE(classicTopBarOneRow(1199, false));
    EXPECT_TRUE(classicTopBarOneRow(1200, false));
    EXPECT_TRUE(classicTopBarOneRow(700, true));
    EXPECT_TRUE(classicPickerCompact(1099));
    EXPECT_FALSE(classicPickerCompact(1100));
    EXPECT_FALSE(classicBrandNameShown(429.5));
    EXPECT_TRUE(classicBrandNameShown(430));
    EXPECT_FALSE(classicListTall(459));
    EXPECT_TRUE(classicListTall(460));
}

TEST(ClassicSidebarFilter, SearchKeepsFirstAndSpecialEntriesAndMatchesAnyCase)
{
    QStandardItemModel views;
    views.setItemRoleNames({{Qt::UserRole + 1, "label"}, {Qt::UserRole + 2, "special"}});
    const QList<std::pair<QString, bool>> entries{
        {QStringLiteral("All channels"), false}, {QStringLiteral("Favorites"), true},
        {QStringLiteral("History"), true},       {QStringLiteral("SPORTS HD"), false},
        {QStringLiteral("News"), false},         {QStringLiteral("Motorsport"), false},
    };
    for (const auto& [label, special] : entries) {
        auto* item = new QStandardItem;
        item->setData(label, Qt::UserRole + 1);
        item->setData(special, Qt::UserRole + 2);
        views.appendRow(item);
    }
    ClassicSidebarFilter filter;
    filter.setSourceModel(&views);
    EXPECT_EQ(filter.rowCount(), 6);
    EXPECT_EQ(filter.categoryCount(), 3);

    // Outer blanks and case are ignored, and the text may sit inside a word. News, source row 4,
    // drops out, so Motorsport moves from row 5 to 4.
    filter.setSearch(QStringLiteral("  Sport "));
    QStringList shown;
    for (int row = 0; row < filter.rowCount(); ++row)
        shown << filter.index(row, 0).data(Qt::UserRole + 1).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("All channels"), QStringLiteral("Favorites"),
                                  QStringLiteral("History"), QStringLiteral("SPORTS HD"),
                                  QStringLiteral("Motorsport")}));
    // A tap on a filtered entry names its own row of the full list; the count stays.
    EXPECT_EQ(filter.sourceRow(4), 5);
    // Row 9 lies past the five shown rows, so it maps to no source row.
    EXPECT_EQ(filter.sourceRow(9), -1);
    EXPECT_EQ(filter.categoryCount(), 3);

    filter.setSearch(QStringLiteral("nothing"));
    EXPECT_EQ(filter.rowCount(), 3);
    filter.setSearch({});
    EXPECT_EQ(filter.rowCount(), 6);
}
