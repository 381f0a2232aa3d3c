// The downloads dialog and the download buttons on screen: element keys per status, the
// narrow layout, the folder editor, the format picker. With VEXILO_DOWNLOADS_SHOTS naming a
// folder, the screenshots test saves pictures of them (scripts/screenshot-downloads.sh).
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/player/channel_ref.h"
#include "app/theme/theme.h"
#include "app/widgets/safe_image_network.h"
#include "downloads_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"
#include "tests/support/screenshot_run.h"

using namespace std::chrono_literals;

namespace {

// Each test opens a window on one of the two QML texts, finds elements by object name and compares
// what is shown with the controller's records. The names end in a record's id, and the fixture's
// entries are used by index, each index standing for a known state. Actions go the other way: a
// click or an emitted signal, then a wait until the record or the element has changed, since both
// follow asynchronously. A lookup may return a hidden element, so tests for presence go through
// downloadsViewShown(). Pictures are taken by the last two tests only.
const QByteArray downloadsDialogWindow = R"(
Window {
    id: root
    width: 1280; height: 800
    color: Theme.background
    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true
    property DownloadsDialog dialog: DownloadsDialog { downloads: downloadsController }
    Component.onCompleted: dialog.open()
}
)";

// The buttons as the panes show them: full ones, and compact ones in episode-like rows.
const QByteArray downloadsButtonsWindow = R"(
Window {
    id: root
    width: 1280; height: 800
    color: Theme.background
    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true
    DownloadsScope { id: shownScope; downloads: downloadsController; sourceId: "src" }
    Column {
        x: 24; y: 24
        spacing: 16
        Repeater {
            model: fullEntries
            delegate: DownloadButton {
                required property var modelData
                scope: shownScope
                entry: modelData
                compact: false
            }
        }
        Repeater {
            model: compactEntries
            delegate: Rectangle {
                required property var modelData
                width: 560; height: 52
                radius: 10
                color: Theme.surface
                Text {
                    anchors.left: parent.left; anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.name
                    color: Theme.text
                }
                DownloadButton {
                    objectName: "row-button"
                    anchors.right: parent.right; anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    scope: shownScope
                    entry: modelData
                }
            }
        }
    }
}
)";

// By key, through the item tree (popups, repeaters and loaders included): the shown one first.
QQuickItem* downloadsViewFind(const QmlWindow& view, const QString& key)
{
    if (!view.window()) return nullptr;
    if (QQuickItem* shown = visibleItemNamed(view.window()->contentItem(), key)) return shown;
    // Falls back to a hidden element with that key, so a result that is not null does not mean
    // that it is on screen.
    return itemNamed(view.window()->contentItem(), key);
}

// Takes null, so a lookup can be passed straight in. The size counts as well: an item can be
// visible before it is laid out, with no width or height yet.
bool downloadsViewShown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

// Clicks an element once it is shown and laid out: a click before that lands on what was there.
bool downloadsViewClick(const QmlWindow& view, const QString& key)
{
    QQuickItem* item = nullptr;
    if (!spinUntil([&] { return downloadsViewShown(item = downloadsViewFind(view, key)); })) return false;
    view.settle();
    // Looked up again, because the element may have been replaced while the window settled.
    view.click(downloadsViewFind(view, key));
    return true;
}

// Scene coordinates make items with different parents comparable, such as a button and the list
// around its row. The item must not be null.
QRectF downloadsViewRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// The window holds the fixture's controller as a plain pointer, so a test that replaces the
// controller has to do it before open(). The windows are locals of the tests and are gone before
// the fixture is.
class DownloadsDialogViewTest : public DownloadsEveryStatusFixture {
protected:
    std::unique_ptr<QmlWindow> open(const QByteArray& qml, const QVariantList& full = {},
                                    const QVariantList& compact = {})
    {
        auto view = std::make_unique<QmlWindow>(qml, [&](QQmlEngine& engine) {
            installSafeImageNetwork(engine);
            auto* l10n = new AppL10nContext(engine, &engine);
            l10n->setFixedLocale(AppLocale::fromTag(u"en"));
            engine.rootContext()->setContextProperty(QStringLiteral("downloadsController"), controller.get());
            // The dialog's QML does not use these two lists; they are then simply empty.
            engine.rootContext()->setContextProperty(QStringLiteral("fullEntries"), full);
            engine.rootContext()->setContextProperty(QStringLiteral("compactEntries"), compact);
        });
        view->settle();
        return view;
    }
    // Wraps an entry for the QML lists, whose delegates read it as modelData. The index must lie
    // within entries.
    QVariant ref(int index) const { return QVariant::fromValue(ChannelRef(entries[index])); }
};

// Every row offers the Part's buttons for its status, by key; bars, warnings and texts follow.
TEST_F(DownloadsDialogViewTest, RowsByStatus)
{
    auto view = open(downloadsDialogWindow);
    ASSERT_TRUE(view->window());
    // The list is newest first, so a late entry such as 7 is near the top and has its row without
    // scrolling.
    ASSERT_TRUE(spinUntil([&] { return downloadsViewFind(*view, "download-row-" + idOf(7)) != nullptr; }));
    // Each flag says whether that part of the row is on screen. Remove has no flag, as each row in
    // the table must show it.
    struct Case {
        int index;
        bool folder;
        bool skip;
        bool pause;
        bool resume;
        bool bar;
        bool spinning;
    };
    // Both finished rows, 0 and 1, offer the folder alone. 2 is converting: skip and a bar. 3 has
    // failed: resume without a bar. 4 is interrupted: resume with a bar. 5 is downloading: pause
    // and a bar. 7 shows only a spinning bar.
    const std::vector<Case> cases = {
        {0, true, false, false, false, false, false},  {1, true, false, false, false, false, false},
        {2, false, true, false, false, true, false},   {3, false, false, false, true, false, false},
        {4, false, false, false, true, true, false},   {5, false, false, true, false, true, false},
        {7, false, false, false, false, true, true},
    };
    QQuickItem* list = downloadsViewFind(*view, QStringLiteral("downloads-list"));
    ASSERT_TRUE(list);
    for (const Case& c : cases) {
        // Names the index in a failure message, since all cases share the same lines.
        SCOPED_TRACE(c.index);
        const QString id = idOf(c.index);
        // Newest first: scrolled to the row so that the list has it in view.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, int(entries.size()) - 1 - c.index),
                                  Q_ARG(int, 3));
        // The list builds rows for the part in view, so the lookups below have to wait for the
        // scroll to take effect.
        view->settle();
        EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-row-" + id)));
        // A button that is hidden and one that does not exist both count as not shown, so the row
        // may leave a button out either way.
        EXPECT_EQ(downloadsViewShown(downloadsViewFind(*view, "download-folder-" + id)), c.folder);
        EXPECT_EQ(downloadsViewShown(downloadsViewFind(*view, "download-skip-conversion-" + id)), c.skip);
        EXPECT_EQ(downloadsViewShown(downloadsViewFind(*view, "download-pause-" + id)), c.pause);
        EXPECT_EQ(downloadsViewShown(downloadsViewFind(*view, "download-resume-" + id)), c.resume);
        EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-remove-" + id)));
        QQuickItem* bar = downloadsViewFind(*view, "download-bar-" + id);
        EXPECT_EQ(downloadsViewShown(bar), c.bar);
        // Read only where a bar is expected, as the other rows may have none to ask.
        if (c.bar) { EXPECT_EQ(bar->property("spinning").toBool(), c.spinning); }
    }
    // Interrupted without a total: an empty bar.
    EXPECT_EQ(downloadsViewFind(*view, "download-bar-" + idOf(4))->property("value").toDouble(), 0.0);
    // The cancel of a converting record, the delete of a done one.
    EXPECT_EQ(downloadsViewFind(*view, "download-remove-" + idOf(2))->property("iconName").toString(), QStringLiteral("close"));
    EXPECT_EQ(downloadsViewFind(*view, "download-remove-" + idOf(0))->property("iconName").toString(), QStringLiteral("delete"));
    // The failed conversion in amber, the failure text below the failed one.
    QQuickItem* conversion = downloadsViewFind(*view, "download-conversion-" + idOf(1));
    ASSERT_TRUE(downloadsViewShown(conversion));
    // Compared with the theme's colour, not a fixed value, so that a change of palette does not
    // break the test.
    EXPECT_EQ(conversion->property("color").value<QColor>(), Theme::warning());
    EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-failure-" + idOf(3))));
    EXPECT_FALSE(downloadsViewShown(downloadsViewFind(*view, "downloads-empty")));

    // Delete removes the row; resume sets the interrupted one going again.
    const QString doneId = idOf(0);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, int(entries.size()) - 1), Q_ARG(int, 3));
    view->settle();
    // The id was taken beforehand, so the check of the row does not need the record once that is
    // deleted.
    view->click(downloadsViewFind(*view, "download-remove-" + doneId));
    ASSERT_TRUE(spinUntil([&] { return !recordOf(entries[0]); }));
    // The row is waited for separately, as the list follows the record.
    EXPECT_TRUE(spinUntil([&] { return !downloadsViewShown(downloadsViewFind(*view, "download-row-" + doneId)); }));
    // The deleted record was the oldest and held the last row, so the places above it have not
    // moved. With eight entries, index 4 is at 8 - 1 - 4 = 3.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 3), Q_ARG(int, 3));
    view->settle();
    view->click(downloadsViewFind(*view, "download-resume-" + idOf(4)));
    // Leaving interrupted is enough: with other downloads in progress the resumed one may have to
    // queue before it runs.
    EXPECT_TRUE(spinUntil([&] { return recordOf(entries[4])->status != DownloadStatus::interrupted; }));

    // Escape closes the dialog.
    QObject* dialog = view->window()->property("dialog").value<QObject*>();
    // The dialog is reached through the window's property, since a popup is not an item in the
    // window's tree.
    ASSERT_TRUE(dialog);
    view->press(Qt::Key_Escape);
    // The visible property turns false only when the closing animation is over, hence the wait.
    EXPECT_TRUE(spinUntil([&] { return !dialog->property("visible").toBool(); }));
}

// At 420 wide a long title takes two lines and every button stays inside the dialog.
TEST_F(DownloadsDialogViewTest, NarrowWindow)
{
    auto view = open(downloadsDialogWindow);
    ASSERT_TRUE(view->window());
    // Resized after opening, so the open dialog has to lay itself out again as it would for a
    // user.
    view->window()->resize(420, 800);
    view->settle();
    QQuickItem* dialogItem = downloadsViewFind(*view, "downloads-list");
    ASSERT_TRUE(spinUntil([&] { return downloadsViewFind(*view, "download-row-" + idOf(2)) != nullptr; }));
    // Measured once a row exists, when the list has its narrow layout.
    const QRectF list = downloadsViewRect(dialogItem);
    // A margin of 16 on both sides: the list may reach from 16 to 404.
    EXPECT_LE(list.right(), 420 - 16);
    EXPECT_GE(list.left(), 16);
    QQuickItem* row = downloadsViewFind(*view, "download-row-" + idOf(1));
    ASSERT_TRUE(row);
    QQuickItem* title = nullptr;
    for (QQuickItem* child : itemsNamed(row, QStringLiteral("download-title")))
        title = child;
    ASSERT_TRUE(title);
    // Exactly two: the title has to wrap at this width and must not grow to a third line.
    EXPECT_EQ(title->property("lineCount").toInt(), 2);
    // Between them these rows show each of the four buttons: the folder on 1, skip on 2, resume on
    // 3 and 4, and remove on all.
    for (int index : {1, 2, 3, 4}) {
        for (const QString& key : {QStringLiteral("download-remove-"), QStringLiteral("download-folder-"),
                                   QStringLiteral("download-skip-conversion-"), QStringLiteral("download-resume-")}) {
            QQuickItem* button = downloadsViewFind(*view, key + idOf(index));
            // Most rows lack some of the buttons, and one that is not shown has no place to check.
            if (!downloadsViewShown(button)) continue;
            const QRectF rect = downloadsViewRect(button);
            // Half a pixel is allowed because scene coordinates can be fractions; with the list
            // ending at 404, a button may end at 404.5.
            EXPECT_GE(rect.left(), list.left() - 0.5) << key.toStdString();
            EXPECT_LE(rect.right(), list.right() + 0.5) << key.toStdString();
        }
    }
}

// A folder that cannot be used keeps the editor with its text and says so; removing the
// converter moves the choice back to the original format.
TEST_F(DownloadsDialogViewTest, FolderEditorAndFormatPicker)
{
    // The engine is marked present and the controller made to look again before MP4 is chosen, so
    // the window opens with a converter installed and that format selected.
    engine->present = true;
    runTask(controller->refreshEngine());
    runTask(controller->setFormat(DownloadFormat::mp4Compatible));
    auto view = open(downloadsDialogWindow);
    ASSERT_TRUE(view->window());
    ASSERT_TRUE(spinUntil([&] { return downloadsViewFind(*view, "format-mp4") != nullptr; }));
    // The element is looked up on each try, since the dialog may build it anew between two tries.
    EXPECT_TRUE(spinUntil([&] { return downloadsViewFind(*view, "format-mp4")->property("selected").toBool(); }));
    EXPECT_TRUE(downloadsViewFind(*view, "engine-status")->property("text").toString().endsWith(QStringLiteral(": Installed")));
    // Its signal, not a pointer click: a click on it inside the list's header does not land offscreen.
    QQuickItem* remove = downloadsViewFind(*view, "engine-remove");
    ASSERT_TRUE(downloadsViewShown(remove));
    QMetaObject::invokeMethod(remove, "clicked");
    EXPECT_TRUE(spinUntil([&] { return downloadsViewFind(*view, "format-original")->property("selected").toBool(); }));
    EXPECT_TRUE(spinUntil([&] { return !downloadsViewShown(downloadsViewFind(*view, "engine-remove")); }));
    EXPECT_TRUE(downloadsViewFind(*view, "engine-status")->property("text").toString().endsWith(QStringLiteral(": Not installed")));
    // Checked on the controller too, so the selected button is not merely a change of looks.
    EXPECT_EQ(controller->format(), DownloadFormat::original);

    // A plain file in the middle of the path makes the folder impossible to create. Taking away
    // permissions would not do that for a test run as root.
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(downloadsViewClick(*view, "downloads-folder-change"));
    QQuickItem* field = nullptr;
    ASSERT_TRUE(spinUntil([&] { return downloadsViewShown(field = downloadsViewFind(*view, "downloads-folder-field")); }));
    const QString typed = blocker.fileName() + QStringLiteral("/films");
    field->setProperty("text", typed);
    // Setting the text from code does not raise textEdited, which stands for typing, so the signal
    // is sent by hand to let the editor take the new text.
    QMetaObject::invokeMethod(field, "textEdited");
    ASSERT_TRUE(downloadsViewClick(*view, "downloads-folder-save"));
    EXPECT_TRUE(spinUntil([&] { return downloadsViewShown(downloadsViewFind(*view, "downloads-folder-error")); }));
    EXPECT_TRUE(downloadsViewShown(field));
    // The rejected text stays in the field for correction, and the controller keeps its former
    // folder.
    EXPECT_EQ(field->property("text").toString(), typed);
    EXPECT_NE(controller->folder(), typed);

    // This test does not create the folder before saving, so a path that is not there yet must be
    // accepted.
    const QString good = dir.filePath(QStringLiteral("Films"));
    field->setProperty("text", good);
    QMetaObject::invokeMethod(field, "textEdited");
    ASSERT_TRUE(downloadsViewClick(*view, "downloads-folder-save"));
    // The plain folder line is back, which shows that the editor has closed; the wait covers the
    // time the save takes.
    EXPECT_TRUE(spinUntil([&] { return downloadsViewShown(downloadsViewFind(*view, "downloads-folder")); }));
    EXPECT_EQ(controller->folder(), good);
    EXPECT_FALSE(downloadsViewShown(downloadsViewFind(*view, "downloads-folder-error")));
}

// The system's own converter is reported installed but is not removed from here.
TEST_F(DownloadsDialogViewTest, TheSystemConverterIsNotRemovable)
{
    // The controller takes its engine when it is built, so the fixture's engine is replaced first
    // and a new controller made from it, all before the window opens.
    engine = std::make_shared<HeldDownloadsEngine>(false);
    engine->present = true;
    DownloadControllerOptions options;
    // Downloads of the new controller also go through the fixture's held transfers.
    options.transfer = held.transfer();
    controller = std::make_unique<DownloadController>(dir.filePath(QStringLiteral("Other")), engine, store,
                                                      std::move(options));
    auto view = open(downloadsDialogWindow);
    ASSERT_TRUE(view->window());
    ASSERT_TRUE(spinUntil([&] { return downloadsViewShown(downloadsViewFind(*view, "engine-status")); }));
    // This test does not call refreshEngine() itself, so the status text may come a little later
    // than the line that holds it.
    EXPECT_TRUE(spinUntil([&] {
        return downloadsViewFind(*view, "engine-status")->property("text").toString().endsWith(QStringLiteral(": Installed"));
    }));
    EXPECT_FALSE(downloadsViewShown(downloadsViewFind(*view, "engine-remove")));
}

// The buttons: a compact one for a live channel shows nothing; the full start control and the
// status menu carry the Part's keys and the menu lists the record's actions.
TEST_F(DownloadsDialogViewTest, ButtonsOnScreen)
{
    // Has no record yet, so its buttons offer to start a download, unlike those of the fixture's
    // entries.
    const ChannelPtr fresh = movie(QStringLiteral("Fresh"), 300);
    const ChannelPtr live = downloadsScreenEntry(QStringLiteral("News"), QStringLiteral("http://127.0.0.1:9/live/u/p/1.ts"));
    auto view = open(downloadsButtonsWindow, {QVariant::fromValue(ChannelRef(fresh)), ref(5)},
                     {QVariant::fromValue(ChannelRef(live)), ref(2), QVariant::fromValue(ChannelRef(fresh))});
    ASSERT_TRUE(view->window());
    // The full buttons have keys beginning with download-info-, the compact ones with download-
    // alone. The ids of the fixture's entries follow 100 + index: ref(5) is movie:105 and ref(2)
    // is movie:102.
    EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-info-movie:300")));
    EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-info-format-movie:300")));
    EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-info-movie:105")));
    EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-movie:102")));
    EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-movie:300")));
    const QList<QQuickItem*> rowButtons = itemsNamed(view->window()->contentItem(), QStringLiteral("row-button"));
    // The live channel's row has its button object as well; it is there but not available, so
    // three are found and two count.
    ASSERT_EQ(rowButtons.size(), 3);
    int shown = 0;
    for (QQuickItem* button : rowButtons)
        shown += button->property("available").toBool() ? 1 : 0;
    EXPECT_EQ(shown, 2);

    // The downloading one's menu: pause and cancel.
    view->click(downloadsViewFind(*view, "download-info-movie:105"));
    // The menu's entries have no id in their keys, so just the menu opened last should be on
    // screen.
    EXPECT_TRUE(spinUntil([&] { return downloadsViewShown(downloadsViewFind(*view, "download-menu-pause")); }));
    EXPECT_TRUE(downloadsViewShown(downloadsViewFind(*view, "download-menu-cancel")));
    view->click(downloadsViewFind(*view, "download-menu-pause"));
    // Pausing has no status of its own: the record becomes interrupted, the same state that offers
    // resume.
    EXPECT_TRUE(reaches(entries[5], DownloadStatus::interrupted));

    // Pressing the compact start downloads; the row turns into the status menu.
    view->click(downloadsViewFind(*view, "download-movie:300"));
    EXPECT_TRUE(spinUntil([&] { return recordOf(fresh) != nullptr; }));
    // The key of the full button is the same before and after the start, so finding it proves
    // nothing by itself. That the format choice beside it is gone tells that it has become the
    // status menu.
    EXPECT_TRUE(spinUntil([&] { return downloadsViewShown(downloadsViewFind(*view, "download-info-movie:300"))
                                       && downloadsViewFind(*view, "download-info-format-movie:300") == nullptr; }));
}

TEST_F(DownloadsDialogViewTest, Screenshots)
{
    ScreenshotRun run("VEXILO_DOWNLOADS_SHOTS", {1600, 1000}, 170s);
    // The pictures are taken only in the process that the run picks for drawing; elsewhere the
    // test ends here.
    if (!run.here()) return;
    const ChannelPtr fresh = movie(QStringLiteral("Fresh"), 300);
    {
        // Each block has a window of its own that closes at its end, so a change to the engine
        // between blocks is not seen by an older window.
        auto view = open(downloadsDialogWindow);
        const auto shoot = run.camera(*view, 800ms);
        shoot(QStringLiteral("downloads-dialog"), {1280, 800});
        shoot(QStringLiteral("downloads-dialog-420"), {420, 800});
        view->click(downloadsViewFind(*view, "downloads-folder-change"));
        QQuickItem* field = downloadsViewFind(*view, "downloads-folder-field");
        // On Linux nobody can create a folder under /proc, not even root, so the save fails on
        // each run.
        field->setProperty("text", QStringLiteral("/proc/nowhere"));
        QMetaObject::invokeMethod(field, "textEdited");
        view->click(downloadsViewFind(*view, "downloads-folder-save"));
        // Without this wait the picture could be taken before the error line has appeared.
        ASSERT_TRUE(spinUntil([&] { return downloadsViewShown(downloadsViewFind(*view, "downloads-folder-error")); }));
        shoot(QStringLiteral("downloads-dialog-folder-error"), {1280, 800});
        AppL10nContext* l10n = view->engine().findChild<AppL10nContext*>();
        ASSERT_TRUE(l10n);
        // The editor and its error are still open here, so the Arabic pictures show them mirrored
        // as well.
        l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
        shoot(QStringLiteral("downloads-dialog-arabic"), {1280, 800});
        shoot(QStringLiteral("downloads-dialog-arabic-420"), {420, 800});
        l10n->setFixedLocale(AppLocale::fromTag(u"en"));
    }
    {
        // The converter's line installed (a removable build) and the system's own (no removal).
        engine->present = true;
        // Changing the fake is not enough: the dialog reads the controller, which learns of the
        // engine through this call.
        runTask(controller->refreshEngine());
        auto view = open(downloadsDialogWindow);
        const auto shoot = run.camera(*view, 800ms);
        shoot(QStringLiteral("downloads-dialog-engine-installed"), {1280, 800});
        shoot(QStringLiteral("downloads-dialog-engine-installed-420"), {420, 800});
        AppL10nContext* l10n = view->engine().findChild<AppL10nContext*>();
        ASSERT_TRUE(l10n);
        l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
        shoot(QStringLiteral("downloads-dialog-engine-installed-arabic"), {1280, 800});
        l10n->setFixedLocale(AppLocale::fromTag(u"en"));
        engine->present = false;
        // Put back so that the buttons in the next block are shown without a converter again.
        runTask(controller->refreshEngine());
    }
    {
        // Between them the two lists cover a fresh movie and the entries 1 to 5 and 7, so the
        // picture holds the different states side by side.
        auto view = open(downloadsButtonsWindow, {QVariant::fromValue(ChannelRef(fresh)), ref(5), ref(1)},
                         {ref(2), ref(3), ref(4), ref(7), QVariant::fromValue(ChannelRef(fresh))});
        const auto shoot = run.camera(*view, 800ms);
        shoot(QStringLiteral("downloads-buttons"), {1280, 800});
        view->click(downloadsViewFind(*view, "download-info-movie:105"));
        shoot(QStringLiteral("downloads-buttons-menu"), {1280, 800});
    }
}

// Rows done with each conversion outcome, newest first above the other statuses, and one
// converting (VEXILO_DOWNLOADS_SHOTS).
TEST_F(DownloadsDialogViewTest, ConversionTextsScreenshots)
{
    // Uses the same variable as the test above, so both write to one folder; the picture names
    // must stay different.
    ScreenshotRun run("VEXILO_DOWNLOADS_SHOTS", {1600, 1000}, 170s);
    if (!run.here()) return;
    // One row is made for each outcome, in this order. The failed one also carries a message.
    const QList<ConvertOutcome> outcomes = {
        {ConversionState::unneeded, {}},       {ConversionState::copied, {}},
        {ConversionState::audioConverted, {}}, {ConversionState::converted, {}},
        {ConversionState::noEncoder, {}},      {ConversionState::engineMissing, {}},
        {ConversionState::cancelled, {}},      {ConversionState::failed, QStringLiteral("Unknown encoder")},
    };
    // The converting record of the fixture finishes first: one conversion at a time.
    held.conversion()->outcome = ConvertOutcome{ConversionState::cancelled, {}};
    // A cancelled conversion still ends as done, because the download itself is complete.
    ASSERT_TRUE(reaches(entries[2], DownloadStatus::done));
    // Both download slots are taken by the fixture: paused (the queued one first, so that it
    // does not take a freed slot), each new download below runs at once.
    for (int index : {7, 5, 6}) {
        controller->pause(*recordOf(entries[index]));
        // Each pause has to take effect before the next, or the order described above would not
        // hold.
        ASSERT_TRUE(reaches(entries[index], DownloadStatus::interrupted));
    }
    // A record can read interrupted while its transfer is still winding down, so the slots are
    // waited for as well.
    ASSERT_TRUE(spinUntil([&] { return held.running() == 0; }));
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        // Ids 400 to 407 keep clear of the fixture's and of the ones other tests here use.
        const ChannelPtr item = movie(QStringLiteral("Converted %1").arg(i), 400 + int(i));
        // The transfer finishes by itself at 900,000,000 bytes. As MP4 was asked for, a conversion
        // follows and is held until its outcome is set.
        running(item, DownloadFormat::mp4Compatible)->finishWith = 900'000'000;
        ASSERT_TRUE(spinUntil([&] { return held.conversion() != nullptr; }));
        // A success leaves the converted file in place of the original.
        QFile output(recordOf(item)->conversionPath());
        // An empty file will do. It is written before the outcome is set, because setting that
        // lets the controller go on.
        ASSERT_TRUE(output.open(QIODevice::WriteOnly));
        output.close();
        held.conversion()->outcome = outcomes.at(i);
        // Waited for before the next round, since a new download would otherwise meet a conversion
        // that is still held.
        ASSERT_TRUE(reaches(item, DownloadStatus::done));
        // A wrong state would put the wrong text in the picture without any other sign.
        EXPECT_EQ(recordOf(item)->conversion, outcomes.at(i).state);
    }
    const ChannelPtr converting = movie(QStringLiteral("Converting now"), 500);
    running(converting, DownloadFormat::mp4Compatible)->finishWith = 900'000'000;
    // This conversion gets no outcome, so it remains in progress for all the pictures.
    ASSERT_TRUE(spinUntil([&] { return held.conversion() != nullptr; }));
    // Reported as a fraction: 0.63 is 63 percent.
    held.conversion()->onProgress(0.63);
    // Opened last, when the records have reached the states to be pictured.
    auto view = open(downloadsDialogWindow);
    const auto shoot = run.camera(*view, 800ms);
    // The window is 1000 high, not 800 as elsewhere, to get more of the rows into one picture.
    shoot(QStringLiteral("downloads-dialog-conversions"), {1280, 1000});
    shoot(QStringLiteral("downloads-dialog-conversions-420"), {420, 1000});
    AppL10nContext* l10n = view->engine().findChild<AppL10nContext*>();
    ASSERT_TRUE(l10n);
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("downloads-dialog-conversions-arabic"), {1280, 1000});
    l10n->setFixedLocale(AppLocale::fromTag(u"en"));
}
