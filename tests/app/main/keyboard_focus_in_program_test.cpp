// The desktop keyboard on the real program's gallery home: every Tab stop shows the theme's
// focus ring and takes Enter and Space; the first-run view choice as well.
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "app/app/app_controller.h"
#include "app/device/motion_policy.h"
#include "app/parental/parental_controller.h"
#include "app/screens/home/gallery_page_state.h"
#include "app/screens/home/home_controller.h"
#include "app/stores/save_tracking_store.h"
#include "app/player/player_preferences.h"
#include "app/window/keyboard_focus_ring.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/test_pictures.h"

namespace {

class KeyboardFocusInProgramTest : public MainWindowWithListTest {
protected:
    void startGallery(int entries = 600, const QString& view = QStringLiteral("enhanced"))
    {
        // Every card with a picture, as a provider's list has.
        for (int i = 0; i < 30; ++i)
            server.route(QStringLiteral("/logo/%1.png").arg(i).toUtf8(),
                         HttpResponse::text(labelledPng(300, 300, (i * 37) % 360, QString::number(i))));
        server.route("/lista.m3u", HttpResponse::text(loopbackProviderList(server.url(), entries, 5, [this](int n) {
                         return server.url(QStringLiteral("/logo/%1.png").arg(n % 30)).toString();
                     })));
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("home_view"), view);
        ASSERT_TRUE(start());
        window()->resize(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
        const QString shown = view == QLatin1String("enhanced") ? QStringLiteral("gallery-card")
                                                                 : QStringLiteral("channel-row");
        ASSERT_TRUE(spinUntil([&] { return find(shown) != nullptr; }));
    }

    HomeController* home() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    KeyboardFocusRing* ring() const { return find<KeyboardFocusRing>(QStringLiteral("keyboard-focus-ring")); }

    // Why the focused item shows no ring, or empty when it shows one.
    QString ringFault() const
    {
        QQuickItem* focused = window()->activeFocusItem();
        if (!focused) return QStringLiteral("nothing focused");
        if (KeyboardFocusRing::drawsOwnRing(focused)) return {};
        for (QQuickItem* up = focused; up; up = up->parentItem()) {
            if (up->inherits("QQuickTextInput")) return {}; // the field's own focused border
        }
        KeyboardFocusRing* shown = ring();
        if (!shown || !shown->ringVisible() || shown->target() != focused) return QStringLiteral("no ring");
        return {};
    }

    // Why the focused item is not in view (outside a list or scrolling body that holds it, or
    // outside the window), or empty when it shows whole.
    QString viewFault() const
    {
        QQuickItem* focused = window()->activeFocusItem();
        if (!focused || focused == window()->contentItem()) return {};
        const QRectF shown = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        for (QQuickItem* up = focused->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable")) continue;
            const QRectF view = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
            if (shown.width() > view.width() || shown.height() > view.height()) continue;
            if (!view.adjusted(-1, -1, 1, 1).contains(shown))
                return QStringLiteral("outside %1").arg(describe(up));
        }
        if (!QRectF(0, 0, window()->width(), window()->height()).adjusted(-1, -1, 1, 1).contains(shown))
            return QStringLiteral("outside the window");
        return {};
    }

    static QString describe(const QQuickItem* item)
    {
        if (!item) return QStringLiteral("<none>");
        QString name = item->objectName();
        for (const QQuickItem* up = item->parentItem(); name.isEmpty() && up; up = up->parentItem())
            if (!up->objectName().isEmpty()) name = QStringLiteral("in ") + up->objectName();
        return QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(item->metaObject()->className()));
    }

    // Closes what a press opened: dialogs and menus, pages over the front page, another tab.
    void backToFront(int tab)
    {
        const auto openPopups = [this] {
            QList<QObject*> open;
            for (QObject* object : window()->findChildren<QObject*>())
                if (object->inherits("QQuickPopup") && object->property("visible").toBool()) open << object;
            return open;
        };
        for (QObject* popup : openPopups())
            QMetaObject::invokeMethod(popup, "close");
        GalleryPageState& pages = home()->galleryPage();
        for (int i = 0; i < 5 && pages.pageName() != QLatin1String("front"); ++i)
            pages.back();
        pages.gotoTab(tab);
        // A closing dialog keeps the keys until its exit transition ends, which a busy machine
        // draws out: the next key goes to the page only once every popup has gone.
        spinUntil([&] { return openPopups().isEmpty(); });
        spinUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    // The reload button reloads the list, and takes the focus back once the load has ended, on
    // a zero-time timer. A key pressed on another stop while that is pending loses its release
    // to the hand-back (a button acts on Space's release), so each press waits until no load
    // runs and no hand-back is pending.
    void waitUntilNoReloadIsPending()
    {
        QPointer<QQuickItem> reload = find(QStringLiteral("header-reload"));
        const auto handBackPending = [&] {
            if (!reload) return false;
            const QList<QObject*> children = reload->children();
            return std::any_of(children.begin(), children.end(), [](const QObject* child) {
                return child->inherits("QQmlTimer") && child->property("running").toBool();
            });
        };
        EXPECT_TRUE(spinUntil([&] {
            return services().controller->phase() != PlaylistPhase::loading && !handBackPending();
        })) << "a reload still running";
    }

    // Tabs from the current focus until it comes back to the first stop.
    QList<QPointer<QQuickItem>> tabStops(QStringList* faults, bool* cycled)
    {
        QList<QPointer<QQuickItem>> stops;
        QTest::keyClick(window(), Qt::Key_Tab);
        QQuickItem* first = window()->activeFocusItem();
        *cycled = false;
        for (int i = 0; i < 200 && window()->activeFocusItem(); ++i) {
            QQuickItem* focused = window()->activeFocusItem();
            if (i > 0 && focused == first) {
                *cycled = true;
                break;
            }
            stops << focused;
            window()->update();
            spinUntil([] { return false; }, std::chrono::milliseconds(20));
            if (const QString fault = ringFault(); !fault.isEmpty())
                faults->append(describe(focused) + QStringLiteral(": ") + fault);
            if (const QString fault = viewFault(); !fault.isEmpty())
                faults->append(QStringLiteral("stop %1, ").arg(i) + describe(focused) + QStringLiteral(": ") + fault);
            QTest::keyClick(window(), Qt::Key_Tab);
        }
        return stops;
    }
};

} // namespace

TEST_F(KeyboardFocusInProgramTest, EveryTabStopOfTheGalleryHomeShowsTheRingAndTakesEnterAndSpace)
{
    // Short shelves: Tab goes through every tile of each, and comes round.
    startGallery(40);
    QStringList faults;
    bool cycled = false;
    const QList<QPointer<QQuickItem>> stops = tabStops(&faults, &cycled);
    QStringList names;
    for (const QPointer<QQuickItem>& stop : stops)
        names << describe(stop);
    std::printf("%d Tab stops:\n  %s\n", int(stops.size()), qPrintable(names.join(QStringLiteral("\n  "))));
    EXPECT_TRUE(cycled);
    EXPECT_GE(stops.size(), 10);
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));

    // Enter and Space each run the stop's action (what a click runs). Tiles are all one
    // component: the first of them stands for the rest; closing the window is left untried.
    const int tab = 0; // the live tab, where the home starts
    QStringList deaf;
    bool tileTried = false;
    for (const QPointer<QQuickItem>& stop : stops) {
        if (!stop || stop->objectName() == QLatin1String("window-close")) continue;
        if (stop->inherits("QQuickTextInput")) continue;
        const bool tile = stop->metaObject()->indexOfProperty("holdOk") >= 0;
        if (tile && std::exchange(tileTried, true)) continue;
        const char* action = stop->metaObject()->indexOfSignal("clicked()") >= 0  ? SIGNAL(clicked())
                             : stop->metaObject()->indexOfSignal("tapped()") >= 0 ? SIGNAL(tapped())
                                                                                  : nullptr;
        if (!action) {
            deaf << describe(stop) + QStringLiteral(": no action");
            continue;
        }
        QSignalSpy acted(stop.data(), action);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            waitUntilNoReloadIsPending();
            if (!stop || !stop->isVisible()) break;
            const int before = int(acted.count());
            stop->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(window(), key);
            if (acted.count() == before)
                deaf << describe(stop) + (key == Qt::Key_Return ? QStringLiteral(": Enter") : QStringLiteral(": Space"));
            backToFront(tab);
        }
    }
    EXPECT_TRUE(tileTried);
    EXPECT_TRUE(deaf.isEmpty()) << qPrintable(deaf.join(QLatin1Char('\n')));
}

// Each home's header fits at 1280, 700 and 420 wide in either direction, the parental lock's
// included: no button overlaps another or the window's caption buttons, none is cut at the
// window's edge. With VEXILO_FOCUS_SHOTS set, each size is also saved as a screenshot.
class HeaderFitInProgramTest : public KeyboardFocusInProgramTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(HeaderFitInProgramTest, FitsAt420WideInEnglishAndArabic)
{
    const QString view = QString::fromLatin1(GetParam());
    const QString out = qEnvironmentVariable("VEXILO_FOCUS_SHOTS");
    if (!out.isEmpty() && !qEnvironmentVariableIsSet("VEXILO_FOCUS_SHOTS_CHILD")) {
        rerunTestUnderXvfb("VEXILO_FOCUS_SHOTS_CHILD",
                           QStringLiteral("Homes/HeaderFitInProgramTest.FitsAt420WideInEnglishAndArabic/%1")
                               .arg(view == QLatin1String("enhanced") ? 0 : 1),
                           true);
        return;
    }
    startGallery(40, view);
    runTask(services().parental->enable(QStringLiteral("2468")));
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* lock = find(QStringLiteral("parental-lock"));
        return lock && lock->isVisible();
    }));
    const QStringList names = view == QLatin1String("enhanced")
        ? QStringList{"gallery-back", "gallery-brand", "source-picker", "header-reload", "parental-lock",
                      "header-search", "downloads-button", "header-settings", "gallery-controls-host"}
        : QStringList{"top-bar-brand", "categories-menu", "source-picker", "reload-button", "downloads-button",
                      "parental-lock", "settings-button"};
    for (const char* language : {"en", "ar"}) {
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(QString::fromLatin1(language))));
        for (const int width : {1280, 700, 420}) {
            window()->resize(width, 800);
            ASSERT_TRUE(spinUntil([&] { return window()->contentItem()->width() == width; }));
            spinUntil([] { return false; }, std::chrono::milliseconds(100));
            QList<QPair<QString, QRectF>> shown;
            for (const QString& name : names) {
                QQuickItem* item = find(name);
                if (!item || !item->isVisible() || item->width() <= 0) continue;
                shown.append({name, item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))});
            }
            ASSERT_GE(shown.size(), 4) << language << " " << width;
            for (qsizetype i = 0; i < shown.size(); ++i) {
                EXPECT_GE(shown[i].second.left(), 0) << language << " " << width << " " << qPrintable(shown[i].first);
                EXPECT_LE(shown[i].second.right(), width) << language << " " << width << " " << qPrintable(shown[i].first);
                for (qsizetype j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(shown[i].second.adjusted(0.5, 0.5, -0.5, -0.5).intersects(shown[j].second))
                        << language << " " << width << " " << qPrintable(shown[i].first) << " over "
                        << qPrintable(shown[j].first);
            }
            if (!out.isEmpty())
                saveWindowScreenshot(window(), out,
                                     QStringLiteral("header-%1-%2-%3").arg(view, QString::fromLatin1(language)).arg(width));
        }
    }
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
}

INSTANTIATE_TEST_SUITE_P(Homes, HeaderFitInProgramTest, ::testing::Values("enhanced", "classic"));

// The first-run view choice gives its default answer the focus with the ring; Enter takes it.
TEST_F(KeyboardFocusInProgramTest, TheViewChoiceDefaultShowsTheRingAndTakesEnter)
{
    server.route("/lista.m3u", HttpResponse::text(channelList(40)));
    const PlaylistSourcePtr stored = source();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil(
        [&] {
            QObject* dialog = find<QObject>(QStringLiteral("home-view-dialog"));
            return dialog && dialog->property("opened").toBool();
        },
        std::chrono::seconds(20)));
    QQuickItem* confirm = find(QStringLiteral("home-view-confirm"));
    ASSERT_NE(confirm, nullptr);
    // The miniatures' loop runs with its frames timed for the program's motion policy (the
    // timing ends by itself once the policy has its verdict).
    ASSERT_NE(services().motion, nullptr);
    EXPECT_EQ(services().motion, MotionPolicy::instance());
    QQuickItem* watch = find(QStringLiteral("home-view-frame-watch"));
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->property("running").toBool());
    ASSERT_TRUE(spinUntil([&] { return ring() && ring()->target() == confirm; })) << qPrintable(ringFault());
    const QRectF around = ring()->ringRect();
    const QRectF button = confirm->mapRectToItem(ring(), QRectF(0, 0, confirm->width(), confirm->height()));
    EXPECT_TRUE(around.contains(button));

    QTest::keyClick(window(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !find<QObject>(QStringLiteral("home-view-dialog")); }));
    // Written in the background: the program's own store has it first.
    EXPECT_TRUE(spinUntil([&] {
        return services().store->getString(QStringLiteral("home_view")) == QStringLiteral("enhanced");
    }));
    // The pointer hides the ring again.
    QQuickItem* card = find(QStringLiteral("gallery-card"));
    if (card) {
        QTest::keyClick(window(), Qt::Key_Tab);
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
        QTest::mousePress(window(), Qt::LeftButton, {}, centre.toPoint());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, centre.toPoint());
        EXPECT_TRUE(spinUntil([&] { return !ring()->ringVisible() || ring()->target() != window()->activeFocusItem(); }));
    }
}

namespace {

constexpr const char* keyboardFocusShotsVariable = "VEXILO_FOCUS_SHOTS";

} // namespace

// Screenshots of the ring on the gallery home (a category chip, a header button, a shelf tile),
// wide, narrow and in Arabic, for a person to look at. Skipped unless VEXILO_FOCUS_SHOTS names
// the output folder.
TEST_F(KeyboardFocusInProgramTest, Screenshots)
{
    const QString out = qEnvironmentVariable(keyboardFocusShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << keyboardFocusShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet("VEXILO_FOCUS_SHOTS_CHILD")) {
        rerunTestUnderXvfb("VEXILO_FOCUS_SHOTS_CHILD", QStringLiteral("KeyboardFocusInProgramTest.Screenshots"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    // Short shelves, so that the walk comes round to the header at each size.
    startGallery(40);
    for (const char* language : {"en", "ar"}) {
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(QString::fromLatin1(language))));
        const QString suffix = QString::fromLatin1(language) == QLatin1String("ar") ? QStringLiteral("-arabic")
                                                                                     : QString();
        for (const QSize size : {QSize(1280, 800), QSize(700, 860)}) {
            window()->resize(size);
            const QString width = QString::number(size.width());
            ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-card")) != nullptr; }));
            // Tab along until a chip, a header button and a tile have been shot.
            QStringList shot;
            for (int i = 0; i < 100 && shot.size() < 3; ++i) {
                QTest::keyClick(window(), Qt::Key_Tab);
                QQuickItem* focused = window()->activeFocusItem();
                QString kind;
                for (QQuickItem* up = focused; up && kind.isEmpty(); up = up->parentItem()) {
                    const QString name = up->objectName();
                    if (name.contains(QStringLiteral("chip"))) kind = QStringLiteral("chip");
                    else if (name.startsWith(QStringLiteral("shelf-list-"))) kind = QStringLiteral("tile");
                    else if (name.contains(QStringLiteral("header"))) kind = QStringLiteral("header");
                }
                if (kind.isEmpty() || shot.contains(kind)) continue;
                shot << kind;
                saveWindowScreenshot(window(), out, QStringLiteral("focus-%1-%2%3").arg(kind, width, suffix));
            }
            EXPECT_EQ(shot.size(), 3) << qPrintable(shot.join(QLatin1Char(',')));
        }
    }
}
