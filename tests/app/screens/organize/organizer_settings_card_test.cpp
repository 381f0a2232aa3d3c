// The organizer's settings card and hidden-channels dialog, offscreen, over the real organizer
// and a small live list in a memory store.
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/organize/channel_organizer.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/organize/organizer_settings_state.h"
#include "app/stores/memory_store.h"
#include "core/models/library_keys.h"
#include "tests/support/item_tree.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/qml_window.h"

namespace {

ChannelPtr orgCardChannel(const QString& name, const QString& group, int id)
{
    // The id appears in the URL only, so every channel of the list has its own address whatever
    // its name.
    ChannelFields fields;
    fields.name = name;
    fields.group = group;
    fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(id);
    return Channel::create(fields);
}

using OrgCardEdit = std::function<ChannelEdits(const ChannelEdits&)>;

// Names the output folder and also switches the screenshot test on: without it that test is
// skipped.
constexpr const char* orgCardUnitShotsVariable = "VEXILO_ORGANIZER_CARD_SHOTS";
// Marks the process that was started again for the screenshots, so that it takes them instead of
// starting yet another one.
constexpr const char* orgCardUnitShotsChild = "VEXILO_ORGANIZER_CARD_UNIT_SHOTS_CHILD";

// Holds the organizer's worker on its first read until released: the list stays "organizing".
class OrgCardHeldCache final : public OrganizerProfileCache {
public:
    // Blocks the calling worker in steps of 5 ms until the flag is set, then reports no stored
    // profiles. Nothing is ever written either, so no result carries over from one organizer to
    // the next.
    std::optional<ChannelProfileList> read(const QString&, const QList<ChannelPtr>&) const override
    {
        while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::nullopt;
    }
    void write(const QString&, const QList<ChannelPtr>&, const ChannelProfileList&) const override {}
    QCoro::Task<void> remove(QString) const override { co_return; }

    // Atomic because the test's thread sets it while the worker polls it.
    mutable std::atomic<bool> released{false};
};

class OrganizerSettingsCardTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The view goes first because its QML holds a plain pointer to the organizer.
        view.reset();
        // Without this the worker would stay in its read and the wait below would run its full 30
        // seconds.
        if (held) held->released = true;
        // The held worker ends before the organizer goes.
        if (organizer) spinUntil([&] { return !organizer->busy(); }, std::chrono::seconds(30));
        organizer.reset();
    }

    // A fresh organizer over a fresh store; `input` passes the list through it.
    void makeOrganizer(const std::optional<QString>& enabled, const std::optional<QString>& dimension, bool input,
                       bool hold = false)
    {
        // The old view shows the old organizer through a plain pointer, so it must be gone before
        // the organizer is replaced. Tests that call this in a loop depend on that.
        view.reset();
        // The test keeps its own reference to the held cache so that it can release it later;
        // without a hold this stays null.
        held = hold ? std::make_shared<OrgCardHeldCache>() : nullptr;
        store = std::make_shared<MemoryStore>();
        // An absent option leaves the setting unwritten, which is different from storing "off" and
        // lets a case run on the organizer's default.
        if (enabled) runTask(store->setString("organizer_enabled", *enabled));
        if (dimension) runTask(store->setString("organizer_dimension", *dimension));
        // The explicit conversion gives the two branches a common pointer type; shared pointers to
        // two unrelated derived classes have none.
        organizer = std::make_unique<ChannelOrganizer>(
            store, held ? std::shared_ptr<OrganizerProfileCache>(held) : std::make_shared<NoOrganizerProfileCache>());
        organizer->setCountrySource([] { return std::optional<QString>("US"); });
        // Tests pick channels by position: 0 and 2 are ESPN, 1 is CNN, 3 is Zeta Uno, 4 is BBC and
        // 5 is Cartoon Network.
        playlist = std::make_shared<const Playlist>(QList<ChannelPtr>{
            orgCardChannel("US: ESPN HD", "USA | Deportes", 1),
            orgCardChannel("CNN International", "News", 2),
            orgCardChannel("US: ESPN", "US Sports", 3),
            orgCardChannel("Zeta Uno", "Varios", 4),
            orgCardChannel("BBC World News", "News", 5),
            orgCardChannel("Cartoon Network", "Kids", 6),
        });
        // Without input the organizer has its settings but no list, so a test can look at that
        // state or start the first pass itself.
        if (input) reorganize();
    }
    // What the program does on the organizer's change: passes the list through it again.
    void reorganize()
    {
        // The first call starts the work and the second, with the same arguments, comes after it
        // has ended. Stored edits show in the organization only after such a round.
        const AppLocalizations& en = *appLocalizationsFor(u"en");
        organizer->apply(playlist, "S1_key", nullptr, en, "S1");
        ASSERT_TRUE(spinUntil([&] { return !organizer->busy(); }, std::chrono::seconds(30)));
        organizer->apply(playlist, "S1_key", nullptr, en, "S1");
    }
    void editAndReorganize(const OrgCardEdit& edit)
    {
        // The edit is a function from the present edits to new ones. The task runs to its end
        // first, so the round that follows already sees the saved result.
        runTask(organizer->editSource("S1", edit));
        reorganize();
    }
    void show(int width = 700, int windowWidth = 0)
    {
        // A window width of 0 means the card's width plus 40, which leaves 20 on each side: a card
        // of 700 stands in a window of 740.
        ChannelOrganizer* shown = organizer.get();
        // The card is wrapped in an item that mirrors itself and its children when the application
        // runs right to left, so the Arabic shots are laid out from the right.
        view = std::make_unique<QmlWindow>(
            "AppWindow { width: " + QByteArray::number(windowWidth ? windowWidth : width + 40) +
                "; height: 800\n"
                "Item { anchors.fill: parent\n"
                "LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft\n"
                "LayoutMirroring.childrenInherit: true\n"
                "OrganizerSettingsCard { objectName: \"card\"; x: 20; width: " +
                QByteArray::number(width) + "; organizer: testOrganizer } } }",
            [&, shown](QQmlEngine& engine) {
                // The localization exists only once the engine does, so a test can fix a locale
                // only after this method has run.
                l10n = std::make_unique<AppL10nContext>(engine);
                engine.rootContext()->setContextProperty("testOrganizer", shown);
            });
        ASSERT_NE(view->window(), nullptr);
        view->settle();
    }
    const ChannelPtr& live(int i) const { return playlist->catalog().live[i]; }
    // The key under which a channel's edits are stored. It needs the playlist, so it can be called
    // only after makeOrganizer.
    QString key(int i) const { return contentKey(*live(i)); }
    QQuickItem* shownItem(const QString& name) const
    {
        // The result is null for a missing view, an unknown name and a hidden item alike, so a
        // false from shown() does not tell these apart.
        QQuickItem* item = view ? visibleItemNamed(view->window()->contentItem(), name) : nullptr;
        return item && item->isVisible() ? item : nullptr;
    }
    bool shown(const QString& name) const { return shownItem(name) != nullptr; }
    void click(const QString& name)
    {
        QQuickItem* item = nullptr;
        // The lambda stores the item it finds, and settling afterwards lets the layout finish
        // before the click is aimed at it.
        ASSERT_TRUE(spinUntil([&] { return (item = shownItem(name)) != nullptr; })) << name.toStdString();
        view->settle();
        view->click(item);
    }
    bool opened(const QString& name) const
    {
        // Waits for the end of the enter transition, not merely for the dialog to become visible.
        return spinUntil([&] {
            QObject* dialog = view->find(name);
            return dialog && dialog->property("opened").toBool();
        });
    }
    bool gone(const QString& name) const
    {
        return spinUntil([&] {
            // Qt holds back deletions requested with deleteLater when events are only being
            // pumped, so they are delivered here by hand. A destroyed dialog and an invisible one
            // both count as gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QObject* dialog = view->find(name);
            return !dialog || !dialog->property("visible").toBool();
        });
    }
    ChannelEdits edits() const { return ChannelEdits::decode(store->getString("organizer_edits_S1")); }
    QString countsLine() const
    {
        // A missing line reads as an empty string, which is how the table of cases below expresses
        // that no counts are shown.
        QQuickItem* line = shownItem("organizer-corrections");
        return line ? line->property("text").toString() : QString();
    }
    // The hidden-channels dialog's row keys, top to bottom.
    QStringList hiddenRows() const
    {
        // Rows sit two levels below the list item, and the list's own name shares their prefix;
        // looking only at its grandchildren keeps the list itself out of the result.
        QList<QQuickItem*> rows;
        for (QQuickItem* item : itemsNamed(view->window()->contentItem(), "organizer-hidden-list"))
            for (QQuickItem* child : item->childItems())
                for (QQuickItem* row : child->childItems())
                    if (row->objectName().startsWith("organizer-hidden-") && row->isVisible()) rows << row;
        // The tree's order need not be the visual one, so rows are sorted by their position within
        // the list.
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QStringList keys;
        // What follows the prefix is the entry's key, so "organizer-hidden-abc" gives "abc", ready
        // to compare with the organization's keys.
        for (QQuickItem* row : rows)
            keys << row->objectName().mid(qsizetype(strlen("organizer-hidden-")));
        return keys;
    }

    // Replaced by every makeOrganizer call. The view is declared last so that it is also destroyed
    // first, before the localization and the organizer it uses.
    std::shared_ptr<MemoryStore> store;
    std::shared_ptr<OrgCardHeldCache> held;
    std::unique_ptr<ChannelOrganizer> organizer;
    PlaylistPtr playlist;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<QmlWindow> view;
};

} // namespace

TEST_F(OrganizerSettingsCardTest, WhatTheCardShowsFollowsTheOrganizer)
{
    // One row holds the stored settings, whether a list went through, an optional edit, and then
    // what the card must show for them.
    struct Case {
        const char* name;
        std::optional<QString> enabled;
        std::optional<QString> dimension;
        bool input;
        OrgCardEdit edit; // made after the list went through
        bool details;
        // Read only when the details are shown, so the row that is switched off leaves it blank.
        const char* checkedDimension;
        QString counts; // empty: no counts line
        bool showHidden;
        bool reset;
    };
    // The lambdas look up their keys when they are called, not here. That matters because no
    // playlist exists until makeOrganizer runs inside the loop.
    const auto hideCnn = [this](const ChannelEdits& e) { return e.withHidden(key(1), true); };
    const auto renameAndHide = [this](const ChannelEdits& e) {
        return e.withRename(key(5), QStringLiteral("Dibujos")).withHidden(key(1), true);
    };
    const auto renameOnly = [this](const ChannelEdits& e) { return e.withRename(key(5), QStringLiteral("Dibujos")); };
    // A hidden channel counts twice, as a correction and as a hidden channel: a rename together
    // with a hide gives 2 corrections and 1 hidden channel. Reset needs any correction, while the
    // hidden list needs a hidden channel.
    const Case cases[] = {
        {"off: the switch alone", QStringLiteral("off"), std::nullopt, true, {}, false, "", {}, false, false},
        {"no input: no counts, no buttons", QStringLiteral("on"), QStringLiteral("country"), false, {}, true,
         "country", {}, false, false},
        {"nothing edited", QStringLiteral("on"), std::nullopt, true, {}, true, "genre",
         "No corrections · No hidden channels", false, false},
        {"an unknown dimension reads as genre", QStringLiteral("on"), QStringLiteral("planet"), true, {}, true,
         "genre", "No corrections · No hidden channels", false, false},
        {"a rename: reset only", QStringLiteral("on"), QStringLiteral("quality"), true, renameOnly, true, "quality",
         "1 correction of yours · No hidden channels", false, true},
        {"a hide", QStringLiteral("on"), std::nullopt, true, hideCnn, true, "genre",
         "1 correction of yours · 1 hidden channel", true, true},
        {"both", QStringLiteral("on"), QStringLiteral("region"), true, renameAndHide, true, "region",
         "2 corrections of yours · 1 hidden channel", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own store and organizer, so edits from one row cannot leak into the
        // next.
        makeOrganizer(c.enabled, c.dimension, c.input);
        if (c.edit) editAndReorganize(c.edit);
        show();
        ASSERT_TRUE(shown("organizer-switch"));
        EXPECT_EQ(shownItem("organizer-switch")->property("checked").toBool(), c.enabled == QStringLiteral("on"));
        EXPECT_EQ(shown("organizer-details"), c.details);
        for (const char* dimension : {"genre", "language", "country", "quality", "type", "region"}) {
            const QString chip = QStringLiteral("organizer-dim-") + QLatin1String(dimension);
            EXPECT_EQ(shown(chip), c.details) << dimension;
            if (c.details) {
                // Each chip is compared with the expected one, so this proves both that the right
                // chip is checked and that the other five are not.
                EXPECT_EQ(shownItem(chip)->property("checked").toBool(), qstrcmp(dimension, c.checkedDimension) == 0)
                    << dimension;
            }
        }
        EXPECT_EQ(countsLine(), c.counts);
        EXPECT_EQ(shown("organizer-show-hidden"), c.showHidden);
        EXPECT_EQ(shown("organizer-reset"), c.reset);
        if (c.showHidden && c.reset) {
            // See-hidden first, in the reading direction.
            const QQuickItem* first = shownItem("organizer-show-hidden");
            const QQuickItem* second = shownItem("organizer-reset");
            // The two buttons may stand side by side or wrap onto two lines. At equal height the
            // first must be further left; otherwise it must be higher.
            EXPECT_LE(first->mapToScene({0, 0}).y(), second->mapToScene({0, 0}).y());
            if (first->mapToScene({0, 0}).y() == second->mapToScene({0, 0}).y()) {
                EXPECT_LT(first->mapToScene({0, 0}).x(), second->mapToScene({0, 0}).x());
            }
        }
    }
}

TEST_F(OrganizerSettingsCardTest, TheSwitchTheChipsAndTheOrganizingRow)
{
    // Starts switched off and without a list, with a cache that will hold the worker, so the
    // organizing state can be caught for certain later on.
    makeOrganizer(QStringLiteral("off"), std::nullopt, false, true);
    show();
    click("organizer-switch");
    // The click starts work that finishes later, so the organizer's state is awaited before the
    // store is read.
    ASSERT_TRUE(spinUntil([&] { return organizer->enabled(); }));
    EXPECT_EQ(store->getString("organizer_enabled"), QStringLiteral("on"));
    ASSERT_TRUE(spinUntil([&] { return shown("organizer-dim-genre"); }));

    // The first pass of the list shows the organizing row until its organization arrives.
    const AppLocalizations& en = *appLocalizationsFor(u"en");
    // Called directly and not through reorganize(), which would wait for a worker that is still
    // held.
    organizer->apply(playlist, "S1_key", nullptr, en, "S1");
    EXPECT_TRUE(organizer->computing());
    EXPECT_TRUE(spinUntil([&] { return shown("organizer-computing"); }));
    // From here the worker can finish. One pass is enough for the counts to appear, as there are
    // no edits to apply.
    held->released = true;
    ASSERT_TRUE(spinUntil([&] { return !organizer->busy(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(spinUntil([&] { return !shown("organizer-computing"); }));
    EXPECT_EQ(countsLine(), "No corrections · No hidden channels");

    click("organizer-dim-country");
    // The choice is awaited in the store first and on the chip second, since the two need not
    // change at the same moment.
    ASSERT_TRUE(spinUntil([&] { return store->getString("organizer_dimension") == QStringLiteral("country"); }));
    EXPECT_TRUE(spinUntil([&] { return shownItem("organizer-dim-country")->property("checked").toBool(); }));
    EXPECT_FALSE(shownItem("organizer-dim-genre")->property("checked").toBool());
    // The selected chip again changes nothing (a click does not toggle it off).
    click("organizer-dim-country");
    // Nothing is expected to change, so there is no condition to wait for; settling lets an
    // unwanted toggle show itself.
    view->settle();
    EXPECT_TRUE(shownItem("organizer-dim-country")->property("checked").toBool());
    EXPECT_EQ(store->getString("organizer_dimension"), QStringLiteral("country"));

    click("organizer-switch");
    ASSERT_TRUE(spinUntil([&] { return !organizer->enabled(); }));
    EXPECT_TRUE(spinUntil([&] { return !shown("organizer-details"); }));
}

TEST_F(OrganizerSettingsCardTest, TheChipsWrapAtANarrowWidth)
{
    makeOrganizer(QStringLiteral("on"), std::nullopt, true);
    // At 300 the six chips do not fit on one line.
    show(300);
    QQuickItem* card = view->item("card");
    QQuickItem* first = shownItem("organizer-dim-genre");
    QQuickItem* last = shownItem("organizer-dim-region");
    ASSERT_TRUE(card && first && last);
    // The last chip standing lower than the first is the proof that they wrapped.
    EXPECT_GT(last->mapToScene({0, 0}).y(), first->mapToScene({0, 0}).y());
    for (const char* dimension : {"genre", "language", "country", "quality", "type", "region"}) {
        QQuickItem* chip = shownItem(QStringLiteral("organizer-dim-") + QLatin1String(dimension));
        // The chip's rectangle is mapped into the card's coordinates so that it can be held
        // against the card's size. A chip from 220 to 310 would stick out of a card 300 wide; the
        // bottom edge checks that the card grew with the extra lines.
        const QRectF inCard = chip->mapRectToItem(card, QRectF(0, 0, chip->width(), chip->height()));
        EXPECT_GE(inCard.left(), 0) << dimension;
        EXPECT_LE(inCard.right(), card->width()) << dimension;
        EXPECT_LE(inCard.bottom(), card->height()) << dimension;
    }
}

TEST_F(OrganizerSettingsCardTest, ResetRemovesEveryEditOnlyOnYes)
{
    makeOrganizer(QStringLiteral("on"), std::nullopt, true);
    editAndReorganize([this](const ChannelEdits& e) {
        return e.withRename(key(5), QStringLiteral("Dibujos")).withHidden(key(1), true);
    });
    // Taken before any dialog opens, to show that both ways of backing out leave the edits exactly
    // as they were.
    const ChannelEdits before = edits();
    show();

    click("organizer-reset");
    ASSERT_TRUE(opened("organizer-reset-dialog"));
    click("organizer-reset-cancel");
    ASSERT_TRUE(gone("organizer-reset-dialog"));
    click("organizer-reset");
    ASSERT_TRUE(opened("organizer-reset-dialog"));
    // Escape is tried as well as the cancel button, because it closes the dialog by another path.
    view->press(Qt::Key_Escape);
    ASSERT_TRUE(gone("organizer-reset-dialog"));
    // A wrong removal could reach the store after the dialog has gone, so pending work runs before
    // the comparison.
    view->settle();
    EXPECT_EQ(edits(), before);
    EXPECT_TRUE(store->getString("organizer_edits_S1").has_value());

    click("organizer-reset");
    ASSERT_TRUE(opened("organizer-reset-dialog"));
    click("organizer-reset-confirm");
    // A confirmed reset removes the stored value altogether; an empty set of edits left under the
    // key would not satisfy this.
    ASSERT_TRUE(spinUntil([&] { return !store->getString("organizer_edits_S1").has_value(); }));
    // The buttons and counts are checked only after the list has gone through again without its
    // edits.
    reorganize();
    EXPECT_TRUE(spinUntil([&] { return !shown("organizer-reset") && !shown("organizer-show-hidden"); }));
    EXPECT_EQ(countsLine(), "No corrections · No hidden channels");
}

TEST_F(OrganizerSettingsCardTest, TheHiddenDialogShowsOneAgainThenAll)
{
    makeOrganizer(QStringLiteral("on"), std::nullopt, true);
    // Zeta Uno hidden on its own, then merged into BBC: BBC's entry is hidden with it. CNN is
    // hidden too, ESPN renamed and Cartoon Network moved.
    editAndReorganize([this](const ChannelEdits& e) {
        // Each call returns a new set of edits, so the chain builds up five: two hides, one merge,
        // one rename and one move.
        return e.withHidden(key(3), true)
            .withMerge(key(3), key(4))
            .withHidden(key(1), true)
            .withRename(key(0), QStringLiteral("Deportes"))
            .withMove(key(5), "genre", QStringLiteral("genre:news"));
    });
    const LiveOrganizationPtr organization = organizer->currentOrganization();
    ASSERT_TRUE(organization);
    // Three channels are out of sight in two entries, because Zeta Uno and BBC now share one.
    ASSERT_EQ(organization->hiddenEntries().size(), 2);
    const QString bbc = organization->entryOf(*live(4))->key();
    const QString cnn = organization->entryOf(*live(1))->key();
    ASSERT_EQ(organization->entryOf(*live(3))->key(), bbc);
    show();
    // All five edits count as corrections, but the hidden number counts entries, hence 2.
    EXPECT_EQ(countsLine(), "5 corrections of yours · 2 hidden channels");

    click("organizer-show-hidden");
    ASSERT_TRUE(opened("organizer-hidden-dialog"));
    view->settle();
    QStringList rows = hiddenRows();
    EXPECT_EQ(rows.size(), 2);
    // The keys are checked without regard to their order in the dialog.
    EXPECT_TRUE(rows.contains(bbc) && rows.contains(cnn)) << rows.join(' ').toStdString();
    EXPECT_TRUE(shown("organizer-hidden-all"));

    // Show on BBC's entry unhides its merged copy as well.
    QQuickItem* bbcRow = shownItem("organizer-hidden-" + bbc);
    ASSERT_TRUE(bbcRow);
    // Every row has a show button of the same name, so the search starts from BBC's row and not
    // from the window.
    QQuickItem* bbcShow = itemNamed(bbcRow, "organizer-hidden-show");
    ASSERT_TRUE(bbcShow && bbcShow->isEnabled());
    view->click(bbcShow);
    // The hide was stored under Zeta Uno's key, not BBC's. Clearing only the key of the entry on
    // screen would leave the merged copy hidden, and the entry with it.
    ASSERT_TRUE(spinUntil([&] { return !edits().hide().contains(key(4)) && !edits().hide().contains(key(3)); }));
    // Until the list is organized again the dialog shows what the organization holds.
    EXPECT_EQ(hiddenRows().size(), 2);
    reorganize();
    // Only CNN remains, and the open dialog picks that up without being opened again.
    EXPECT_TRUE(spinUntil([&] { return hiddenRows() == QStringList{cnn}; })) << hiddenRows().join(' ').toStdString();
    EXPECT_TRUE(organizer->currentOrganization()->entryOf(*live(3))->hidden == false);

    click("organizer-hidden-all");
    // Waits for the stored hides to be empty; CNN's was the last one left.
    ASSERT_TRUE(spinUntil([&] { return edits().hide().values().isEmpty(); }));
    reorganize();
    EXPECT_TRUE(spinUntil([&] { return shown("organizer-no-hidden"); }));
    EXPECT_FALSE(shown("organizer-hidden-all"));
    // Only the hidden set went.
    const ChannelEdits left = edits();
    // One rename, one merge and one move are left of the five edits, which is where the 3
    // corrections in the last check come from.
    EXPECT_EQ(left.rename().size(), 1);
    EXPECT_EQ(left.merge().size(), 1);
    EXPECT_EQ(left.move().size(), 1);
    click("organizer-hidden-close");
    // The card's own button is checked only after the dialog is out of the way.
    EXPECT_TRUE(gone("organizer-hidden-dialog"));
    EXPECT_TRUE(spinUntil([&] { return !shown("organizer-show-hidden"); }));
    EXPECT_EQ(countsLine(), "3 corrections of yours · No hidden channels");
}

TEST_F(OrganizerSettingsCardTest, ShowAllKeepsEveryOtherKindOfEdit)
{
    // The function under test works on edits alone, so no organizer or list is made and the keys
    // can be plain letters. Every kind of edit is present, with two hides to show that the whole
    // set is cleared.
    const ChannelEdits edits = ChannelEdits()
                                   .withRename("a", QStringLiteral("A"))
                                   .withHidden("b", true)
                                   .withHidden("c", true)
                                   .withMove("d", "genre", QStringLiteral("genre:news"))
                                   .withSeparated("e", {"e", "f"}, std::nullopt)
                                   .withMerge("g", "a");
    const ChannelEdits shownAll = organizerEditsShowingAll(edits);
    EXPECT_TRUE(shownAll.hide().values().isEmpty());
    EXPECT_EQ(shownAll.rename(), edits.rename());
    EXPECT_EQ(shownAll.move(), edits.move());
    EXPECT_EQ(shownAll.split(), edits.split());
    EXPECT_EQ(shownAll.merge(), edits.merge());
    // When hides were the only edits, nothing may remain, so the result has to count as empty.
    EXPECT_EQ(organizerEditsShowingAll(ChannelEdits().withHidden("b", true)).isEmpty(), true);
}

TEST_F(OrganizerSettingsCardTest, AForgottenSourceTakesTheCountsAndActionsAway)
{
    makeOrganizer(QStringLiteral("on"), std::nullopt, true);
    // A hidden channel is needed so that the counts, both buttons and the dialog's list have
    // something to lose.
    editAndReorganize([this](const ChannelEdits& e) { return e.withHidden(key(1), true); });
    show();
    click("organizer-show-hidden");
    ASSERT_TRUE(opened("organizer-hidden-dialog"));
    EXPECT_TRUE(shown("organizer-hidden-all"));

    // The removed playlist's input goes with it: nothing is left to count or to show again.
    runTask(organizer->forgetSource("S1"));
    // Only this first change is awaited; the checks after it expect the rest of the card and the
    // dialog to have changed along with it.
    EXPECT_TRUE(spinUntil([&] { return !shown("organizer-corrections"); }));
    EXPECT_FALSE(shown("organizer-show-hidden"));
    EXPECT_FALSE(shown("organizer-reset"));
    EXPECT_TRUE(shown("organizer-no-hidden"));
    EXPECT_FALSE(shown("organizer-hidden-all"));
    // The chips stay because the chosen dimension is a setting of the organizer and does not
    // depend on a source.
    EXPECT_TRUE(shown("organizer-dim-genre"));
}

// The card while the list is being organized, at a wide and a narrow dialog's width, in English
// and Arabic (the rest is shot inside the program).
TEST_F(OrganizerSettingsCardTest, Screenshots)
{
    const QString out = qEnvironmentVariable(orgCardUnitShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << orgCardUnitShotsVariable << " to an output folder";
    // The first process only starts the test again under a virtual display and then returns. The
    // second finds the marker set and goes on to take the pictures.
    if (!qEnvironmentVariableIsSet(orgCardUnitShotsChild)) {
        rerunTestUnderXvfb(orgCardUnitShotsChild, QStringLiteral("OrganizerSettingsCardTest.Screenshots"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    for (const char* language : {"en", "ar"}) {
        for (const auto& [width, name] : {std::pair{640, "wide"}, std::pair{380, "narrow"}}) {
            // Holding the worker keeps the organizing row on screen for as long as the picture
            // needs. The list is not passed through here, as that would wait for the held worker.
            makeOrganizer(QStringLiteral("on"), QStringLiteral("country"), false, true);
            const AppLocalizations& texts = *appLocalizationsFor(QString::fromLatin1(language));
            organizer->apply(playlist, "S1_key", nullptr, texts, "S1");
            show(width, width + 40);
            // Comes after show(), which creates the localization; the texts given to apply are
            // already in the same language.
            l10n->setFixedLocale(AppLocale::fromTag(QString::fromLatin1(language)));
            ASSERT_TRUE(spinUntil([&] { return shown("organizer-computing"); }));
            view->settle();
            // The width and language make up the file name, for example
            // "organizer-card-organizing-narrow-arabic"; English adds no suffix.
            saveWindowScreenshot(view->window(), out,
                                 QStringLiteral("organizer-card-organizing-%1%2")
                                     .arg(QLatin1String(name), QLatin1String(language[0] == 'a' ? "-arabic" : "")));
            // TearDown releases only the cache held last, so each round has to let go of its own
            // worker before the next one replaces the cache.
            held->released = true;
        }
    }
}
