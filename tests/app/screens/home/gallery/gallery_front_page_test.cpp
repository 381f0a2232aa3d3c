/*
 * Loads small pieces of QML into a test window and checks what the carousel, shelves, chips and
 * group picker show and how they answer clicks and keys. Hand-made models reach the QML as the
 * context property `cards`; the helpers then find items by object name in the visual tree and read
 * their properties. Layout, scrolling and popups finish later than the call that starts them, so a
 * test settles the window or waits on a condition before it reads. The tests on the home fixture
 * put the controller's own gallery model behind the same QML and follow an action through to the
 * zap list, favorites or organize dialog.
 */
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_views_model.h"
#include "app/tv/tv_hold_to_favorite.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/qml_window.h"

// The front page's carousel, shelves, chips and group picker, offscreen.

namespace {

// Builds a card's data without a playlist. `live` decides both isVod and the form of the address,
// so the two agree. The title is part of the address, which gives cards with different titles
// different channels. Leaving out nowTitle and liveProgress makes an item with no known programme.
GalleryItemPtr frontPageItem(const QString& title, bool live, const QString& group = {},
                             std::optional<QString> nowTitle = std::nullopt,
                             std::optional<double> liveProgress = std::nullopt)
{
    auto item = std::make_shared<GalleryItem>();
    item->title = title;
    item->isVod = !live;
    // An empty group leaves the field as the item was created, so "no group" isn't stored as a
    // group with an empty name.
    if (!group.isEmpty()) item->group = group;
    item->nowTitle = std::move(nowTitle);
    item->liveProgress = liveProgress;
    item->channel = homeTestEntry(live ? QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(title)
                                       : QStringLiteral("http://panel.test/movie/u/p/%1.mkv").arg(title),
                                  title);
    return item;
}

// The caller owns the model, and the window gets a bare pointer to it as a context property, of
// which QML takes no ownership. Declare the model before its window, as the tests here do, so that
// it is destroyed after it.
std::unique_ptr<GalleryItemListModel> frontPageCards(QList<GalleryItemPtr> items)
{
    auto model = std::make_unique<GalleryItemListModel>();
    model->setItems(GalleryItems::ofItems(std::move(items)));
    return model;
}

// Titles run from "Item 0" to "Item count-1", all live or all films, so every card of the shelf
// has the same shape and the row's length depends on the count alone.
std::unique_ptr<GalleryItemListModel> frontPageShelfOf(int count, bool live)
{
    QList<GalleryItemPtr> items;
    for (int i = 0; i < count; ++i)
        items.append(frontPageItem(QStringLiteral("Item %1").arg(i), live));
    return frontPageCards(items);
}

// A window with the given QML body; `cards` and `texts` as context properties.
QmlWindow frontPageWindow(const QByteArray& body, QObject* cards = nullptr, int width = 1000,
                          AppL10nContext** texts = nullptr)
{
    // The body is pasted inside the AppWindow, so it can use the id `window` and its `parent`
    // fills the window. Mirroring is inherited from here, which lets a test turn the whole layout
    // round by changing the language.
    return QmlWindow("AppWindow { id: window; width: " + QByteArray::number(width) +
                         "; height: 800; color: Theme.background\n"
                         "  LayoutMirroring.enabled: l10n.rightToLeft\n"
                         "  LayoutMirroring.childrenInherit: true\n" +
                         body + "\n}",
                     [&](QQmlEngine& engine) {
                         auto* l10n = new AppL10nContext(engine, &engine);
                         // A fixed language keeps expected texts such as "LIVE" or "All groups
                         // (3)" independent of the machine's locale.
                         l10n->setFixedLocale(AppLocale::fromTag(u"en"));
                         if (texts) *texts = l10n;
                         // Set even when null: a body that doesn't use `cards` needs no model.
                         engine.rootContext()->setContextProperty("cards", cards);
                     });
}

// Items by key under an item, delegates of lists included (they have no QObject parent).
QList<QQuickItem*> frontPageAll(QQuickItem* root, const QString& name)
{
    // Collects depth first, a match before the matches inside it; the root itself isn't tested. A
    // null root gives an empty list, so the result of a failed lookup can be passed straight in.
    // Hidden items are found as well.
    QList<QQuickItem*> found;
    if (!root) return found;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) found.append(child);
        found.append(frontPageAll(child, name));
    }
    return found;
}

// Gives the first match or null, so a test can assert that an item doesn't exist. A found item may
// still be hidden; visibility has to be checked apart.
QQuickItem* frontPageFind(const QmlWindow& view, const QString& name)
{
    QQuickItem* root = view.window() ? view.window()->contentItem() : nullptr;
    // Popups live in the overlay, a child of the window's content item too.
    const QList<QQuickItem*> found = frontPageAll(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

TEST(GalleryHeroTest, PagesDotsAndTheTextOfAPage)
{
    // The three items cover the cases of a page's text: a programme with progress, progress
    // without a programme, and neither.
    QList<GalleryItemPtr> items{
        frontPageItem("News One", true, "News", QStringLiteral("Evening News"), 0.3),
        frontPageItem("Sport Two", true, "Sport", std::nullopt, 0.5),
        frontPageItem("Music", true, "Radio"),
    };
    const auto pages = frontPageCards(items);
    QmlWindow view = frontPageWindow(R"(
        GalleryHeroCarousel { width: parent.width; pageHeight: 400; pages: cards })",
                                     pages.get());
    view.settle();
    QQuickItem* carousel = view.item("hero-carousel");
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->property("pageCount").toInt(), 3);
    EXPECT_TRUE(view.item("hero-dots")->isVisible());

    // With a programme: the channel above, the programme as title, the live badge.
    const QList<QQuickItem*> heroPages = frontPageAll(carousel, "hero-page");
    // At least one page, not three: a list view creates delegates as it needs them. The pages are
    // therefore looked up by title below and not by position.
    ASSERT_GE(heroPages.size(), 1);
    // Every page has parts with the same names, so the search starts at one page and not at the
    // window.
    const auto part = [](QQuickItem* page, const char* name) {
        const QList<QQuickItem*> found = frontPageAll(page, QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.first();
    };
    QQuickItem* first = nullptr;
    for (QQuickItem* page : heroPages)
        if (page->property("title").toString() == "News One") first = page;
    ASSERT_TRUE(first);
    EXPECT_EQ(part(first, "hero-upper")->property("text").toString(), "NEWS ONE");
    EXPECT_EQ(part(first, "hero-title")->property("text").toString(), "Evening News");
    EXPECT_TRUE(part(first, "hero-live")->isVisible());
    EXPECT_EQ(part(first, "hero-live")->property("label").toString(), "LIVE");

    // The carousel does not move by itself.
    QTest::qWait(400);
    // Still on the first page after 400 ms without input.
    EXPECT_EQ(carousel->property("currentPage").toInt(), 0);

    // Without a programme: the group above the name; the badge only with live progress.
    for (QQuickItem* page : heroPages) {
        if (page->property("title").toString() == "Sport Two") {
            EXPECT_EQ(part(page, "hero-upper")->property("text").toString(), "SPORT");
            EXPECT_EQ(part(page, "hero-title")->property("text").toString(), "Sport Two");
            EXPECT_TRUE(part(page, "hero-live")->property("visible").toBool());
        }
        if (page->property("title").toString() == "Music") {
            EXPECT_FALSE(part(page, "hero-live")->property("visible").toBool());
        }
    }

    // One page: no dots.
    const auto single = frontPageCards({items.first()});
    // A second window with its own one-item model; the first window and its three pages stay as
    // they are.
    QmlWindow one = frontPageWindow(R"(
        GalleryHeroCarousel { width: parent.width; pageHeight: 400; pages: cards })",
                                    single.get());
    one.settle();
    EXPECT_FALSE(one.item("hero-dots")->isVisible());
}

TEST(GalleryShelfTest, ArrowsFollowTheScrollAndPageToTheEnd)
{
    // Wide enough for every card: no arrows.
    const auto few = frontPageShelfOf(2, false);
    // The label is part of the object names, as in "shelf-left-Few", so every shelf in these tests
    // can be addressed by its own label.
    QmlWindow fits = frontPageWindow(R"(
        GalleryShelf { width: parent.width; label: "Few"; view: 3; items: cards })",
                                     few.get());
    fits.settle();
    EXPECT_FALSE(fits.item("shelf-left-Few")->isVisible());
    EXPECT_FALSE(fits.item("shelf-right-Few")->isVisible());
    EXPECT_TRUE(fits.item("shelf-see-all-Few"));

    const auto many = frontPageShelfOf(30, false);
    // A phone's window: cards start after a wider margin, still at the start.
    QmlWindow phone = frontPageWindow(R"(
        GalleryShelf { width: parent.width; label: "Phone"; items: cards; windowWidth: 420 })",
                                      many.get(), 420);
    phone.settle();
    EXPECT_FALSE(phone.item("shelf-left-Phone")->isVisible())
        << phone.item("gallery-shelf-Phone")->property("offset").toDouble();
    EXPECT_TRUE(phone.item("shelf-right-Phone")->isVisible());

    QmlWindow view = frontPageWindow(R"(
        GalleryShelf { width: parent.width; label: "Many"; items: cards })",
                                     many.get());
    view.settle();
    QQuickItem* shelf = view.item("gallery-shelf-Many");
    QQuickItem* left = view.item("shelf-left-Many");
    QQuickItem* right = view.item("shelf-right-Many");
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    EXPECT_FALSE(view.item("shelf-see-all-Many")) << "a row without a view opens nothing";

    // Near the end, one page goes exactly to the end; there only the left arrow shows.
    auto* list = view.find<QObject>("shelf-list-Many");
    // Scroll positions count from startX, where the row rests at its beginning, not from contentX
    // 0. The offset compared below runs from 0 there to maxExtent at the end.
    const double maxExtent = shelf->property("maxExtent").toDouble();
    const double startX = shelf->property("startX").toDouble();
    // The row must be long enough for both page steps. With a list 1000 wide a step is 850: from
    // 300 before the end it would overshoot and has to stop at maxExtent, and the step back from
    // there still ends more than 150 past the start.
    ASSERT_GT(maxExtent, 1000);
    list->setProperty("contentX", startX + maxExtent - 300);
    view.settle();
    EXPECT_TRUE(left->isVisible());
    view.click(right);
    // Paging may take several frames, so the test waits for the target offset. qFuzzyCompare
    // compares relative to the size of the numbers and is unfit for a target of 0; neither target
    // here is 0.
    ASSERT_TRUE(spinUntil([&] { return qFuzzyCompare(shelf->property("offset").toDouble(), maxExtent); }));
    view.settle();
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(right->isVisible());

    // Back by 0.85 of the viewport.
    view.click(left);
    const double back = maxExtent - 0.85 * list->property("width").toDouble();
    EXPECT_TRUE(spinUntil([&] { return qFuzzyCompare(shelf->property("offset").toDouble(), back); }));
}

TEST(GalleryShelfTest, TelevisionShelvesAndTheFirstItemsShape)
{
    // TV mode lasts as long as this object. It is declared before the windows, so it is already on
    // when they are built and ends after they are gone.
    TelevisionMode television;
    // The order matters: the live channel comes first, and the film after it has to take over its
    // shape.
    const auto live = frontPageCards({frontPageItem("Live", true), frontPageItem("Movie", false)});
    QmlWindow view = frontPageWindow(R"(
        Column {
            width: parent.width
            GalleryShelf { width: parent.width; label: "Category"; view: 2; items: cards }
            GalleryShelf { width: parent.width; label: "Featured"; view: 0; large: true; items: cards }
            GalleryShelf { width: parent.width; label: "Continue"; items: cards }
        })",
                                     live.get());
    view.settle();
    // The card has the same name in every shelf, so it is searched for under one shelf at a time.
    const auto seeAllOf = [&](const char* name) {
        const QList<QQuickItem*> found =
            frontPageAll(view.item(QString::fromLatin1(name)), "shelf-see-all-card");
        return found.isEmpty() ? nullptr : found.first();
    };
    // Category has a view and normal size, and it alone shows the card. Featured has view 0 but is
    // large, and Continue has no view; there the card may exist but must stay hidden.
    ASSERT_TRUE(seeAllOf("gallery-shelf-Category"));
    EXPECT_TRUE(seeAllOf("gallery-shelf-Category")->isVisible());
    EXPECT_FALSE(seeAllOf("gallery-shelf-Featured")->isVisible());
    EXPECT_FALSE(seeAllOf("gallery-shelf-Continue")->isVisible());
    EXPECT_FALSE(view.item("shelf-right-Category")->isVisible()) << "no arrows in TV mode";
    // Every card takes the first item's shape: a live channel, so landscape.
    const QList<QQuickItem*> cards = frontPageAll(view.item("gallery-shelf-Category"), "gallery-card");
    // The count is exact because the see-all card goes by another object name and isn't picked up
    // here.
    ASSERT_EQ(cards.size(), 2);
    for (QQuickItem* card : cards)
        EXPECT_FALSE(card->property("poster").toBool());
    // The large shelf focuses its first card when asked to.
    QmlWindow featured = frontPageWindow(R"(
        GalleryShelf { width: parent.width; label: "Featured"; large: true; focusFirst: true; items: cards })",
                                         live.get());
    featured.settle();
    ASSERT_TRUE(featured.focused());
    // Focus is checked through the title, which shows that it went to row 0 and not to the film in
    // row 1.
    EXPECT_EQ(featured.focused()->property("title").toString(), "Live");
    EXPECT_DOUBLE_EQ(featured.focused()->property("cardWidth").toDouble(), 200);
}

TEST(GalleryChipsTest, ChipsInOrderWithGroupsFromSevenEntries)
{
    const auto entries = [](int count) {
        QVariantList list;
        // The view is the index plus 2, so the two can't be mixed up: a click on "Group 1" must
        // answer 3, and an answer of 1 would mean that the index was sent.
        for (int i = 0; i < count; ++i)
            list.append(QVariantMap{{"label", QStringLiteral("Group %1").arg(i)}, {"view", i + 2}});
        return list;
    };
    // The two counts lie on either side of the limit: with 6 entries there is no groups chip, with
    // 7 there is one right after "All".
    for (const int count : {6, 7}) {
        SCOPED_TRACE(count);
        QmlWindow view = frontPageWindow(R"(
            GalleryCategoryChips { width: parent.width })");
        QQuickItem* chips = view.item("gallery-chips");
        chips->setProperty("entries", entries(count));
        chips->setProperty("allView", 0);
        view.settle();
        QStringList keys;
        QList<QQuickItem*> shown;
        for (const QString& key : {QStringLiteral("chip-all"), QStringLiteral("chip-groups")})
            shown.append(frontPageAll(view.item("chips-list"), key));
        for (int i = 0; i < count; ++i)
            shown.append(frontPageAll(view.item("chips-list"), QStringLiteral("chip-Group %1").arg(i)));
        // Items come out of the visual tree in an order that need not be the one on screen, so
        // they are sorted by x. This works because x is relative to the parent and the chips share
        // one.
        std::sort(shown.begin(), shown.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
        for (QQuickItem* item : shown)
            if (item->objectName().startsWith("chip-")) keys.append(item->objectName());
        QStringList expected{"chip-all"};
        if (count == 7) expected.append("chip-groups");
        for (int i = 0; i < count; ++i)
            expected.append(QStringLiteral("chip-Group %1").arg(i));
        EXPECT_EQ(keys, expected);

        // The signal is declared in QML and has no C++ member to point to, so it is named as a
        // string. The spy must exist before the click or it misses the signal.
        QSignalSpy opened(chips, SIGNAL(openView(int)));
        view.click(frontPageFind(view, "chip-Group 1"));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first().first().toInt(), 3);
    }

    // A tab without an all view has no "All".
    QmlWindow none = frontPageWindow(R"(
        GalleryCategoryChips { width: parent.width })");
    // allView is left unset here, unlike above, where 0 counts as a view and brings up the "All"
    // chip.
    none.item("gallery-chips")->setProperty("entries", entries(2));
    none.settle();
    EXPECT_FALSE(frontPageFind(none, "chip-all"));
    EXPECT_TRUE(frontPageFind(none, "chip-Group 0"));
}

TEST(GalleryChipsTest, EdgesFadeTowardsWhatIsLeftAndMirrorRightToLeft)
{
    QVariantList many;
    for (int i = 0; i < 30; ++i)
        many.append(QVariantMap{{"label", QStringLiteral("Category %1").arg(i)}, {"view", i}});
    AppL10nContext* texts = nullptr;
    QmlWindow view = frontPageWindow(R"(
        GalleryCategoryChips { width: parent.width })",
                                     nullptr, 800, &texts);
    QQuickItem* chips = view.item("gallery-chips");
    chips->setProperty("entries", many);
    view.settle();
    QQuickItem* start = view.item("chips-fade-start");
    QQuickItem* end = view.item("chips-fade-end");
    auto* list = view.find<QObject>("chips-list");
    // The resting position at the start; chips and shelves both measure their offset from it.
    const double startX = chips->property("startX").toDouble();
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(end->isVisible());
    // Two pixels past the start are enough to bring up the fade there.
    list->setProperty("contentX", startX + 2);
    view.settle();
    EXPECT_TRUE(start->isVisible());
    // Lists estimate their width until the last delegates exist: scroll until the end holds.
    for (int i = 0; i < 5; ++i) {
        // startX and maxExtent are read again on every round, since both can change once more
        // chips exist and the estimate gets better.
        list->setProperty("contentX",
                          chips->property("startX").toDouble() + chips->property("maxExtent").toDouble());
        view.settle();
    }
    EXPECT_TRUE(start->isVisible());
    EXPECT_TRUE(spinUntil([&] { return !end->isVisible(); }))
        << chips->property("offset").toDouble() << " of " << chips->property("maxExtent").toDouble();

    // Arabic: the start is on the right.
    texts->setFixedLocale(AppLocale::fromTag(u"ar"));
    view.settle();
    EXPECT_DOUBLE_EQ(chips->property("offset").toDouble(), 0) << "a new direction starts over";
    // Back at offset 0, nothing is left before the first chip, so the start fade goes, while the
    // end fade returns because the row again runs on beyond the edge.
    ASSERT_TRUE(spinUntil([&] { return !start->isVisible(); }));
    EXPECT_TRUE(end->isVisible());
    // Mirrored, the end lies on the left: in a window 800 wide the fade's x must be below 400.
    EXPECT_LT(end->x(), chips->width() / 2);
}

TEST(GalleryChipsTest, TheGroupPickerFiltersAndAnswersOnlyAChosenRow)
{
    const QVariantList entries{QVariantMap{{"label", "Movies"}, {"view", 1}},
                               QVariantMap{{"label", "Sports HD"}, {"view", 2}},
                               QVariantMap{{"label", "Kids"}, {"view", 3}}};
    QmlWindow view = frontPageWindow(R"(
        GalleryCategoryChips { width: parent.width })");
    QQuickItem* chips = view.item("gallery-chips");
    chips->setProperty("entries", entries);
    view.settle();
    QSignalSpy opened(chips, SIGNAL(openView(int)));
    // Opens the picker and returns its title item as a sign that it is showing. The title is
    // looked up anew on each try, because it isn't in the tree until the popup has opened.
    const auto open = [&] {
        QQuickItem* picker = nullptr;
        QVariant made;
        QMetaObject::invokeMethod(chips, "pick", Q_RETURN_ARG(QVariant, made));
        EXPECT_TRUE(spinUntil([&] {
            picker = frontPageFind(view, "group-picker-title");
            return picker && picker->isVisible();
        }));
        return picker;
    };

    QQuickItem* picker = open();
    ASSERT_TRUE(picker);
    // The query has spaces around it and mixed case, and it is only part of the label: it must be
    // trimmed, compared without regard to case and matched inside "Sports HD".
    frontPageFind(view, "group-picker-field")->setProperty("text", "  sPoRt ");
    view.settle();
    EXPECT_TRUE(frontPageFind(view, "group-Sports HD"));
    EXPECT_FALSE(frontPageFind(view, "group-Movies"));
    // The number counts all entries, not the single match left by the query.
    EXPECT_EQ(frontPageFind(view, "group-picker-title")->property("text").toString(), "All groups (3)");

    frontPageFind(view, "group-picker-field")->setProperty("text", "news");
    view.settle();
    // Both the list and the message can be found at any time while the picker is open; which of
    // them is visible is what changes.
    EXPECT_FALSE(frontPageFind(view, "group-picker-list")->isVisible());
    EXPECT_TRUE(frontPageFind(view, "group-picker-empty")->isVisible());
    EXPECT_EQ(frontPageFind(view, "group-picker-empty")->property("text").toString(), "No matching groups.");

    // Closing answers nothing, by the button or by Escape.
    view.click(frontPageFind(view, "group-picker-close"));
    // Wait until the title has left the tree, or the next open() could find the old one and return
    // too early.
    ASSERT_TRUE(spinUntil([&] { return !frontPageFind(view, "group-picker-title"); }));
    picker = open();
    view.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !frontPageFind(view, "group-picker-title"); }));
    // Covers both ways of closing, as the spy has been listening since before the first opening.
    EXPECT_TRUE(opened.isEmpty());

    // A chosen row opens its view; the query starts empty again.
    picker = open();
    EXPECT_EQ(frontPageFind(view, "group-picker-field")->property("text").toString(), "");
    view.settle();
    view.click(frontPageFind(view, "group-Kids"));
    // The spy was empty until now, so this one signal comes from the click on Kids, whose view is
    // 3.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toInt(), 3);
}

// The carousel over the home's own front page: a tap plays with the featured row's live
// channels, all 12 of them, as the zap list.
class GalleryFrontPageTest : public HomeControllerTest {};

TEST_F(GalleryFrontPageTest, ATapOnAPageZapsThroughTheWholeFeaturedRow)
{
    HomeController& h = startLoaded(channelList(20));
    GalleryModel& gallery = h.views().gallery();
    // Of the 20 channels the featured row takes 12 and the carousel shows 6 as pages. The
    // difference is what the test relies on: a zap list of 12 can't have been built from the
    // pages.
    ASSERT_EQ(gallery.featured().count(), 12);
    ASSERT_EQ(gallery.featuredPages().count(), 6);
    // The carousel reports just the row number. The handler opens that row in cards.featured, not
    // in featuredPages, which works because a page and its featured item have the same row.
    QmlWindow view = frontPageWindow(R"(
        GalleryHeroCarousel { width: parent.width; pageHeight: 300; pages: cards.featuredPages
                              onOpenRequested: function (row) { cards.open(cards.featured, row) } })",
                                     &gallery);
    view.settle();
    QQuickItem* carousel = view.item("hero-carousel");
    EXPECT_EQ(carousel->property("pageCount").toInt(), 6);
    // Page 1: drag there, then tap.
    QMetaObject::invokeMethod(view.find<QObject>("hero-pages"), "incrementCurrentIndex");
    ASSERT_TRUE(spinUntil([&] { return carousel->property("currentPage").toInt() == 1; }));
    view.settle();
    // The click must land once the page has come to rest.
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* pages = view.item("hero-pages");
        const qreal x = pages->property("contentX").toReal() - pages->property("originX").toReal();
        // currentPage can change while the pages are still sliding. Page 1 is at rest when the
        // content has moved by one page width, give or take a pixel. originX is subtracted because
        // a list view may shift where its content begins.
        return qAbs(x - pages->width()) < 1;
    }));
    view.click(view.item("hero-pages"));
    ASSERT_TRUE(h.zapList());
    EXPECT_EQ(h.zapList()->size(), 12);
    // Rows count from 0, so page 1 is "Channel 1" and the last of the 12 is "Channel 11".
    EXPECT_EQ(h.selected()->name(), "Channel 1");
    EXPECT_EQ(h.zapList()->at(11)->name(), "Channel 11");
}

namespace {

enum class FrontPageGesture { heldOk, rightClick };
enum class FrontPageTarget { featuredCard, shelfCard, heroPage };

struct FrontPageOrganizeCase {
    const char* name;
    bool television;
    bool organizer; // the organize scope carries an action
    FrontPageTarget target;
    FrontPageGesture gesture;
    // Expected result: whether the channel's favorite state flips, in either direction.
    bool favorite;
    // Expected result: whether the organize dialog is asked, exactly once.
    bool organizes;
};

// The whole front page of the home's gallery, inside an organize scope.
QmlWindow frontPageOrganizeWindow(GalleryModel& gallery, bool organize)
{
    // `cards` is the whole GalleryModel here, not a list of cards. The function passed as organize
    // is empty; that it isn't null is what switches the organizer on, and the test reads the
    // outcome from dialogs.organizeAsked.
    return frontPageWindow(QByteArray("OrganizeScope { anchors.fill: parent; organize: ") +
                               (organize ? "function (channel) {}" : "null") + R"(
            GalleryPage { anchors.fill: parent; focus: true; gallery: cards; rows: cards.rows
                          featuredPages: cards.featuredPages; featured: cards.featured
                          hasFeatured: cards.hasFeatured; windowWidth: window.width
                          windowHeight: window.height } })",
                           &gallery);
}

void frontPageOkKey(QWindow* window, QEvent::Type type)
{
    // Press and release are sent separately so that the key can stay down in between; a key click
    // would release it at once. sendEvent delivers before it returns, so the event can live on the
    // stack.
    QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(window, &event);
}

// The first card of the shelf that shows `items`.
QQuickItem* frontPageFirstCard(const QmlWindow& view, QObject* items)
{
    // A std::function because the lambda calls itself. The shelf is recognised by the model it
    // shows, since the label in its name depends on the playlist.
    std::function<QQuickItem*(QQuickItem*)> shelfOf = [&](QQuickItem* item) -> QQuickItem* {
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName().startsWith("shelf-list-") &&
                child->property("model").value<QObject*>() == items)
                return child;
            if (QQuickItem* found = shelfOf(child)) return found;
        }
        return nullptr;
    };
    QQuickItem* list = shelfOf(view.window()->contentItem());
    if (!list) return nullptr;
    // Row 0 is found by its index, as the order in the visual tree need not follow the rows. Null
    // means that the shelf or its first card doesn't exist.
    for (QQuickItem* card : frontPageAll(list, "gallery-card"))
        if (card->property("index").toInt() == 0) return card;
    return nullptr;
}

} // namespace

// Holding OK on a shelf card in TV mode favours it, or asks the organize dialog (with the
// favorite action) while the organizer is on; a right click on a live card or featured page
// asks the organize dialog only while the organizer is on.
TEST_F(GalleryFrontPageTest, HoldingOkAndRightClickFavoriteOrOrganizeCards)
{
    using G = FrontPageGesture;
    using T = FrontPageTarget;
    // The featured row is aimed at in two forms: as a card in the TV cases and as a carousel page
    // in the window cases.
    const FrontPageOrganizeCase cases[] = {
        {"tv held OK on a featured card, organizer off: favorite", true, false, T::featuredCard, G::heldOk,
         true, false},
        {"tv held OK on a featured card, organizer on: organize", true, true, T::featuredCard, G::heldOk,
         false, true},
        {"tv held OK on a shelf card, organizer off: favorite", true, false, T::shelfCard, G::heldOk, true,
         false},
        {"tv held OK on a shelf card, organizer on: organize", true, true, T::shelfCard, G::heldOk, false,
         true},
        {"right click on a shelf card, organizer on: organize", false, true, T::shelfCard, G::rightClick,
         false, true},
        {"right click on a shelf card, organizer off: nothing", false, false, T::shelfCard, G::rightClick,
         false, false},
        {"right click on a featured page, organizer on: organize", false, true, T::heroPage, G::rightClick,
         false, true},
        {"right click on a featured page, organizer off: nothing", false, false, T::heroPage, G::rightClick,
         false, false},
    };
    // One controller serves all cases, so whatever a case changes in the library is still there
    // for the next.
    HomeController& h = startLoaded(channelList(20));
    GalleryModel& gallery = h.views().gallery();
    ASSERT_GT(gallery.rows().count(), 0);
    for (const FrontPageOrganizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the size checked at the end counts this case alone.
        dialogs.organizeAsked.clear();
        // TV mode has to be on before the window is built. Declared ahead of the view, it also
        // ends after the view at the close of each round.
        std::optional<TelevisionMode> tv;
        if (c.television) tv.emplace();
        QmlWindow view = frontPageOrganizeWindow(gallery, c.organizer);
        ASSERT_TRUE(view.window());
        view.settle();
        // For a carousel page the featured model applies too: the window is new, so page 0 shows,
        // and it belongs to featured row 0.
        GalleryItemListModel* items =
            c.target == T::shelfCard ? gallery.rows().itemsAt(0) : &gallery.featured();
        const ChannelPtr first = items->itemAt(0)->channel;
        ASSERT_TRUE(first);
        // Remembered because an earlier case may have favoured the same channel; the hold then
        // removes it, and that counts as a change too.
        const bool wasFavorite = h.homeLibrary().isFavoriteChannel(*first);
        const QString wasSelected = h.selectedName();
        QQuickItem* target =
            c.target == T::heroPage ? view.item("hero-pages") : frontPageFirstCard(view, items);
        ASSERT_TRUE(target);

        if (c.gesture == G::heldOk) {
            // The key event goes to the window, which passes it to the item with active focus, so
            // the card must have it before the press.
            target->forceActiveFocus();
            ASSERT_TRUE(target->hasActiveFocus());
            frontPageOkKey(view.window(), QEvent::KeyPress);
            // The release may be sent only once the hold has been recognised. Released sooner, the
            // key would count as a short press, which must not happen here as nothing may play.
            EXPECT_TRUE(QTest::qWaitFor([] { return TvHoldToFavorite::isSwallowing(); }, 2000));
            frontPageOkKey(view.window(), QEvent::KeyRelease);
        } else {
            // The click takes window coordinates, so the item's centre is mapped from its own
            // coordinates to the scene first.
            const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            QTest::mouseClick(view.window(), Qt::RightButton, {}, centre.toPoint());
        }
        turn();
        view.settle();
        EXPECT_EQ(h.selectedName(), wasSelected) << "nothing plays";
        EXPECT_EQ(h.homeLibrary().isFavoriteChannel(*first) != wasFavorite, c.favorite);
        // Stops the test on a wrong count, so that element 0 is read below only if it exists.
        ASSERT_EQ(dialogs.organizeAsked.size(), c.organizes ? 1 : 0);
        if (c.organizes) {
            EXPECT_EQ(dialogs.organizeAsked[0].first, first->name());
            EXPECT_TRUE(dialogs.organizeAsked[0].second) << "with the favorite action";
        }
    }
}
