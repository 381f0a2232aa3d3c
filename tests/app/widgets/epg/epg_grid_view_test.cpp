#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme.h"
#include "app/widgets/epg/epg_grid_controller.h"
#include "app/widgets/epg/epg_row_blocks.h"
#include "tests/app/widgets/epg/epg_grid_test_rows.h"
#include "tests/support/item_tree.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/qml_window.h"
#include "tests/support/raw_tcp_server.h"

namespace {

constexpr const char* epgBoxesUnderX = "VEXILO_EPG_BOXES_UNDER_XVFB";

// `over` drawn with its alpha over an opaque `under`.
QColor epgViewBlend(const QColor& over, const QColor& under)
{
    const auto mix = [&](float a, float b) { return int(std::lround(a * over.alphaF() + b * (1 - over.alphaF()))); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

bool epgViewNear(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

const QDateTime epgViewRange(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC);

QDateTime epgViewAt(double hours)
{
    return epgViewRange.addMSecs(qint64(hours * 3'600'000));
}

// The grid in a 1,190 × 600 window (a 1,000-px timeline, 8 hours), over rows the test fills:
// every row has hour-long programmes from the range start, row 1 plays in another window.
class EpgGridViewTest : public ::testing::Test {
protected:
    EpgTestRows rows;
    EpgGridController controller;
    QDateTime now = epgViewAt(3.5);
    std::unique_ptr<QmlWindow> view;

    void SetUp() override
    {
        forgetRememberedAppLocale();
        setPreferredLanguagesSource([] { return QStringList{"en-US"}; });
        for (int i = 0; i < 4; ++i)
            rows.channels.append(
                epgTestChannel(QStringLiteral("Ch%1").arg(i), QStringLiteral("id%1").arg(i),
                               i == 0 ? QStringLiteral("http://127.0.0.1:9/0.png") : QString()));
        rows.detachedUrls.insert(rows.channels[1]->url());
        rows.remindersAt.insert(epgViewAt(5).toMSecsSinceEpoch());
    }

    EpgGuidePtr guide() const
    {
        EpgProgrammeLists lists;
        QList<EpgChannel> channels;
        for (const ChannelPtr& channel : rows.channels) {
            const QString id = *channel->tvgId();
            QList<Programme> programmes;
            for (int h = 0; h < 52; ++h)
                programmes.append(
                    epgTestProgramme(epgViewAt(h), epgViewAt(h + 1), id + "-" + QString::number(h)));
            lists.append({id, programmes});
            channels.append(EpgChannel{id, {channel->name()}, std::nullopt});
        }
        return std::make_shared<EpgGuide>(channels, lists);
    }

    void show(bool mirrored = false, const QDateTime& start = epgViewAt(2))
    {
        EpgGridViewTest* self = this;
        const EpgGuidePtr shownGuide = guide();
        view = std::make_unique<QmlWindow>(
            QByteArray(R"(
            Window {
                id: window
                property var events: []
                width: 1190
                height: 600
                function record(event) { events = events.concat([event]) }
                Item {
                    anchors.fill: parent
                    LayoutMirroring.enabled: )") +
                (mirrored ? "true" : "false") + R"(
                    LayoutMirroring.childrenInherit: true
                    EpgGrid {
                        objectName: "grid-under-test"
                        anchors.fill: parent
                        focus: true
                        channels: gridRows
                        guide: gridGuide
                        now: gridNow
                        initialStart: gridStart
                        spanMs: 8 * 3600000
                        rangeStart: gridRangeStart
                        rangeEnd: gridRangeEnd
                        controller: gridController
                        onChannelTapped: function (row) { window.record("channel " + row) }
                        onProgrammeTapped: function (row, start) { window.record("tap " + row + " " + start.toISOString()) }
                        onDetailsRequested: function (row, start) { window.record("details " + row + " " + start.toISOString()) }
                    }
                }
            })",
            [self, shownGuide, start](QQmlEngine& engine) {
                new AppL10nContext(engine, &engine);
                QQmlContext* context = engine.rootContext();
                context->setContextProperty("gridRows", &self->rows);
                context->setContextProperty("gridGuide", QVariant::fromValue(shownGuide));
                context->setContextProperty("gridNow", self->now);
                context->setContextProperty("gridStart", start);
                context->setContextProperty("gridRangeStart", epgViewRange);
                context->setContextProperty("gridRangeEnd", epgViewRange.addSecs(185'400));
                context->setContextProperty("gridController", &self->controller);
            });
        ASSERT_NE(view->window(), nullptr);
        view->window()->requestActivate();
        view->settle();
    }

    QQuickItem* grid() const { return view->item("grid-under-test"); }
    QQuickItem* shown(const QString& name) const
    {
        QQuickItem* found = visibleItemNamed(view->window()->contentItem(), name);
        return found && found->isVisible() ? found : nullptr;
    }
    // The visible block of `row` starting at hour `hour` of the range.
    QQuickItem* block(int row, int hour) const
    {
        for (QQuickItem* item : itemsNamed(view->window()->contentItem(), "epg-row")) {
            if (item->property("index").toInt() != row) continue;
            for (QQuickItem* b : itemsNamed(item, "epg-block"))
                if (b->isVisible() && b->property("start").toDateTime() == epgViewAt(hour)) return b;
        }
        return nullptr;
    }
    QString at(int hour) const { return epgViewAt(hour).toString(Qt::ISODateWithMs); }
    QStringList events() const { return view->window()->property("events").toStringList(); }
};

TEST_F(EpgGridViewTest, ShowsTicksNowLineRemindersLogosAndBands)
{
    show();
    QQuickItem* nowLabel = shown("epg-now-label");
    ASSERT_NE(nowLabel, nullptr);
    EXPECT_EQ(nowLabel->property("text").toString(), epgViewAt(3.5).toLocalTime().toString("HH:mm"));
    EXPECT_NE(shown("epg-reminder-icon"), nullptr); // row 0 at 5:00, 125 px wide
    EXPECT_NE(shown("epg-channel-logo"), nullptr);
    EXPECT_NE(shown("epg-channel-band"), nullptr);
    EXPECT_NE(shown("epg-channel-detached"), nullptr);
    EXPECT_EQ(shown("epg-no-info"), nullptr);
    // The block at the left edge is clipped at the channel column.
    QQuickItem* first = block(0, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mapToScene({0, 0}).x(), 190);
    // Scrolled half an hour into a programme: it follows, clipped to its later half.
    controller.goTo(epgViewAt(4.5));
    ASSERT_TRUE(spinUntil([&] { return controller.visibleStart() == epgViewAt(4.5); }));
    view->settle();
    QQuickItem* clipped = block(0, 4);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->mapToScene({0, 0}).x(), 190);
    EXPECT_EQ(clipped->width(), 62.5);
    ASSERT_NE(block(0, 5), nullptr);
    EXPECT_EQ(block(0, 5)->mapToScene({0, 0}).x(), 190 + 62.5);

    // The ruler makes the marks near the screen only: the next local midnight once it is near.
    const QDateTime midnight(epgViewAt(24).toLocalTime().date(), QTime(0, 0));
    controller.goTo(midnight.addSecs(-3600));
    ASSERT_TRUE(spinUntil([&] { return controller.visibleStart() == midnight.addSecs(-3600); }));
    view->settle();
    EXPECT_NE(shown("epg-day-tick"), nullptr);
}

TEST_F(EpgGridViewTest, TapsReportAndDetachedRowsTakeNone)
{
    show();
    view->click(block(0, 4));
    ASSERT_NE(block(1, 4), nullptr);
    view->click(block(1, 4));
    QList<QQuickItem*> cells = itemsNamed(view->window()->contentItem(), "epg-channel-gestures");
    std::sort(cells.begin(), cells.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    ASSERT_GE(cells.size(), 2);
    view->click(cells[0]);
    view->click(cells[1]);
    const QPointF right = block(0, 5)->mapToScene({20, 20});
    QTest::mouseClick(view->window(), Qt::RightButton, {}, right.toPoint());
    EXPECT_EQ(events(), (QStringList{"tap 0 " + at(4), "channel 0", "details 0 " + at(5)}));
}

TEST_F(EpgGridViewTest, RestingOnABlockOrACellShowsItsTooltip)
{
    show();
    QQuickItem* hovered = block(0, 4);
    ASSERT_NE(hovered, nullptr);
    // The first move only enters the window.
    QTest::mouseMove(view->window(), hovered->mapToScene({20, 20}).toPoint());
    QTest::mouseMove(view->window(), hovered->mapToScene({22, 22}).toPoint());
    view->settle();
    QObject* tip = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        tip = view->find<QObject>("epg-tooltip");
        return tip && tip->property("visible").toBool();
    }));
    const QString range = currentL10n().guideTimeRange(epgViewAt(4).toLocalTime().toString("HH:mm"),
                                                       epgViewAt(5).toLocalTime().toString("HH:mm"));
    EXPECT_EQ(tip->property("text").toString(), "id0-4\n" + range);
    QQuickItem* cell = visibleItemNamed(view->window()->contentItem(), "epg-channel-cell");
    ASSERT_NE(cell, nullptr);
    QTest::mouseMove(view->window(), cell->mapToScene({20, 20}).toPoint());
    EXPECT_TRUE(spinUntil(
        [&] { return tip->property("text").toString() == "Ch0" && tip->property("visible").toBool(); }));
}

TEST_F(EpgGridViewTest, NowLineIsAbsentBeforeTheRangeAndUnderTheChannelColumn)
{
    now = epgViewAt(-1);
    show();
    EXPECT_EQ(shown("epg-now-label"), nullptr);
    now = epgViewAt(3.5);
    show();
    EXPECT_NE(shown("epg-now-label"), nullptr);
    controller.goTo(epgViewAt(4));
    ASSERT_TRUE(spinUntil([&] { return controller.visibleStart() == epgViewAt(4); }));
    view->settle();
    EXPECT_EQ(shown("epg-now-label"), nullptr);
}

TEST_F(EpgGridViewTest, KeysMoveBetweenBlocksAndEnterTaps)
{
    show();
    grid()->forceActiveFocus();
    view->settle();
    view->press(Qt::Key_Return); // the programme under the left edge
    view->press(Qt::Key_Right);
    view->press(Qt::Key_Down);
    view->press(Qt::Key_Down);
    view->press(Qt::Key_Return);
    for (int i = 0; i < 4; ++i)
        view->press(Qt::Key_Left); // past the range's first programme: the cell
    view->press(Qt::Key_Return);
    EXPECT_EQ(events(), (QStringList{"tap 0 " + at(2), "tap 2 " + at(3), "channel 2"}));
    // Far right: the timeline follows the focus.
    for (int i = 0; i < 12; ++i)
        view->press(Qt::Key_Right);
    ASSERT_TRUE(spinUntil([&] { return controller.visibleStart() >= epgViewAt(4); }));
}

TEST_F(EpgGridViewTest, HoldingOkOnARemoteOpensDetailsOnDetachedRowsToo)
{
    TelevisionMode tv;
    show();
    grid()->forceActiveFocus();
    view->press(Qt::Key_Down); // row 1 plays in another window
    QTest::keyPress(view->window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !events().isEmpty(); }));
    QTest::keyRelease(view->window(), Qt::Key_Return);
    view->press(Qt::Key_Return); // a short press is a tap, which a detached row ignores
    view->settle();
    EXPECT_EQ(events(), (QStringList{"details 1 " + at(2)}));
    // The last row keeps the focus.
    view->press(Qt::Key_Down);
    view->press(Qt::Key_Down);
    view->press(Qt::Key_Down);
    EXPECT_TRUE(grid()->hasActiveFocus());
}

TEST_F(EpgGridViewTest, RightToLeftPutsTheChannelColumnRightAndMirrorsKeys)
{
    show(true);
    QQuickItem* cell = visibleItemNamed(view->window()->contentItem(), "epg-channel-cell");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mapToScene({0, 0}).x(), 1190 - 190);
    QQuickItem* first = block(0, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mapToScene({first->width(), 0}).x(), 1190 - 190);
    EXPECT_LT(block(0, 3)->mapToScene({0, 0}).x(), first->mapToScene({0, 0}).x());
    grid()->forceActiveFocus();
    view->press(Qt::Key_Left); // later, right to left
    view->press(Qt::Key_Return);
    EXPECT_EQ(events(), (QStringList{"tap 0 " + at(3)}));

    // Scrolled half an hour into a programme: the rows move, their cells stay at the column.
    controller.goTo(epgViewAt(4.5));
    ASSERT_TRUE(spinUntil([&] { return controller.visibleStart() == epgViewAt(4.5); }));
    view->settle();
    EXPECT_EQ(cell->mapToScene({0, 0}).x(), 1190 - 190);
    QQuickItem* clipped = block(0, 4);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->mapToScene({clipped->width(), 0}).x(), 1190 - 190);
    EXPECT_EQ(clipped->width(), 62.5);
}

TEST_F(EpgGridViewTest, RowDelegatesStayFewWhileScrollingThousandsOfRows)
{
    for (int i = 4; i < 3000; ++i)
        rows.channels.append(epgTestChannel(QStringLiteral("Ch%1").arg(i)));
    show();
    auto* list = view->find<QQuickItem>("epg-rows");
    ASSERT_NE(list, nullptr);
    int most = 0;
    for (int y = 0; y < 3000 * 72; y += 72 * 150) {
        list->setProperty("contentY", y);
        view->settle(1);
        most = std::max<int>(most, int(itemsNamed(view->window()->contentItem(), "epg-row").size()));
    }
    EXPECT_LT(most, 20);
    EXPECT_GT(most, 5);
    // The row list is as wide as the timeline; its scroll bar stays at the viewport's edge.
    QQuickItem* bar = view->item("epg-rows-scrollbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->mapToScene({bar->width(), 0}).x(), 1190);
}

TEST_F(EpgGridViewTest, RowsBuildOnceAndKeepTheirBlockItemsWhileScrollingBothWays)
{
    for (int i = 4; i < 200; ++i)
        rows.channels.append(epgTestChannel(QStringLiteral("Ch%1").arg(i), QStringLiteral("id%1").arg(i)));
    show();
    QQuickItem* root = view->window()->contentItem();
    // Made with all their inputs set, each row built its blocks once.
    const QList<QQuickItem*> made = itemsNamed(root, "epg-row");
    ASSERT_FALSE(made.isEmpty());
    for (QQuickItem* row : made) {
        const auto* blocks = row->findChild<EpgRowBlocks*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(blocks, nullptr);
        EXPECT_EQ(blocks->rebuilds(), 1) << row->property("index").toInt();
    }
    // Neither scroll drops a block item: blocks leaving free theirs for those coming in, and a
    // row reused for another channel with as many blocks shows them in the items it has.
    auto* horizontal = view->find<QQuickItem>("epg-horizontal");
    auto* list = view->find<QQuickItem>("epg-rows");
    ASSERT_TRUE(horizontal && list);
    int dropped = 0;
    QSet<QQuickItem*> seen;
    const QObject watching;
    const auto watch = [&] {
        for (QQuickItem* item : itemsNamed(root, "epg-block"))
            if (!seen.contains(item)) {
                seen.insert(item);
                QObject::connect(item, &QObject::destroyed, &watching, [&dropped] { ++dropped; });
            }
    };
    watch();
    const qreal widest = horizontal->property("contentWidth").toReal() - horizontal->width();
    for (qreal x = 0; x <= widest; x += 48) {
        horizontal->setProperty("contentX", x);
        view->settle(1);
        watch();
    }
    EXPECT_EQ(dropped, 0);
    // A jump back to the start, where rows list fewer blocks, may give back spare items.
    horizontal->setProperty("contentX", 0);
    view->settle(1);
    watch();
    const int droppedByTheJump = dropped;
    for (qreal y = 0; y < 200 * 72; y += 72) {
        list->setProperty("contentY", y);
        view->settle(1);
        watch();
    }
    EXPECT_EQ(dropped, droppedByTheJump);
    // As many as the most blocks each row showed at once.
    EXPECT_LT(seen.size(), 20 * 20);
}

TEST_F(EpgGridViewTest, RulerLabelsUnderTheChannelColumnAreCutAtItsEdge)
{
    // 700 wide: two-hour marks; scrolled five minutes past one, so that it stands just under
    // the channel column and its label reaches past the column's edge.
    for (const bool mirrored : {false, true}) {
        show(mirrored, epgViewAt(2).addSecs(60 * 5));
        view->window()->setWidth(700);
        view->settle();
        QQuickItem* header = view->item("epg-channels-header");
        ASSERT_NE(header, nullptr);
        const qreal edge = mirrored ? 700 - header->width() : header->width();
        QList<QQuickItem*> labels = itemsNamed(view->window()->contentItem(), "epg-tick");
        labels += itemsNamed(view->window()->contentItem(), "epg-day-tick");
        ASSERT_FALSE(labels.isEmpty());
        for (QQuickItem* label : labels) {
            if (!label->isVisible() || label->property("text").toString().isEmpty()) continue;
            // What of the label shows lies within the ruler's timeline part.
            QQuickItem* clipper = label->parentItem();
            while (clipper && !clipper->clip())
                clipper = clipper->parentItem();
            ASSERT_NE(clipper, nullptr);
            const QRectF shown = clipper->mapRectToScene(clipper->boundingRect())
                                     .intersected(label->mapRectToScene(label->boundingRect()));
            if (shown.isEmpty()) continue;
            if (mirrored)
                EXPECT_LE(shown.right(), edge) << label->property("text").toString().toStdString();
            else
                EXPECT_GE(shown.left(), edge) << label->property("text").toString().toStdString();
        }
        view.reset();
    }
}

TEST_F(EpgGridViewTest, ClosingWhileLogosAreRefusedOrCutOffIsSafe)
{
    // Logos on a port that refuses and on a server that cuts the reply short; the grid goes
    // away (the whole window, or the grid alone) while the requests are in flight.
    RawTcpServer cutting("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n\x89PNG");
    const quint16 refused = closedLoopbackPort();
    rows.channels.clear();
    for (int i = 0; i < 400; ++i) {
        const QString id = QStringLiteral("id%1").arg(i);
        const QString logo = i % 2 ? cutting.url(QStringLiteral("/logo/%1.png").arg(i)).toString()
                                   : QStringLiteral("http://127.0.0.1:%1/logo/%2.png").arg(refused).arg(i);
        rows.channels.append(epgTestChannel(QStringLiteral("Ch%1").arg(i), id, logo));
    }
    for (int round = 0; round < 6; ++round) {
        show();
        auto* list = view->find<QQuickItem>("epg-rows");
        ASSERT_NE(list, nullptr);
        for (int step = 1; step <= 4; ++step) {
            list->setProperty("contentY", step * 72 * 9);
            view->settle(1);
        }
        if (round % 2) {
            // The grid alone: its pictures are cancelled while the engine goes on.
            grid()->setVisible(false);
            grid()->deleteLater();
            view->settle(2);
            QTest::qWait(50);
        }
        view.reset();
        QTest::qWait(20);
    }
    EXPECT_GT(cutting.accepted(), 0);
}

TEST_F(EpgGridViewTest, BoxesAreDrawnRoundedFramedAndApartOnTheGraphicsCard)
{
    // The boxes' own shader runs on OpenGL only: under a real X server.
    if (!qEnvironmentVariableIsSet(epgBoxesUnderX)) {
        rerunTestUnderXvfb(epgBoxesUnderX, QStringLiteral("EpgGridViewTest.BoxesAreDrawnRoundedFramedAndApartOnTheGraphicsCard"));
        return;
    }
    show();
    grid()->forceActiveFocus(); // frames row 0's block at the left edge (2:00)
    view->settle();
    QTest::qWait(100);
    const QImage image = view->window()->grabWindow();
    ASSERT_FALSE(image.isNull());
    const auto pixel = [&](qreal x, qreal y) { return image.pixelColor(int(x), int(y)); };
    // Row 0's blocks start at whole pixels: 125 px an hour from 190 px. A box stands a pixel
    // inside its block's place on each side.
    QQuickItem* plain = block(0, 4);
    QQuickItem* live = block(0, 3);
    QQuickItem* focused = block(0, 2);
    ASSERT_TRUE(plain && live && focused);
    const QPointF at = plain->mapToScene({0, 0});
    const qreal middle = at.y() + plain->height() / 2;
    const qreal right = at.x() + plain->width();
    const QColor background = pixel(at.x(), middle); // the gap between two boxes
    const QColor ink = Theme::text();
    EXPECT_TRUE(epgViewNear(pixel(at.x() - 1, middle), background));
    EXPECT_TRUE(epgViewNear(pixel(right - 12, middle), epgViewBlend(withOpacity(ink, 0.05), background)))
        << pixel(right - 12, middle).name().toStdString();
    EXPECT_TRUE(epgViewNear(pixel(at.x() + 1, middle),
                            epgViewBlend(withOpacity(Theme::outline(), 0.8), background)))
        << pixel(at.x() + 1, middle).name().toStdString();
    // The corner is rounded off.
    EXPECT_TRUE(epgViewNear(pixel(at.x() + 1, at.y()), background)) << pixel(at.x() + 1, at.y()).name().toStdString();
    EXPECT_FALSE(epgViewNear(pixel(at.x() + 6, at.y()), background));
    const QPointF liveAt = live->mapToScene({0, 0});
    EXPECT_TRUE(epgViewNear(pixel(liveAt.x() + live->width() - 12, middle),
                            epgViewBlend(withOpacity(Theme::primary(), 0.22), background)))
        << pixel(liveAt.x() + live->width() - 12, middle).name().toStdString();
    // The focused box's frame is 2 px wide, in the texts' colour.
    const QPointF focusedAt = focused->mapToScene({0, 0});
    EXPECT_TRUE(epgViewNear(pixel(focusedAt.x() + 1, middle), ink));
    EXPECT_TRUE(epgViewNear(pixel(focusedAt.x() + 2, middle), ink));
    EXPECT_FALSE(epgViewNear(pixel(focusedAt.x() + 3, middle), ink));
}

} // namespace
