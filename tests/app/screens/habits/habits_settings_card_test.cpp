// The viewing-habits card, offscreen, over the real controller and a store file in a temp folder.
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/habits/viewing_habits_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/stores/file_key_value_store.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"
#include "tests/support/temp_dir.h"

namespace {

// Two sources with one entry each, so that erasing A can be told from erasing everything: B has to
// remain. The text is compact, with no spaces, because a later check compares what is left of it
// as an exact string.
const char* const habitsCardLog = R"({"A":[{"k":"live:1","t":"2026-03-04T19:00:00.000Z"}],)"
                                  R"("B":[{"k":"live:2","t":"2026-03-04T19:00:00.000Z"}]})";

class HabitsSettingsCardTest : public TempDirTest {
protected:
    std::shared_ptr<FileKeyValueStore> store;
    std::shared_ptr<ViewingHabitsController> habits;
    // Declared last so that it is destroyed first: the window's QML holds a bare pointer to the
    // controller in habits.
    std::unique_ptr<QmlWindow> view;
    // Counts the calls of show() and numbers their files: the first call opens settings1.json, the
    // second settings2.json.
    int shown_ = 0;

    void TearDown() override
    {
        // The window goes before the base class tears down, while the controller and the store it
        // shows still exist.
        view.reset();
        TempDirTest::TearDown();
    }

    // Two cards on one controller, both at the narrow dialog's width.
    void show(const std::optional<QString>& enabled, const QString& sourceId)
    {
        // A new file for each window: a case starts from nothing.
        store = runTask(FileKeyValueStore::open(path(QStringLiteral("settings%1.json").arg(++shown_))));
        // The log and the setting are written before the controller is built, so it never meets an
        // empty store that fills up later.
        runTask(store->setString(QString::fromLatin1(ViewingHabitsController::logKey),
                                 QString::fromLatin1(habitsCardLog)));
        // nullopt leaves the key absent, which is a different case from storing any text; the
        // controller has to read absence as on.
        if (enabled)
            runTask(store->setString(QString::fromLatin1(ViewingHabitsController::enabledKey), *enabled));
        // This replaces the previous controller, so a test that calls show() again must drop its
        // old window first.
        habits = std::make_shared<ViewingHabitsController>(store);
        ViewingHabitsController* controller = habits.get();
        // sourceId is pasted between quotes into the QML text without escaping, so it must hold no
        // quote or backslash. The object names "first" and "second" are what inCard() looks up.
        view = std::make_unique<QmlWindow>(
            "Window { width: 700; height: 800\n"
            "Column { width: 320; spacing: 8\n"
            "HabitsSettingsCard { objectName: \"first\"; width: parent.width; habits: habitsController; "
            "sourceId: \"" +
                sourceId.toUtf8() +
                "\" }\n"
                "HabitsSettingsCard { objectName: \"second\"; width: parent.width; habits: habitsController; "
                "sourceId: \"" +
                sourceId.toUtf8() + "\" } } }",
            [controller](QQmlEngine& engine) {
                new AppL10nContext(engine, &engine);
                // The QML text above binds to this name. A context property takes no ownership, so
                // the fixture has to keep the controller alive as long as the window.
                engine.rootContext()->setContextProperty(QStringLiteral("habitsController"), controller);
            });
        ASSERT_NE(view->window(), nullptr);
        view->settle();
    }
    // Looks up the card first and then the item inside it, since both cards hold items with the
    // same names.
    QQuickItem* inCard(const char* card, const QString& name) const
    {
        return itemNamed(view->item(QString::fromLatin1(card)), name);
    }
    // False both for an item that was never created and for one that is hidden, by itself or by a
    // parent. A misspelt name would also give false, so the tests check the same names for true
    // elsewhere.
    bool shown(const char* card, const QString& name) const
    {
        QQuickItem* item = inCard(card, name);
        return item && item->isVisible();
    }
    void click(const char* card, const QString& name)
    {
        QQuickItem* item = inCard(card, name);
        ASSERT_TRUE(item && item->isVisible()) << name.toStdString();
        view->click(item);
        view->settle();
    }
    // Asks the open store object, whose answer can be ahead of the file; onDisk() is the check for
    // the file.
    std::optional<QString> stored(const char* key) const
    {
        return store->getString(QString::fromLatin1(key));
    }
    // Whether the store file comes to hold this, its saves running on a worker.
    bool onDisk(const char* key, const std::optional<QString>& expected) const
    {
        // Each try opens the file afresh, so the answer can't come from the memory of the store
        // under test. An expected nullopt means that the key is gone.
        return spinUntil([&] {
            const auto reread = runTask(FileKeyValueStore::open(store->file()));
            return reread->getString(QString::fromLatin1(key)) == expected;
        });
    }
};

} // namespace

TEST_F(HabitsSettingsCardTest, TheEraseButtonShowsOnlyWhileOnWithASourceThatHasALog)
{
    struct Case {
        std::optional<QString> enabled;
        QString sourceId;
        bool button;
    };
    const Case cases[] = {
        {QStringLiteral("false"), QStringLiteral("A"), false}, // off: the switch alone
        {std::nullopt, QString(), false},                      // on, no source selected
        {std::nullopt, QStringLiteral("C"), false},            // on, a source with no log
        {QStringLiteral("yes"), QStringLiteral("A"), true},    // any other text reads as on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceId.toStdString() + " " + c.enabled.value_or("absent").toStdString());
        show(c.enabled, c.sourceId);
        ASSERT_TRUE(shown("first", "habits-switch"));
        // An absent setting compares as unequal to "false", just as "yes" does, so both expect the
        // controller to be on.
        ASSERT_EQ(habits->enabled(), c.enabled != QStringLiteral("false"));
        EXPECT_EQ(inCard("first", "habits-switch")->property("checked").toBool(), habits->enabled());
        EXPECT_EQ(shown("first", "habits-clear"), c.button);
        EXPECT_FALSE(shown("first", "habits-cleared-notice"));
        // Closes the window before the next round's show() replaces the controller it points to.
        view.reset();
    }
}

TEST_F(HabitsSettingsCardTest, ErasingForgetsTheSourceThenTheNoticeShowsAndBothCardsLoseTheButton)
{
    show(std::nullopt, QStringLiteral("A"));
    // The second card has to show its button beforehand, or its absence after the press would
    // prove nothing.
    ASSERT_TRUE(shown("second", "habits-clear"));
    click("first", "habits-clear");
    // Erasing finishes later than the click. The notice marks its end, so the checks below must
    // come after this wait.
    ASSERT_TRUE(spinUntil([&] { return shown("first", "habits-cleared-notice"); }));
    EXPECT_FALSE(shown("first", "habits-clear"));
    EXPECT_FALSE(shown("second", "habits-clear"));
    // Only the card that was pressed speaks.
    EXPECT_FALSE(shown("second", "habits-cleared-notice"));
    EXPECT_FALSE(habits->hasData(QStringLiteral("A")));
    EXPECT_TRUE(habits->hasData(QStringLiteral("B")));
    EXPECT_TRUE(onDisk(ViewingHabitsController::logKey,
                       QStringLiteral(R"({"B":[{"k":"live:2","t":"2026-03-04T19:00:00.000Z"}]})")));

    // The last log gone, the setting goes with it.
    runTask(habits->clear(QStringLiteral("B")));
    EXPECT_TRUE(onDisk(ViewingHabitsController::logKey, std::nullopt));
}

TEST_F(HabitsSettingsCardTest, TheSwitchOffErasesEveryLogAndOnRemovesTheSetting)
{
    show(std::nullopt, QStringLiteral("A"));
    click("first", "habits-switch");
    // The setting is absent at the start, so the first click turns the habits off.
    ASSERT_TRUE(spinUntil([&] { return !habits->enabled(); }));
    EXPECT_FALSE(shown("first", "habits-clear"));
    EXPECT_FALSE(inCard("second", "habits-switch")->property("checked").toBool());
    EXPECT_FALSE(shown("second", "habits-clear"));
    EXPECT_EQ(stored(ViewingHabitsController::enabledKey), QStringLiteral("false"));
    EXPECT_TRUE(onDisk(ViewingHabitsController::enabledKey, QStringLiteral("false")));
    EXPECT_TRUE(onDisk(ViewingHabitsController::logKey, std::nullopt));

    // Pressed in the other card this time, and read back from the first: both switches follow the
    // controller and not their own clicks.
    click("second", "habits-switch");
    ASSERT_TRUE(spinUntil([&] { return habits->enabled(); }));
    EXPECT_TRUE(inCard("first", "habits-switch")->property("checked").toBool());
    // On is stored as no setting at all, so the key has to vanish instead of changing to another
    // text.
    EXPECT_TRUE(onDisk(ViewingHabitsController::enabledKey, std::nullopt));
    // On again starts with nothing noted.
    EXPECT_FALSE(shown("first", "habits-clear"));
}

TEST_F(HabitsSettingsCardTest, TextsWrapAtTheNarrowWidthAndTheSwitchStaysInside)
{
    show(std::nullopt, QStringLiteral("A"));
    QQuickItem* card = view->item(QStringLiteral("first"));
    QQuickItem* toggle = inCard("first", "habits-switch");
    QQuickItem* subtitle = inCard("first", "habits-switch-subtitle");
    ASSERT_TRUE(card && toggle && subtitle);
    // An item's position is relative to its parent, so the rectangle is mapped into the card's
    // coordinates before it is compared with the card's edges.
    const QRectF inCardRect = toggle->mapRectToItem(card, QRectF(0, 0, toggle->width(), toggle->height()));
    EXPECT_GE(inCardRect.left(), 0);
    EXPECT_LE(inCardRect.right(), card->width());
    // More than one line, none wider than the item: the text wraps and doesn't run out at the
    // side.
    EXPECT_GT(subtitle->property("lineCount").toInt(), 1);
    EXPECT_LE(subtitle->property("contentWidth").toReal(), subtitle->width());
    QQuickItem* button = inCard("first", "habits-clear");
    const QRectF buttonRect = button->mapRectToItem(card, QRectF(0, 0, button->width(), button->height()));
    // The card must be tall enough for its wrapped texts and the button below them.
    EXPECT_LE(buttonRect.bottom(), card->height());
}
