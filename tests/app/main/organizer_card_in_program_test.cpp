// The organizer's settings card inside the real program over a loopback list: switching it on
// regroups the home's live categories, a chip regroups them by country, a channel hidden
// through the organize dialog comes back from the hidden-channels dialog, and the reset takes
// the list's stored edits away. Screenshots of the card and its dialogs, for a person to look
// at, are taken when VEXILO_ORGANIZER_CARD_SHOTS names an output folder.
#include <QAbstractItemModel>
#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/organize/channel_organizer.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/home_controller.h"
#include "main_window_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/program_screenshot.h"

namespace {

// Names the folder for the pictures. While it is unset or empty the Screenshots test skips itself;
// otherwise the folder is made if it is missing.
constexpr const char* orgCardShotsVariable = "VEXILO_ORGANIZER_CARD_SHOTS";
// Tells the two runs of the Screenshots test apart: the first finds it unset, hands this name to
// the rerun and returns, and the run that finds it set takes the pictures. Without it each run
// would start another.
constexpr const char* orgCardShotsChild = "VEXILO_ORGANIZER_CARD_SHOTS_CHILD";

// Nine channels in seven provider groups. The tests lean on three things in it: the group
// "Documentales", whose label shows that the home still follows the provider, and the two News
// channels, which they hide and bring back.
QByteArray orgCardProgramList()
{
    const char* rows[][2] = {
        {"USA | Deportes", "US: ESPN HD"}, {"US Sports", "US: ESPN"},      {"News", "CNN International"},
        {"News", "BBC World News"},        {"Kids", "Cartoon Network"},    {"Kids", "Disney Channel HD"},
        {"Music", "MTV Hits"},             {"Documentales", "Discovery"}, {"Varios", "Zeta Uno"},
    };
    QByteArray text = "#EXTM3U\n";
    int n = 0;
    // The counter rises before it is used, so the first channel's stream ends in 1.ts and the
    // ninth's in 9.ts; every entry has a stream of its own even where names are alike.
    for (const auto& row : rows)
        text += QByteArray("#EXTINF:-1 group-title=\"") + row[0] + "\"," + row[1] +
                "\nhttp://example.test/live/u/p/" + QByteArray::number(++n) + ".ts\n";
    return text;
}

// Drives the card as a user would. A test first seeds settings with storeOrgCardSource(), then
// calls start(), and from there on finds items by object name in the window's item tree, clicks
// them with the mouse and waits for the outcome by polling. The lookups give null, an empty list
// or false while the window or home is not there yet, so they can be polled from the first moment.
class OrganizerCardInProgramTest : public MainWindowWithListTest {
protected:
    // Must run before start(), which reads these settings. The list is put on the loopback server
    // alone, so the program has to load it from there.
    void storeOrgCardSource(const QString& organizer = QStringLiteral("off"),
                            const QString& homeView = QStringLiteral("classic"))
    {
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        // The selection is stored by id, so it has to be the id of the very source encoded into
        // the list above.
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("organizer_enabled"), organizer);
        seed(QStringLiteral("home_view"), homeView);
        server.route("/lista.m3u", HttpResponse{.headers = {}, .body = orgCardProgramList()});
    }
    // The edits are kept per source: the setting's name ends in the source's id, and it is absent
    // while the source has no edits.
    QString editsKey() const { return QStringLiteral("organizer_edits_") + source()->id(); }
    // Reaches the controller through the "home" property of the screen. The result is null while
    // no home screen exists or when the property holds something else.
    HomeController* home() const
    {
        QObject* screen = find<QObject>(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    // Reads the model through its role names, so no row type is needed here. There is one label
    // per model row, in row order, which showView() relies on.
    QStringList viewLabels() const
    {
        HomeController* state = home();
        auto* views = state ? qobject_cast<QAbstractItemModel*>(state->property("views").value<QObject*>()) : nullptr;
        if (!views) return {};
        // roleNames() maps numbers to names, so the number is found by searching for the value; -1
        // stands for a model without such a role.
        const int labelRole = views->roleNames().key("label", -1);
        QStringList labels;
        for (int row = 0; row < views->rowCount(); ++row)
            labels << views->data(views->index(row, 0), labelRole).toString();
        return labels;
    }
    // A label's position in viewLabels() is also its row, and that row is what chooseView() gets.
    // False means that the label is not there yet, so the call can be repeated until it succeeds.
    bool showView(const QString& label)
    {
        const qsizetype at = viewLabels().indexOf(label);
        if (at < 0 || !home()) return false;
        home()->chooseView(int(at));
        return true;
    }
    // Edits need an organization to work on, so a finished one must exist and no other may be
    // under way.
    bool organizerSettled() const
    {
        const ChannelOrganizer& organizer = services().controller->organizer();
        return organizer.organized() && !organizer.busy();
    }
    QQuickItem* shownItem(const QString& name) const
    {
        if (!window()) return nullptr;
        QQuickItem* item = visibleItemNamed(window()->contentItem(), name);
        return item && item->isVisible() ? item : nullptr;
    }
    // Compares the name the row displays, in full. A channel outside the chosen view has no row
    // here, so null means "not shown now" rather than "not in the list".
    QQuickItem* rowNamed(const QString& name) const
    {
        if (!window()) return nullptr;
        for (QQuickItem* row : itemsNamed(window()->contentItem(), QStringLiteral("channel-row"))) {
            QQuickItem* label = itemNamed(row, QStringLiteral("channel-row-name"));
            if (row->isVisible() && label && label->property("text").toString() == name) return row;
        }
        return nullptr;
    }
    // Scrolls the settings page until the item shows, when it sits in it.
    void bringIntoView(QQuickItem* item)
    {
        QQuickItem* page = find(QStringLiteral("settings-page"));
        // A Flickable holds its children in a content item, so the page's parent is that content
        // item and the grandparent is the Flickable that scrolls.
        QQuickItem* flick = page && page->parentItem() ? page->parentItem()->parentItem() : nullptr;
        // Items outside the page, such as a button in a dialog above it, are left where they are.
        if (!flick || !flick->property("contentY").isValid() || !page->isAncestorOf(item)) return;
        const qreal top = item->mapToItem(page, QPointF(0, 0)).y();
        const qreal bottom = top + item->height();
        const qreal y = flick->property("contentY").toReal();
        // Both edges already lie within the viewport, so the page keeps its position.
        if (top >= y && bottom <= y + flick->height()) return;
        // Places the item's bottom 24 pixels above the viewport's lower edge. With a viewport 600
        // high, a bottom at 900 scrolls to 324; a bottom at 140 would give -436 and is held at 0,
        // the top of the page.
        flick->setProperty("contentY", qMax(0.0, bottom - flick->height() + 24));
    }
    void clickItem(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        bringIntoView(item);
        // The condition is never true, so this runs the event loop for the whole 150 ms and lets
        // the scrolled page be laid out before the position is taken.
        spinUntil([] { return false; }, std::chrono::milliseconds(150));
        // Worked out after scrolling and waiting; a centre taken earlier would point to where the
        // item used to be.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), button, {}, centre.toPoint());
    }
    // Waits for the item to show, gives transitions another 250 ms, then clicks. It returns void
    // because googletest's ASSERT macros need that in a helper.
    void press(const QString& name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (item = shownItem(name)) != nullptr; })) << name.toStdString();
        spinUntil([] { return false; }, std::chrono::milliseconds(250));
        clickItem(item);
    }
    bool dialogOpen(const QString& name) const
    {
        // A popup's "opened" turns true once its enter transition has ended, so a click that
        // follows does not land on a dialog still moving. Several objects may bear the name; one
        // open is enough.
        return spinUntil([&] {
            if (!window()) return false;
            for (QObject* dialog : window()->findChildren<QObject*>(name))
                if (dialog->property("opened").toBool()) return true;
            return false;
        });
    }
    bool dialogGone(const QString& name) const
    {
        return spinUntil([&] {
            // Objects released with deleteLater() are not removed by merely processing events in a
            // nested wait, so their deletion is delivered here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!window()) return true;
            for (QObject* dialog : window()->findChildren<QObject*>(name))
                if (dialog->property("visible").toBool()) return false;
            return true;
        });
    }
    void openSettings()
    {
        press(QStringLiteral("settings-button"));
        ASSERT_TRUE(dialogOpen(QStringLiteral("settings-dialog")));
    }
    void closeSettings()
    {
        // Hides the dialog through its property instead of a click, so no button has to be in
        // view. The dialog must exist, which openSettings() has made sure of.
        find<QObject>(QStringLiteral("settings-dialog"))->setProperty("visible", false);
        ASSERT_TRUE(dialogGone(QStringLiteral("settings-dialog")));
    }
    // Hides the channel through its row's organize dialog.
    void hideThroughDialog(const QString& name)
    {
        // The chosen view must be one that shows the channel, since the row is looked for among
        // the rows on screen.
        QQuickItem* row = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (row = rowNamed(name)) != nullptr; }, std::chrono::seconds(30)))
            << name.toStdString();
        // A row of a list still being rebuilt may go under the click: click again.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            // Looked up anew on each attempt, because the row of the attempt before may have been
            // replaced in the meantime.
            ASSERT_TRUE(spinUntil([&] { return (row = rowNamed(name)) != nullptr; }, std::chrono::seconds(30)));
            clickItem(row, Qt::RightButton);
            opened = dialogOpen(QStringLiteral("organize-channel-dialog"));
        }
        ASSERT_TRUE(opened) << name.toStdString();
        press(QStringLiteral("organize-action-hide"));
        // Returns once the row has left the list, so hiding a second channel starts from the list
        // without the first.
        ASSERT_TRUE(spinUntil([&] { return rowNamed(name) == nullptr; }, std::chrono::seconds(30))) << name.toStdString();
    }
    // Searches the hidden entries alone. An empty key therefore means that the channel is not
    // hidden, or that there is no organization yet.
    QString entryKeyOf(const QString& name) const
    {
        const LiveOrganizationPtr organization = services().controller->organizer().currentOrganization();
        if (!organization) return {};
        for (const LiveEntryPtr& entry : organization->hiddenEntries())
            if (entry->name == name) return entry->key();
        return {};
    }
};

} // namespace

TEST_F(OrganizerCardInProgramTest, TheCardSwitchesRegroupsShowsHiddenChannelsAndResets)
{
    storeOrgCardSource();
    ASSERT_TRUE(start());
    window()->resize(1280, 800);
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    // A label that is the provider's own group shows that the list has loaded and is still
    // unorganized, the state the switch has to change.
    ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(QStringLiteral("Documentales")); },
                          std::chrono::seconds(30)));

    openSettings();
    press(QStringLiteral("organizer-switch"));
    ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(en.organizerGenreSports()); }, std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();
    // Checked without a wait: once the Sports genre shows, the provider's groups must already have
    // given way to the organizer's.
    EXPECT_FALSE(viewLabels().contains(QStringLiteral("Documentales")));
    EXPECT_EQ(storedSetting(QStringLiteral("organizer_enabled")), QStringLiteral("on"));
    ASSERT_TRUE(spinUntil([&] { return shownItem(QStringLiteral("organizer-corrections")) != nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("organizer-corrections")), QStringLiteral("No corrections · No hidden channels"));

    press(QStringLiteral("organizer-dim-country"));
    EXPECT_TRUE(spinUntil([&] { return viewLabels().contains(QStringLiteral("United States")); },
                          std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();
    // Back to genres, because the News view chosen further down exists in that grouping.
    press(QStringLiteral("organizer-dim-genre"));
    ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(en.organizerGenreNews()); }, std::chrono::seconds(30)));
    closeSettings();

    ASSERT_TRUE(spinUntil([&] { return organizerSettled(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(showView(en.organizerGenreNews()));
    hideThroughDialog(QStringLiteral("CNN International"));
    hideThroughDialog(QStringLiteral("BBC World News"));
    // The edits are written after the rows have changed, so the setting is waited for rather than
    // read at once.
    ASSERT_TRUE(spinUntil([&] { return storedSetting(editsKey()).has_value(); }));

    openSettings();
    // A hidden channel counts twice in this text, once as a correction and once as hidden, so two
    // hides read as 2 and 2.
    ASSERT_TRUE(spinUntil([&] {
        return textOf(QStringLiteral("organizer-corrections")) == QStringLiteral("2 corrections of yours · 2 hidden channels");
    })) << textOf(QStringLiteral("organizer-corrections")).toStdString();
    press(QStringLiteral("organizer-show-hidden"));
    ASSERT_TRUE(dialogOpen(QStringLiteral("organizer-hidden-dialog")));
    // The dialog's rows are named after the entry's key, which is read from the current
    // organization while the channel is still hidden.
    const QString cnn = entryKeyOf(QStringLiteral("CNN International"));
    ASSERT_FALSE(cnn.isEmpty());
    QQuickItem* cnnRow = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (cnnRow = shownItem(QStringLiteral("organizer-hidden-") + cnn)) != nullptr; }));
    // Searched for under the CNN row, so that the button of the same name in the BBC row is not
    // taken.
    clickItem(itemNamed(cnnRow, QStringLiteral("organizer-hidden-show")));
    // The program organizes the list again by itself; the row goes with the old organization.
    EXPECT_TRUE(spinUntil([&] { return shownItem(QStringLiteral("organizer-hidden-") + cnn) == nullptr; },
                          std::chrono::seconds(30)));
    // Showing one channel must leave the other hidden; this also leaves an edit for the reset
    // below to remove.
    EXPECT_FALSE(entryKeyOf(QStringLiteral("BBC World News")).isEmpty());
    press(QStringLiteral("organizer-hidden-close"));
    ASSERT_TRUE(dialogGone(QStringLiteral("organizer-hidden-dialog")));

    press(QStringLiteral("organizer-reset"));
    ASSERT_TRUE(dialogOpen(QStringLiteral("organizer-reset-dialog")));
    press(QStringLiteral("organizer-reset-confirm"));
    // The reset removes the stored setting itself; an empty set of edits left under the key would
    // fail here.
    EXPECT_TRUE(spinUntil([&] { return !storedSetting(editsKey()).has_value(); }));
    // With no edits and nothing hidden, the card offers neither button.
    EXPECT_TRUE(spinUntil([&] { return shownItem(QStringLiteral("organizer-reset")) == nullptr; }, std::chrono::seconds(30)));
    EXPECT_TRUE(spinUntil([&] { return shownItem(QStringLiteral("organizer-show-hidden")) == nullptr; },
                          std::chrono::seconds(30)));
    closeSettings();
    // No view is chosen again, so the rows have to come back in the list the home is already
    // showing.
    EXPECT_TRUE(spinUntil([&] { return rowNamed(QStringLiteral("BBC World News")) != nullptr; }, std::chrono::seconds(30)));
    EXPECT_NE(rowNamed(QStringLiteral("CNN International")), nullptr);
}

TEST_F(OrganizerCardInProgramTest, ARightClickOnALiveGalleryCardOpensTheOrganizeDialog)
{
    // The organizer is on from the start, so the cards are organized entries, and "enhanced"
    // selects the gallery.
    storeOrgCardSource(QStringLiteral("on"), QStringLiteral("enhanced"));
    ASSERT_TRUE(start());
    window()->resize(1280, 800);
    ASSERT_TRUE(spinUntil([&] { return organizerSettled(); }, std::chrono::seconds(30)));
    // The gallery may still rebuild its cards: the card is found again right before its click.
    const auto liveCard = [&]() -> QQuickItem* {
        for (QQuickItem* one : itemsNamed(window()->contentItem(), QStringLiteral("gallery-card"))) {
            const QPointF centre = one->mapToScene(QPointF(one->width() / 2, one->height() / 2));
            // Shelves also hold cards beyond the window's edges, where a click would reach
            // nothing, so the card's centre has to lie inside the window.
            if (one->isVisible() && one->property("liveChannel").toBool() && centre.x() > 0 &&
                centre.x() < window()->width() && centre.y() > 0 && centre.y() < window()->height())
                return one;
        }
        return nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return liveCard() != nullptr; }, std::chrono::seconds(30)));
    spinUntil([] { return false; }, std::chrono::milliseconds(500));
    // The pointer turns null if the gallery destroys the card, so the check below catches that
    // before the card is used.
    QPointer<QQuickItem> card = liveCard();
    ASSERT_TRUE(card);
    // Read before the click, while the card is known to exist, to compare with the dialog's title
    // later.
    const QString title = card->property("title").toString();
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    // Clicked directly instead of through clickItem(), whose 150 ms wait would give the gallery
    // time to replace the card.
    QTest::mouseClick(window(), Qt::RightButton, {}, centre.toPoint());
    ASSERT_TRUE(dialogOpen(QStringLiteral("organize-channel-dialog")));
    QObject* dialog = nullptr;
    // dialogOpen() tells only that one is open, so the open one is picked out here from the
    // objects of that name.
    for (QObject* one : window()->findChildren<QObject*>(QStringLiteral("organize-channel-dialog")))
        if (one->property("opened").toBool()) dialog = one;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), title);
    EXPECT_NE(shownItem(QStringLiteral("organize-action-hide")), nullptr);
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_TRUE(dialogGone(QStringLiteral("organize-channel-dialog")));
}

// The card off, on with counts and both buttons, the hidden-channels dialog with rows and
// empty, and the reset confirmation, at 1280x800 and 700 wide, in English and Arabic.
TEST_F(OrganizerCardInProgramTest, Screenshots)
{
    const QString out = qEnvironmentVariable(orgCardShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << orgCardShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(orgCardShotsChild)) {
        rerunTestUnderXvfb(orgCardShotsChild, QStringLiteral("OrganizerCardInProgramTest.Screenshots"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    storeOrgCardSource();
    ASSERT_TRUE(start());
    // Lowers the window's minimum size so that it cannot hold back the resize to 700.
    window()->setMinimumSize(QSize(600, 500));
    ChannelOrganizer& organizer = services().controller->organizer();
    // Takes one picture at each width and then goes back to 1280, so the clicks that follow meet
    // the same layout every time.
    const auto shoot = [&](const QString& name, const QString& bring) {
        for (const int width : {1280, 700}) {
            window()->resize(width, 800);
            spinUntil([&] { return window()->width() == width; });
            spinUntil([] { return false; }, std::chrono::milliseconds(300));
            // Scrolled after the resize, since the new width moves the items of the page.
            if (QQuickItem* item = shownItem(bring)) bringIntoView(item);
            saveWindowScreenshot(window(), out, name + (width == 1280 ? QStringLiteral("-wide") : QStringLiteral("-narrow")));
        }
        window()->resize(1280, 800);
        spinUntil([&] { return window()->width() == 1280; });
    };
    // English first, then Arabic in the same running program. Each round ends with the edits reset
    // and the organizer off, which is the state the next round's first picture needs.
    for (const QString& suffix : {QString(), QStringLiteral("-arabic")}) {
        if (!suffix.isEmpty()) runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
        // Taken after the language switch, so that showView() below compares with the labels now
        // on screen.
        const AppLocalizations& texts = lookupAppLocalizations(currentLocale());
        openSettings();
        shoot(QStringLiteral("organizer-card-off") + suffix, QStringLiteral("organizer-switch"));
        if (!organizer.enabled()) press(QStringLiteral("organizer-switch"));
        ASSERT_TRUE(spinUntil([&] { return organizerSettled(); }, std::chrono::seconds(30)));
        closeSettings();
        // showView() is repeated until the News view exists; it returns false while the label is
        // missing.
        ASSERT_TRUE(spinUntil([&] { return showView(texts.organizerGenreNews()); }, std::chrono::seconds(30)));
        hideThroughDialog(QStringLiteral("CNN International"));
        hideThroughDialog(QStringLiteral("BBC World News"));
        openSettings();
        ASSERT_TRUE(spinUntil([&] { return shownItem(QStringLiteral("organizer-show-hidden")) != nullptr; },
                              std::chrono::seconds(30)));
        shoot(QStringLiteral("organizer-card-on") + suffix, QStringLiteral("organizer-reset"));
        press(QStringLiteral("organizer-show-hidden"));
        ASSERT_TRUE(dialogOpen(QStringLiteral("organizer-hidden-dialog")));
        shoot(QStringLiteral("organizer-hidden-rows") + suffix, QString());
        // Shows every hidden channel again, which brings up the dialog's empty state for the next
        // picture.
        press(QStringLiteral("organizer-hidden-all"));
        ASSERT_TRUE(spinUntil([&] { return shownItem(QStringLiteral("organizer-no-hidden")) != nullptr; },
                              std::chrono::seconds(30)));
        shoot(QStringLiteral("organizer-hidden-empty") + suffix, QString());
        press(QStringLiteral("organizer-hidden-close"));
        ASSERT_TRUE(dialogGone(QStringLiteral("organizer-hidden-dialog")));
        // Show all left nothing to reset: hide one more.
        closeSettings();
        ASSERT_TRUE(spinUntil([&] { return showView(texts.organizerGenreNews()); }, std::chrono::seconds(30)));
        hideThroughDialog(QStringLiteral("CNN International"));
        openSettings();
        press(QStringLiteral("organizer-reset"));
        ASSERT_TRUE(dialogOpen(QStringLiteral("organizer-reset-dialog")));
        shoot(QStringLiteral("organizer-reset-dialog") + suffix, QString());
        press(QStringLiteral("organizer-reset-confirm"));
        ASSERT_TRUE(spinUntil([&] { return !storedSetting(editsKey()).has_value(); }));
        // Switches the organizer off again for the next round's picture of the card when off.
        press(QStringLiteral("organizer-switch"));
        ASSERT_TRUE(spinUntil([&] { return !organizer.enabled(); }));
        closeSettings();
    }
}
