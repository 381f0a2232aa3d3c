// The organize dialog's questions on screen: the real rules over a small organization, asked
// through the home's dialogs and answered by the QML that hosts them.
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/organize/channel_organizer.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/home/home_dialogs.h"
#include "app/stores/memory_store.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

namespace {

// The value under a key of an edits map, or an empty one.
template <class Map> auto organizeViewValue(const Map& map, const QString& key)
{
    // The map's find gives a pointer that is null for an absent key. The return type strips const
    // and reference, so both branches yield a value of their own and an absent key yields an empty
    // one instead of a dangling reference.
    const auto* found = map.find(key);
    return found ? *found : std::remove_cvref_t<decltype(*found)>();
}

ChannelPtr organizeViewChannel(const QString& name, const QString& group, int id)
{
    // Only name, group and URL are filled in. The id goes into the URL alone, so id 3 ends in
    // "/3.ts" and two channels with nearly the same name still have separate addresses.
    ChannelFields fields;
    fields.name = name;
    fields.group = group;
    fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(id);
    return Channel::create(fields);
}

class OrganizeDialogsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switch is stored before the first apply, so the list is organized from its first
        // pass.
        runTask(store->setString("organizer_enabled", "on"));
        // A fixed country keeps the result the same wherever the test runs.
        organizer->setCountrySource([] { return std::optional<QString>("US"); });
        // Tests refer to these by position through live(). The two ESPN channels, 0 and 2, end up
        // as one entry with two sources, while CNN at 1 and Zeta Uno at 3 stand alone.
        playlist = std::make_shared<const Playlist>(QList<ChannelPtr>{
            organizeViewChannel("US: ESPN HD", "USA | Deportes", 1),
            organizeViewChannel("CNN International", "News", 2),
            organizeViewChannel("US: ESPN", "US Sports", 3),
            organizeViewChannel("Zeta Uno", "Varios", 4),
        });
        const AppLocalizations& en = *appLocalizationsFor(u"en");
        // The first call leaves work running in the background. The same list is passed again with
        // the same arguments once that work has ended, so each test starts with a finished
        // organization.
        organizer->apply(playlist, "S1_key", nullptr, en, "S1");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a half-organized list.
        ASSERT_TRUE(spinUntil([&] { return !organizer->busy(); }, std::chrono::seconds(30)));
        organizer->apply(playlist, "S1_key", nullptr, en, "S1");
        dialogs.setOrganizer(organizer.get());
        view = std::make_unique<QmlWindow>(
            R"(AppWindow {
                   width: 1280
                   height: 800
                   OrganizeChannelDialogs { dialogs: testDialogs }
               })",
            [&](QQmlEngine& engine) {
                // The localization needs the window's engine, so it can only be made here. The
                // dialogs are published in the same callback because the QML above refers to them
                // by the name testDialogs.
                l10n = std::make_unique<AppL10nContext>(engine);
                engine.rootContext()->setContextProperty("testDialogs", &dialogs);
            });
    }

    const ChannelPtr& live(int i) const { return playlist->catalog().live[i]; }
    void open(int channel, bool withFavorite = false)
    {
        // Without the option the dialog has no favorite row. With it, the channel counts as not
        // yet a favorite and choosing the row calls a function that does nothing.
        std::optional<OrganizeFavoriteOption> favorite;
        if (withFavorite) favorite = OrganizeFavoriteOption{false, [] {}};
        // The question is started without waiting for its end, because the answer comes from
        // clicks the test makes after this method returns.
        startDetached(dialogs.showOrganizeChannelDialog(live(channel), favorite), "organize");
        ASSERT_TRUE(opened("organize-channel-dialog"));
    }
    bool opened(const QString& name) const
    {
        // The opened property of a Qt popup turns true only after its enter transition, so clicks
        // that follow do not land on a dialog still moving into place.
        return spinUntil([&] {
            QObject* dialog = view->find(name);
            return dialog && dialog->property("opened").toBool();
        });
    }
    bool closed(const QString& name) const
    {
        // A dialog that cannot be found does not count as closed: it must exist and be invisible.
        // A misspelled name therefore fails instead of passing.
        return spinUntil([&] {
            QObject* dialog = view->find(name);
            return dialog && !dialog->property("visible").toBool();
        });
    }
    // The items named with a prefix inside a dialog, in their order on screen.
    QStringList namesIn(const QString& dialog, const QString& prefix) const
    {
        // An absent dialog leaves the content null, and the walk then returns at once with an
        // empty list.
        QObject* popup = view->find(dialog);
        QQuickItem* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        QList<QQuickItem*> items;
        // A std::function is used because the lambda calls itself. Items that do not match are
        // still searched, so a named row may sit at any depth.
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item) return;
            if (item->objectName().startsWith(prefix) && item->isVisible()) items << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(content);
        // Child order follows the item tree, not the layout, so rows are sorted by their top edge
        // in the scene. Two items at the same height have no defined order between them, which
        // suits only lists stacked vertically.
        std::sort(items.begin(), items.end(), [&](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList names;
        for (QQuickItem* item : items)
            names << item->objectName();
        return names;
    }
    QQuickItem* part(const QString& dialog, const QString& name) const
    {
        // The search is limited to one dialog's content, so equal names elsewhere in the window
        // cannot be picked up. It looks once without waiting.
        QObject* popup = view->find(dialog);
        QQuickItem* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        return itemNamed(content, name);
    }
    void click(const QString& dialog, const QString& name)
    {
        QQuickItem* item = nullptr;
        // The assignment inside the condition keeps the item found by the last attempt, which is
        // the one clicked below. Waiting covers rows that appear only after the dialog has opened.
        ASSERT_TRUE(spinUntil([&] { return (item = part(dialog, name)) && item->isVisible(); })) << name.toStdString();
        view->settle();
        // The position is taken after the window has settled, since a layout change would move it.
        // An item 200 by 40 at (100, 60) in the scene is clicked at (200, 80).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Edits are decoded from the store on every call, so tests see what was really saved. The key
    // ends in the source id given to apply.
    ChannelEdits edits() const { return ChannelEdits::decode(store->getString("organizer_edits_S1")); }

    // Members are destroyed in reverse order, so the view goes first, while the dialogs it shows
    // still exist, and the dialogs go before the organizer they point to.
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::unique_ptr<ChannelOrganizer> organizer =
        std::make_unique<ChannelOrganizer>(store, std::make_shared<NoOrganizerProfileCache>());
    PlaylistPtr playlist;
    HomeDialogs dialogs;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<QmlWindow> view;
};

} // namespace

TEST_F(OrganizeDialogsViewTest, TheDialogListsItsActionsAndRenamesThroughTheTextDialog)
{
    open(0, true);
    // Comparing the whole list checks order and absence as well as presence. The sources line and
    // the split action belong to an entry with more than one source.
    EXPECT_EQ(namesIn("organize-channel-dialog", "organize-"),
              (QStringList{"organize-sources-info", "organize-action-favorite", "organize-action-rename",
                           "organize-action-move", "organize-action-hide", "organize-action-split",
                           "organize-action-merge"}));
    click("organize-channel-dialog", "organize-action-rename");
    ASSERT_TRUE(opened("organize-text-dialog"));
    auto* field = qobject_cast<QQuickItem*>(part("organize-text-dialog", "organize-text-field"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    // Blank does nothing on Save or Enter.
    field->setProperty("text", "   ");
    click("organize-text-dialog", "organize-text-save");
    // The click on Save may have moved the focus, and a key press goes to the focused item, so the
    // field takes it back before Enter.
    field->forceActiveFocus();
    QTest::keyClick(view->window(), Qt::Key_Return);
    // There is no change to wait for when nothing should happen, so settling gives a wrong close
    // the chance to show before the check.
    view->settle();
    EXPECT_TRUE(view->find("organize-text-dialog")->property("visible").toBool());
    field->setProperty("text", "  Deportes Uno ");
    field->forceActiveFocus();
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(closed("organize-text-dialog"));
    // The edit reaches the store some time after the dialog closes, hence the separate wait.
    ASSERT_TRUE(spinUntil([&] { return edits().rename().size() == 1; }));
    // The blanks around the typed name are trimmed: "  Deportes Uno " is stored as "Deportes Uno",
    // under the content key of the channel the dialog was opened on.
    EXPECT_EQ(organizeViewValue(edits().rename(), contentKey(*live(0))), "Deportes Uno");
}

TEST_F(OrganizeDialogsViewTest, TheMoveAndMergePickers)
{
    open(1);
    // CNN has a single source and no favorite option was passed, so the sources, favorite and
    // split rows are all missing.
    EXPECT_EQ(namesIn("organize-channel-dialog", "organize-"),
              (QStringList{"organize-action-rename", "organize-action-move", "organize-action-hide",
                           "organize-action-merge"}));
    click("organize-channel-dialog", "organize-action-move");
    ASSERT_TRUE(opened("organize-move-dialog"));
    const QStringList targets = namesIn("organize-move-dialog", "organize-target-");
    ASSERT_FALSE(targets.isEmpty());
    EXPECT_EQ(targets.first(), "organize-target-new");
    // Targets are named by category key, so the channel's present genre tells which row must be
    // the checked one.
    const QString own =
        organizer->organization()->entryOf(*live(1))->categoryKey(ChannelDimension::genre);
    QQuickItem* current = part("organize-move-dialog", "organize-target-" + own);
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->property("checked").toBool());
    EXPECT_FALSE(part("organize-move-dialog", "organize-target-genre:sports")->property("checked").toBool());
    click("organize-move-dialog", "organize-target-genre:sports");
    ASSERT_TRUE(spinUntil([&] { return !edits().move().isEmpty(); }));

    open(1);
    click("organize-channel-dialog", "organize-action-merge");
    ASSERT_TRUE(opened("organize-merge-dialog"));
    auto* search = part("organize-merge-dialog", "organize-merge-search");
    ASSERT_TRUE(search);
    // The letters typed further down go to whichever item has focus, so the search field must have
    // it first.
    EXPECT_TRUE(spinUntil([&] { return search->hasActiveFocus(); }));
    const QString zeta = organizer->organization()->entryOf(*live(3))->key();
    EXPECT_TRUE(spinUntil([&] { return part("organize-merge-dialog", "organize-merge-" + zeta) != nullptr; }));
    // This absence means something only because the wait above has shown that the list is filled;
    // on an empty list it would pass for the wrong reason.
    EXPECT_FALSE(part("organize-merge-dialog", "organize-merge-" + contentKey(*live(1)))) << "never itself";
    for (const char c : {'z', 'e', 't', 'a'})
        QTest::keyClick(view->window(), c);
    // The search field's own name starts with the same prefix, so two matches mean the field plus
    // the single remaining row, Zeta Uno.
    ASSERT_TRUE(spinUntil([&] { return namesIn("organize-merge-dialog", "organize-merge-").size() == 2; }))
        << namesIn("organize-merge-dialog", "organize-merge-").join(' ').toStdString();
    click("organize-merge-dialog", "organize-merge-" + zeta);
    ASSERT_TRUE(spinUntil([&] { return !edits().merge().isEmpty(); }));
    // A merge is stored from the channel's content key to the key of the entry it joins.
    EXPECT_EQ(organizeViewValue(edits().merge(), contentKey(*live(1))), zeta);
}

// In Arabic each row starts at the right, icon first, and the channel's Latin name in the title
// sits on the side of the dialog's icon.
TEST_F(OrganizeDialogsViewTest, InArabicRowsAndTitleStartAtTheRight)
{
    // Layout direction and remembered locale belong to the whole process. A destructor restores
    // them even when an ASSERT leaves the test early, so later tests do not run mirrored.
    struct OrganizeRowsLocaleReset {
        ~OrganizeRowsLocaleReset()
        {
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            forgetRememberedAppLocale();
        }
    } reset;
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    open(1);
    view->settle();
    QQuickItem* row = part("organize-channel-dialog", "organize-action-rename");
    ASSERT_NE(row, nullptr);
    const QQuickItem* content = row->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content && !content->childItems().isEmpty());
    const QQuickItem* icon = content->childItems().first();
    // Both centres are mapped to the scene, where mirroring has already taken effect, so the
    // comparison reflects what is on screen.
    const qreal iconCentre = icon->mapToScene(QPointF(icon->width() / 2, 0)).x();
    const qreal rowCentre = row->mapToScene(QPointF(row->width() / 2, 0)).x();
    EXPECT_GT(iconCentre, rowCentre);
    const QQuickItem* title = part("organize-channel-dialog", "reader-dialog-title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), live(1)->name());
    // The effective alignment is the one after mirroring. Qt aligns text without an explicit
    // alignment by its own direction, which would put a Latin name on the left even in an Arabic
    // layout.
    EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
}
