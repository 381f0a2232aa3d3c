// Downloads in remote-control mode, by remote keys only: OK on a title page's Download hands the
// focus to the control that replaces it, and every control of the downloads dialog (the
// default format's options included) is reached in reading order with a ring.
#include <gtest/gtest.h>

#include "core/util/whole_file.h"
#include "tests/support/focus_ring_check.h"
#include "tv_main_window_fixture.h"

namespace {

class TvDownloadsInProgramTest : public TvMainWindowWithListTest {
protected:
    // The first focusable, shown element under `item` whose key starts with `prefix`.
    static QQuickItem* tvDownloadsFindControl(QQuickItem* item, const QString& prefix)
    {
        if (!item || !item->isVisible()) return nullptr;
        if (item->activeFocusOnTab() && item->objectName().startsWith(prefix)) return item;
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children)
            if (QQuickItem* found = tvDownloadsFindControl(child, prefix)) return found;
        return nullptr;
    }
    QString focusedName() const { return window()->activeFocusItem()->objectName(); }
    void expectRing(const char* where) const
    {
        const QString problem = focusRingProblem(window());
        EXPECT_TRUE(problem.isEmpty()) << where << ": " << problem.toStdString();
    }
};

} // namespace

TEST_F(TvDownloadsInProgramTest, DownloadHandsTheFocusOnAndTheDialogIsWalkedInReadingOrder)
{
    const QString folder = path(QStringLiteral("Films"));
    ASSERT_TRUE(tryMakePrivateFolder(folder));
    seed(QStringLiteral("downloads_folder"), folder);
    startOnAMovieCard();
    if (HasFatalFailure()) return;

    // The title page's Download: OK starts the download and the control that takes its place
    // has the focus and a ring.
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("detail-play")); })) << focusedAt().toStdString();
    QQuickItem* page = find(QStringLiteral("detail-page"));
    ASSERT_TRUE(spinUntil([&] { return tvDownloadsFindControl(page, QStringLiteral("download-info-")) != nullptr; }));
    const QString start = tvDownloadsFindControl(page, QStringLiteral("download-info-"))->objectName();
    ASSERT_TRUE(walkToNamed(window(), start)) << focusedAt().toStdString();
    const QPointer<QQuickItem> pressed = window()->activeFocusItem();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !pressed || !pressed->isVisible() || !pressed->window(); }));
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem* focused = window()->activeFocusItem();
        return focused && focused->activeFocusOnTab() && focused != pressed.data() && focused->isVisible();
    })) << focusedAt().toStdString();
    EXPECT_TRUE(focusedName().startsWith(QStringLiteral("download"))) << focusedAt().toStdString();
    settleRemoteWindow(window());
    expectRing("after Download");
    // No tooltip repeats the label of the control that took the focus.
    using namespace std::chrono_literals;
    EXPECT_FALSE(spinUntil(
        [&] {
            const QList<QObject*> objects = window()->findChildren<QObject*>();
            for (const QObject* object : objects)
                if (object->inherits("QQuickToolTip") && object->property("opened").toBool()) return true;
            return false;
        },
        1s));

    // The downloads dialog from the header.
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("detail-page")) == nullptr; }));
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("downloads-button"))) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QObject* dialog = find<QObject>(QStringLiteral("downloads-dialog"));
        return dialog && dialog->property("opened").toBool();
    }));
    settleRemoteWindow(window());
    const RemoteWalk walk = walkWithRemote(window(), 200);
    EXPECT_TRUE(walk.complete()) << walk.report().toStdString();
    for (const char* name : {"downloads-close", "format-original", "format-mp4", "downloads-folder-change"})
        EXPECT_TRUE(walk.reachedName(QLatin1String(name))) << name << ": " << walk.report().toStdString();
    const QStringList rings = focusRingProblems(window(), walk);
    EXPECT_TRUE(rings.isEmpty()) << rings.join(QLatin1Char('\n')).toStdString();

    // Down from the close button goes through the format options in order, then to the list.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("downloads-close")));
    pressRemoteKey(window(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), QStringLiteral("format-original")) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), QStringLiteral("format-mp4")) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Down);
    const auto inARow = [&] {
        for (const QQuickItem* item = window()->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName().startsWith(QStringLiteral("download-row-"))) return true;
        return false;
    };
    EXPECT_TRUE(inARow()) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] { return !find<QObject>(QStringLiteral("downloads-dialog"))->property("visible").toBool(); }));
}
