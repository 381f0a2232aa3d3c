// The guide grid in the real program: the classic home's channel panel over a loopback list
// whose guide address serves a loopback XMLTV guide for its channels. The guide switch shows
// the grid; earlier, later and now move it and the day label; a channel cell's tap plays it.
#include <QQmlProperty>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/screens/home/home_controller.h"
#include "app/widgets/epg/epg_grid_controller.h"
#include "main_window_fixture.h"
#include "tests/support/item_tree.h"

namespace {

class GuideGridInProgramTest : public MainWindowWithListTest {
protected:
    QQuickItem* shown(const QString& name) const
    {
        QQuickItem* found = visibleItemNamed(window()->contentItem(), name);
        return found && found->isVisible() ? found : nullptr;
    }
    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene({item->width() / 2, item->height() / 2});
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    static QByteArray xmltvTime(const QDateTime& time)
    {
        return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
    }
};

} // namespace

TEST_F(GuideGridInProgramTest, TheGuideSwitchShowsTheGridWhoseToolbarMovesItAndWhoseCellsPlay)
{
    QByteArray list =
        "#EXTM3U url-tvg=\"" + server.url(QStringLiteral("/guide.xml")).toString().toUtf8() + "\"\n";
    QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    const QDateTime hour = QDateTime::currentDateTimeUtc().addSecs(-6 * 3600);
    const QDateTime from(hour.date(), QTime(hour.time().hour(), 0), Qt::UTC);
    for (int i = 0; i < 3; ++i) {
        const QByteArray id = "canal" + QByteArray::number(i);
        list += "#EXTINF:-1 tvg-id=\"" + id + "\" group-title=\"News\",Canal " + QByteArray::number(i) +
                "\n" + server.url(QStringLiteral("/live/u/p/%1.ts").arg(i)).toString().toUtf8() + "\n";
        guide += "<channel id=\"" + id + "\"><display-name>Canal " + QByteArray::number(i) +
                 "</display-name></channel>\n";
        for (int h = 0; h < 60; ++h)
            guide += "<programme start=\"" + xmltvTime(from.addSecs(h * 3600)) + "\" stop=\"" +
                     xmltvTime(from.addSecs((h + 1) * 3600)) + "\" channel=\"" + id + "\"><title>Programa " +
                     QByteArray::number(h) + "</title></programme>\n";
    }
    guide += "</tv>\n";
    server.route("/lista.m3u", HttpResponse::text(list));
    server.route("/guide.xml", HttpResponse::text(guide));
    const PlaylistSourcePtr stored = source();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));

    ASSERT_TRUE(start());
    window()->resize(1280, 800);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                          std::chrono::seconds(30)));
    // With its guide loaded the panel opens in guide mode; the switch goes to the list and back.
    ASSERT_TRUE(
        spinUntil([&] { return shown(QStringLiteral("epg-block")) != nullptr; }, std::chrono::seconds(30)));
    const auto onScreen = [&](const QString& name) {
        QQuickItem* item = shown(name);
        return item && item->mapToScene({item->width(), item->height()}).x() <= window()->width() ? item
                                                                                                  : nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return onScreen(QStringLiteral("guide-mode-list")) != nullptr; }));
    click(onScreen(QStringLiteral("guide-mode-list")));
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("channel-row")) != nullptr; }));
    EXPECT_EQ(shown(QStringLiteral("epg-grid")), nullptr);
    click(onScreen(QStringLiteral("guide-mode-guide")));
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("epg-block")) != nullptr; }));
    EXPECT_NE(shown(QStringLiteral("epg-now-label")), nullptr);

    QQuickItem* grid = shown(QStringLiteral("epg-grid"));
    ASSERT_NE(grid, nullptr);
    auto* controller = qobject_cast<EpgGridController*>(grid->property("controller").value<QObject*>());
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(spinUntil([&] { return controller->visibleStart().isValid(); }));
    const QDateTime opened = controller->visibleStart();
    const auto dayText = [&] { return shown(QStringLiteral("epg-day"))->property("text").toString(); };
    ASSERT_NE(shown(QStringLiteral("epg-day")), nullptr);

    // Later moves by half the 8 visible hours, twice past the day label's midnight at most once.
    click(shown(QStringLiteral("epg-later")));
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened.addSecs(4 * 3600); }));
    for (int i = 0; i < 5; ++i)
        click(shown(QStringLiteral("epg-later")));
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened.addSecs(24 * 3600); }));
    EXPECT_TRUE(spinUntil([&] {
        return dayText().contains(QString::number(opened.toLocalTime().addDays(1).date().day()));
    })) << dayText().toStdString();
    click(shown(QStringLiteral("epg-earlier")));
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened.addSecs(20 * 3600); }));
    click(shown(QStringLiteral("epg-now")));
    EXPECT_TRUE(spinUntil([&] { return controller->visibleStart() == opened; }))
        << controller->visibleStart().toString(Qt::ISODate).toStdString() << " "
        << opened.toString(Qt::ISODate).toStdString();

    // A channel cell's tap plays that channel.
    QQuickItem* cell = shown(QStringLiteral("epg-channel-gestures"));
    ASSERT_NE(cell, nullptr);
    click(cell);
    QObject* screen = find<QObject>(QStringLiteral("home-screen"));
    ASSERT_NE(screen, nullptr);
    auto* home = qobject_cast<HomeController*>(screen->property("home").value<QObject*>());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(spinUntil([&] { return home->selectedName() == QStringLiteral("Canal 0"); }))
        << home->selectedName().toStdString();
}
