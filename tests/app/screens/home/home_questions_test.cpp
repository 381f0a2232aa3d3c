// The home's questions and banners on screen: the offers and the view choice over a real home
// state and application controller, shown by the QML that hosts them.
#include <QAccessible>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/device/motion_policy.h"
#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/home_dialogs.h"
#include "app/window/button_enter_keys.h"
#include "core/sources/m3u_url_source.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

namespace {

bool homeQuestionsOpened(const QmlWindow& view, const QString& name)
{
    // The dialog is looked up again at each try because it may not exist yet. A popup's "opened"
    // turns true only when its opening transition is over, later than "visible", so a click after
    // this wait does not meet a moving dialog.
    return spinUntil([&] {
        QObject* dialog = view.find(name);
        return dialog && dialog->property("opened").toBool();
    });
}

bool homeQuestionsClosed(const QmlWindow& view, const QString& name)
{
    // A dialog counts as closed when it is gone or when it is no longer visible. Its "visible"
    // stays true through the closing transition, so waiting for "opened" to turn false would end
    // too early.
    return spinUntil([&] {
        QObject* dialog = view.find(name);
        return !dialog || !dialog->property("visible").toBool();
    });
}

// A click in the window's corner, outside any dialog.
void homeQuestionsClickOutside(const QmlWindow& view)
{
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(5, 5));
}

// An item inside one dialog (both offers have the kit's texts).
QQuickItem* homeQuestionsPart(const QmlWindow& view, const QString& dialog, const QString& name)
{
    // A popup is not an item itself, so the search starts at its content item. The result is null
    // while the dialog or the named part does not exist; the tests wait for the dialog to open
    // before they use it.
    QObject* popup = view.find(dialog);
    QQuickItem* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? content->findChild<QQuickItem*>(name) : nullptr;
}

std::shared_ptr<const M3uUrlSource> homeQuestionsSource(const AppController& controller, const QString& id)
{
    // Searched again at each call, so that a check made after an answer sees the source as the
    // controller holds it then. The result is null for an unknown id and for a source of another
    // kind.
    for (const PlaylistSourcePtr& source : controller.sources())
        if (source->id() == id) return std::dynamic_pointer_cast<const M3uUrlSource>(source);
    return nullptr;
}

} // namespace

// Replaces the scripted dialogs of the base fixture with the real ones. A rebuild of the home
// raises a question, the QML shows it, and a click there carries the answer back to the home,
// which stores it through the controller.
class HomeQuestionsTest : public HomeControllerTest {
protected:
    // The real dialogs: the questions go to the QML that listens.
    HomeDialogs realDialogs;
    // Members are destroyed in reverse order, so the window goes before the dialogs declared above
    // it.
    std::unique_ptr<QmlWindow> view;

    HomeServices homeServices() override
    {
        HomeServices s = HomeControllerTest::homeServices();
        // The home gets the address of the fixture's member, so the override has to be in place
        // before the home is constructed.
        s.dialogs = &realDialogs;
        return s;
    }

    PlaylistSourcePtr panelLink(const QString& id, const QString& type) const
    {
        // The type in the address decides the offer: "m3u" is a basic list that can be exchanged
        // for the complete one, "m3u_plus" is already complete and can only be offered the panel's
        // guide.
        return std::make_shared<M3uUrlSource>(
            id, QStringLiteral("Lista ") + id,
            server.url(QStringLiteral("/get.php?username=u&password=p&type=") + type).toString());
    }

    // The home with its questions' host on screen before its first rebuild.
    void showHome(const QList<PlaylistSourcePtr>& sources, int width = 1280)
    {
        // One route serves the panel links of both types, so accepting the complete list reloads
        // the same three channels.
        server.route("/get.php", HttpResponse::text(channelList(3)));
        // The first source is the selected one, so the list of sources must not be empty.
        storeSources(sources, sources.first()->id());
        make();
        runTask(controller->init());
        ASSERT_TRUE(settled(PlaylistPhase::loaded));
        home = std::make_unique<HomeController>(homeServices());
        HomeController* state = home.get();
        view = std::make_unique<QmlWindow>("AppWindow { width: " + QByteArray::number(width) +
                                               "; height: 800; HomeQuestions { home: homeState } }",
                                           [state](QQmlEngine& engine) {
                                               new AppL10nContext(engine, &engine);
                                               engine.rootContext()->setContextProperty(
                                                   QStringLiteral("homeState"), state);
                                           });
        ASSERT_NE(view->window(), nullptr);
        // Started only once the QML is listening. Without a listener the dialogs give an empty
        // answer at once, and the home would not repeat that question for as long as it lives.
        home->start();
        turn();
    }

    // Answers one question by a click and returns when its dialog is closed. A failed assertion in
    // here leaves only this helper, so the test itself goes on with its next line.
    void answer(const QString& dialog, const QString& button)
    {
        ASSERT_TRUE(homeQuestionsOpened(*view, dialog)) << dialog.toStdString();
        view->settle();
        view->click(view->item(button));
        ASSERT_TRUE(homeQuestionsClosed(*view, dialog));
        // Lets the home take the answer and move on to its next question.
        turn();
    }
};

// Goes through the whole chain in one run: the complete list for "a", then for "b", the guide for
// "a", and the view choice. Each answer removes the condition that held back the next question, so
// the steps cannot change places.
TEST_F(HomeQuestionsTest, TheOffersAndTheViewChoiceAreAskedInTurnAndTheirAnswersStored)
{
    showHome({panelLink("a", "m3u"), panelLink("b", "m3u")});

    // The first source's offer; a click outside leaves it open.
    ASSERT_TRUE(homeQuestionsOpened(*view, "complete-list-dialog"));
    view->settle();
    EXPECT_EQ(
        homeQuestionsPart(*view, "complete-list-dialog", "reader-dialog-title")->property("text").toString(),
        texts->homeCompleteListTitle());
    EXPECT_EQ(
        homeQuestionsPart(*view, "complete-list-dialog", "reader-dialog-text")->property("text").toString(),
        texts->homeCompleteListBody("Lista a"));
    EXPECT_EQ(view->item("complete-list-keep")->property("text").toString(), texts->homeCompleteListKeep());
    homeQuestionsClickOutside(*view);
    view->settle();
    EXPECT_TRUE(view->find("complete-list-dialog")->property("visible").toBool());
    answer("complete-list-dialog", "complete-list-accept");
    // Accepting changes the link and loads the list again, so the source is read after that load.
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    EXPECT_TRUE(homeQuestionsSource(*controller, "a")->url().contains("type=m3u_plus"));

    // Then the second's, kept as it is.
    ASSERT_TRUE(homeQuestionsOpened(*view, "complete-list-dialog"));
    view->settle();
    EXPECT_EQ(
        homeQuestionsPart(*view, "complete-list-dialog", "reader-dialog-text")->property("text").toString(),
        texts->homeCompleteListBody("Lista b"));
    answer("complete-list-dialog", "complete-list-keep");
    // The refusal is kept on the source. That is what ends its offer, while its link stays basic.
    EXPECT_TRUE(homeQuestionsSource(*controller, "b")->keepBasicList());

    // The panel's guide of the selected source, declined.
    ASSERT_TRUE(homeQuestionsOpened(*view, "panel-guide-dialog"));
    view->settle();
    EXPECT_EQ(
        homeQuestionsPart(*view, "panel-guide-dialog", "reader-dialog-text")->property("text").toString(),
        texts->homePanelGuideBody("Lista a"));
    EXPECT_EQ(view->item("panel-guide-accept")->property("text").toString(), texts->homePanelGuideAccept());
    homeQuestionsClickOutside(*view);
    view->settle();
    EXPECT_TRUE(view->find("panel-guide-dialog")->property("visible").toBool());
    answer("panel-guide-dialog", "panel-guide-decline");
    // A stored false is not the same as an empty value: the guide was declined, not left open. A
    // plain check for false would not tell the two apart.
    EXPECT_EQ(homeQuestionsSource(*controller, "a")->panelGuide(), std::optional<bool>(false));

    // Last, the view choice: the confirm button has the focus; a card chooses, outside does not
    // close, confirm stores.
    ASSERT_TRUE(homeQuestionsOpened(*view, "home-view-dialog"));
    view->settle();
    EXPECT_EQ(view->focused(), view->item("home-view-confirm"));
    EXPECT_TRUE(view->item("home-view-enhanced")->property("selected").toBool());
    // A click on a card only selects it; storing waits for the confirm button.
    view->click(view->item("home-view-classic"));
    homeQuestionsClickOutside(*view);
    view->settle();
    EXPECT_TRUE(view->find("home-view-dialog")->property("visible").toBool());
    EXPECT_TRUE(view->item("home-view-classic")->property("selected").toBool());
    EXPECT_FALSE(view->item("home-view-enhanced")->property("selected").toBool());
    view->click(view->item("home-view-confirm"));
    ASSERT_TRUE(spinUntil([&] { return controller->homeView() == HomeViewStyle::classic; }));
    EXPECT_EQ(store->getString("home_view"), std::optional<QString>("classic"));
    // Answered for good: a later rebuild asks nothing.
    ASSERT_TRUE(spinUntil([&] { return !view->find("home-view-dialog"); }));
    // The old dialog has to be gone before this rebuild. Otherwise the lookup below could find it
    // while it closes and take it for a new question.
    home->markDirty();
    turn();
    EXPECT_FALSE(view->find("home-view-dialog"));
}

TEST_F(HomeQuestionsTest, AnOfferClosedWithEscapeStoresNothing)
{
    showHome({panelLink("a", "m3u")});
    ASSERT_TRUE(homeQuestionsOpened(*view, "complete-list-dialog"));
    view->settle();
    // Escape closes an offer, which a click outside does not.
    view->press(Qt::Key_Escape);
    ASSERT_TRUE(homeQuestionsClosed(*view, "complete-list-dialog"));
    turn();
    const auto a = homeQuestionsSource(*controller, "a");
    EXPECT_FALSE(a->keepBasicList());
    // "type=m3u" is also the beginning of "type=m3u_plus", so a plain search would accept the
    // complete link too. The value must be followed by "&" or end the address.
    EXPECT_TRUE(a->url().contains("type=m3u&") || a->url().endsWith("type=m3u"));
    // Still offered, so the view choice waits.
    EXPECT_TRUE(controller->sourceOfferingCompleteList());
    EXPECT_FALSE(view->find("home-view-dialog"));
}

TEST_F(HomeQuestionsTest, TheViewChoiceClosedWithoutConfirmingStoresEnhanced)
{
    // A plain list from a path other than the panel's brings no offers, so the view choice is the
    // first question.
    server.route("/list.m3u", HttpResponse::text(channelList(3)));
    showHome({link("a", "/list.m3u")});
    ASSERT_TRUE(homeQuestionsOpened(*view, "home-view-dialog"));
    view->settle();
    // Selected but not confirmed: the Escape that follows must drop this choice, not store it.
    view->click(view->item("home-view-classic"));
    view->press(Qt::Key_Escape);
    // Waits for whatever value is stored, so a wrong one shows up in the comparison below and not
    // as a time-out.
    ASSERT_TRUE(spinUntil([&] { return store->getString("home_view").has_value(); }));
    EXPECT_EQ(store->getString("home_view"), std::optional<QString>("enhanced"));
    EXPECT_FALSE(controller->needsHomeViewChoice());
}

// The dialog alone, at the two widths around its breakpoint.
TEST(HomeViewChoiceDialog, CardsStackBelow760AndStandSideBySideWithEqualHeightsFrom760)
{
    for (const int width : {759, 760}) {
        SCOPED_TRACE(width);
        QmlWindow view("AppWindow { width: " + QByteArray::number(width) +
                           "; height: 900; property string answer: \"none\"\n"
                           "HomeViewChoiceDialog { id: d; onFinished: (style) => answer = style }\n"
                           "Component.onCompleted: d.open() }",
                       [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
        ASSERT_TRUE(homeQuestionsOpened(view, "home-view-dialog"));
        view.settle();
        QQuickItem* enhanced = view.item("home-view-enhanced");
        QQuickItem* classic = view.item("home-view-classic");
        ASSERT_TRUE(enhanced && classic);
        // The top left corners in scene coordinates, so the gaps below do not depend on how the
        // cards are nested.
        const QPointF e = enhanced->mapToScene(QPointF());
        const QPointF c = classic->mapToScene(QPointF());
        if (width < 760) {
            EXPECT_EQ(e.x(), c.x());
            // The gap is the top of the second card less the bottom of the first. Half a pixel is
            // allowed for rounding.
            EXPECT_NEAR(c.y() - (e.y() + enhanced->height()), 16, 0.5);
        } else {
            EXPECT_EQ(e.y(), c.y());
            // The same measure sideways: the left edge of the second card less the right edge of
            // the first.
            EXPECT_NEAR(c.x() - (e.x() + enhanced->width()), 18, 0.5);
            EXPECT_EQ(enhanced->width(), classic->width());
            EXPECT_EQ(enhanced->height(), classic->height());
        }
        // Stacked, the content scrolls in a window this short; confirming without touching a
        // card answers enhanced.
        auto* scroller = view.find<QQuickItem>("home-view-dialog-scroller");
        ASSERT_TRUE(scroller);
        const double overflow = scroller->property("contentHeight").toDouble() - scroller->height();
        // The overflow is the height of the content less that of the visible part. It must be
        // above 0 at 759, where the cards are stacked, and not at 760.
        EXPECT_EQ(overflow > 0, width < 760);
        // A scroll position equal to the overflow shows the end of the content: 1000 in a view of
        // 800 would give 200. This comes before the click on confirm, which needs the button in
        // view.
        if (overflow > 0) scroller->setProperty("contentY", overflow);
        view.settle();
        view.click(view.item("home-view-confirm"));
        ASSERT_TRUE(homeQuestionsClosed(view, "home-view-dialog"));
        // The window starts with "none", so "enhanced" also proves that the dialog reported an
        // answer.
        EXPECT_EQ(view.window()->property("answer").toString(), "enhanced");
    }
}

TEST(HomeViewChoiceDialog, ACardIsAButtonThatAnnouncesWhetherItIsSelected)
{
    QmlWindow view("AppWindow { width: 1000; height: 900\n"
                   "HomeViewChoiceDialog { id: d }\nComponent.onCompleted: d.open() }",
                   [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
    ASSERT_TRUE(homeQuestionsOpened(view, "home-view-dialog"));
    view.settle();
    QQuickItem* classic = view.item("home-view-classic");
    // Asks Qt for what a screen reader would be told about the card, not for its QML properties.
    // The state is read anew at each call, so the same interface shows the change after the click.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(classic);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Classic");
    EXPECT_TRUE(accessible->state().selectable);
    EXPECT_FALSE(accessible->state().selected);
    view.click(classic);
    EXPECT_TRUE(accessible->state().selected);
}

// By keyboard alone: the confirm button shows its focus, the arrows go across the cards and
// choose, Down comes back to confirm and Enter confirms (as the program's window takes it).
TEST(HomeViewChoiceDialog, ArrowsChooseACardAndEnterConfirms)
{
    QmlWindow view("AppWindow { width: 1000; height: 900; property string answer: \"none\"\n"
                   "HomeViewChoiceDialog { id: d; onFinished: (style) => answer = style }\n"
                   "Component.onCompleted: d.open() }",
                   [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
    // This window is opened from a short QML text, so the test adds the handling of Enter itself.
    // Without it the last step would not go the way it does in the program.
    new ButtonEnterKeys(view.window(), [] { return true; });
    ASSERT_TRUE(homeQuestionsOpened(view, "home-view-dialog"));
    view.settle();
    QQuickItem* confirm = view.item("home-view-confirm");
    QQuickItem* enhanced = view.item("home-view-enhanced");
    QQuickItem* classic = view.item("home-view-classic");
    ASSERT_TRUE(confirm && enhanced && classic);
    EXPECT_EQ(view.focused(), confirm);
    EXPECT_TRUE(confirm->property("focusShown").toBool()) << "no focus ring on the default answer";

    // The focus starts on confirm, below the cards, so the first step is up into them.
    view.press(Qt::Key_Up);
    EXPECT_EQ(view.focused(), enhanced);
    view.press(Qt::Key_Right);
    EXPECT_EQ(view.focused(), classic);
    // Moving the focus is enough to choose; no key is pressed to select the card.
    EXPECT_TRUE(classic->property("selected").toBool());
    view.press(Qt::Key_Left);
    EXPECT_EQ(view.focused(), enhanced);
    EXPECT_TRUE(enhanced->property("selected").toBool());
    // Back to classic before leaving the cards. Enhanced is also the answer when nothing is
    // touched, so ending there would not show that the arrows had chosen.
    view.press(Qt::Key_Right);
    view.press(Qt::Key_Down);
    EXPECT_EQ(view.focused(), confirm);
    view.press(Qt::Key_Return);
    ASSERT_TRUE(homeQuestionsClosed(view, "home-view-dialog"));
    // The choice made with the arrows survived the focus moving down to confirm.
    EXPECT_EQ(view.window()->property("answer").toString(), "classic");
}
