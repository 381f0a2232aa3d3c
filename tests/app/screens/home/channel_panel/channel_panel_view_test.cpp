/*
 * Drives the QML channel panel with real mouse and key events and checks what its items show, over
 * a real panel model whose services write into fixture fields. SetUp builds the model with four
 * channels, one of them detached, and a ready guide; a test then calls show to load a window
 * around it and finds items by object name. The model outlives the window, so a test can call show
 * again with another width or scope and keep the model. After a change to the model, the clock or
 * the input, the tests let the window settle before they read items again.
 */
#include <QQmlContext>
#include <QQuickItem>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/channel_panel/channel_panel_model.h"
#include "core/models/library_keys.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

namespace {

// The same zone builds the programme times and is handed to the model, so texts such as "until
// 15:00" do not depend on the zone of the machine running the tests.
const QTimeZone channelPanelViewZone("Europe/Madrid");

QDateTime channelPanelViewAt(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute), channelPanelViewZone);
}

// The name ends up in the URL, so different names give different URLs, and the URL is what marks a
// channel as detached in SetUp. An empty guide id leaves tvgId unset.
ChannelPtr channelPanelViewChannel(const QString& name, const QString& guideId = {})
{
    ChannelFields fields;
    fields.name = name;
    fields.url = QStringLiteral("http://panel.test/live/") + name;
    if (!guideId.isEmpty()) fields.tvgId = guideId;
    return Channel::create(fields);
}

// A panel over a real model with recording services, in a window whose panel width and
// organize scope the test sets.
class ChannelPanelViewTest : public ::testing::Test {
protected:
    // 14:10 lies inside the 13:00 to 15:00 programmes and before the one at 20:00, so the list has
    // both a running and an upcoming event. The model reads this field through a service, so
    // assigning a new time moves its clock.
    QDateTime clock = channelPanelViewAt(15, 14, 10);
    QList<ChannelPtr> selected;
    QList<ChannelPtr> toggled;
    QList<std::pair<ChannelPtr, bool>> organized;
    int reloads = 0;
    int reminders = 0;
    // Tests address these by position: 0 is the favourite, 1 is detached, 2 has no guide id and 3
    // has a programme later in the day. Reordering them breaks the indexes used below.
    QList<ChannelPtr> channels{channelPanelViewChannel("Live", "live"),
                               channelPanelViewChannel("Away", "away"), channelPanelViewChannel("Plain"),
                               channelPanelViewChannel("Later", "later")};
    // Members are destroyed in reverse order, so the window goes before the model it points to,
    // and the model goes before the clock and lists its services capture.
    std::unique_ptr<ChannelPanelModel> model;
    std::unique_ptr<QmlWindow> view;

    void SetUp() override
    {
        // The expected texts are English, so the locale state is reset and the language source
        // replaced before the model or a window exists.
        forgetRememberedAppLocale();
        setPreferredLanguagesSource([] { return QStringList{"en-US"}; });
        ChannelPanelServices s;
        s.now = [this] { return clock; };
        s.zone = channelPanelViewZone;
        s.l10n = []() -> const AppLocalizations& {
            return lookupAppLocalizations(AppLocale::fromTag(u"en"));
        };
        s.select = [this](const ChannelPtr& c) { selected.append(c); };
        s.toggleFavorite = [this](const ChannelPtr& c) { toggled.append(c); };
        // Compares addresses, so just the object at index 0 counts as a favourite. A click on a
        // star is recorded in toggled and does not change this answer.
        s.isFavorite = [this](const Channel& c) { return &c == channels[0].get(); };
        s.organize = [this](const ChannelPtr& c, bool withFavorite) { organized.append({c, withFavorite}); };
        s.reloadEpg = [this] { ++reloads; };
        s.showReminders = [this] { ++reminders; };
        model = std::make_unique<ChannelPanelModel>(std::move(s));
        model->setChannels(channels);
        model->setDetachedUrls({channels[1]->url()});
        // The third value marks a guide read from names, which leaves the panel on its list until
        // the guide is picked; the fourth is the refreshing flag.
        model->setGuide({guide(), EpgPhase::ready, true, false});
    }

    // "live" and "away" get the same programme, so a missing status on the Away row comes from its
    // being detached and not from an empty schedule. Nothing is listed for Plain.
    EpgGuidePtr guide() const
    {
        const auto p = [](const QDateTime& a, const QDateTime& b) {
            Programme programme;
            programme.start = EpgTime::fromDateTime(a);
            programme.stop = EpgTime::fromDateTime(b);
            programme.title = QStringLiteral("Final");
            programme.fromChannelName = true;
            return programme;
        };
        EpgProgrammeLists lists{
            {"live", {p(channelPanelViewAt(15, 13, 0), channelPanelViewAt(15, 15, 0))}},
            {"away", {p(channelPanelViewAt(15, 13, 0), channelPanelViewAt(15, 15, 0))}},
            {"later", {p(channelPanelViewAt(15, 20, 0), channelPanelViewAt(15, 21, 0))}},
        };
        QList<EpgChannel> guideChannels;
        // The guide channels come from the keys of the lists, so a list added above gets its
        // channel without a second edit.
        for (const auto& [id, programmes] : lists)
            guideChannels.append(EpgChannel{id, {id}, std::nullopt});
        return std::make_shared<EpgGuide>(guideChannels, lists);
    }

    // The window stays 1280 by 800 for any panel width, so a width breakpoint is tested on the
    // panel's own width. The scope's callback is an empty function or null: its presence is what
    // matters, and the calls that tests count come from the model's organize service.
    void show(bool organizerOn, int width = 900)
    {
        ChannelPanelModel* panelModel = model.get();
        // The arguments are written into the QML text: show(false, 759) yields "panelWidth: 759"
        // and "organize: null".
        view = std::make_unique<QmlWindow>(QByteArray(R"(
            AppWindow {
                width: 1280
                height: 800
                property real panelWidth: )") + QByteArray::number(width) +
                                               R"(
                OrganizeScope {
                    anchors.fill: parent
                    organize: )" + (organizerOn ? "function (channel) {}" : "null") +
                                               R"(
                    ChannelPanel {
                        objectName: "panel-under-test"
                        width: panelWidth
                        height: 700
                        model: panelModel
                    }
                }
            })",
                                           [panelModel](QQmlEngine& engine) {
                                               new AppL10nContext(engine, &engine);
                                               // The context holds a plain pointer; ownership stays
                                               // with the fixture, which must keep the model alive
                                               // as long as the window.
                                               engine.rootContext()->setContextProperty(
                                                   QStringLiteral("panelModel"), panelModel);
                                           });
        ASSERT_NE(view->window(), nullptr);
        view->settle();
    }

    QQuickItem* item(const QString& name) const
    {
        return visibleItemNamed(view->window()->contentItem(), name);
    }

    // A missing item and a hidden one both give false, so a negative check does not tell them
    // apart.
    bool shown(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }

    QList<QQuickItem*> rows() const
    {
        QList<QQuickItem*> out = itemsNamed(view->window()->contentItem(), QStringLiteral("channel-row"));
        // The order of items in the tree need not be the order of the list, so they are sorted by
        // index; unfiltered, rows()[i] then shows channels[i].
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        return out;
    }

    // The keys go to the window and so to the item with focus; the caller must focus the field
    // first.
    void typeText(const char* text) const
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(view->window(), *c);
    }

    void clickAt(QQuickItem* item, Qt::MouseButton button) const
    {
        // The point lies a third of the way across and halfway down: an item of 600 by 60 is hit
        // at (200, 30).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 3, item->height() / 2));
        QTest::mouseClick(view->window(), button, {}, centre.toPoint());
        view->settle(1);
    }
};

TEST_F(ChannelPanelViewTest, ListRowsShowStatusStarAndTheDetachedNote)
{
    show(false);
    const QList<QQuickItem*> list = rows();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(item("channel-count")->property("text").toString(), "4 channels");

    // Event rows carry "event-status"; the detached row shows the window note and no star.
    const auto statusOf = [](QQuickItem* row) -> QQuickItem* {
        return row->findChild<QQuickItem*>(QStringLiteral("event-status"));
    };
    ASSERT_NE(statusOf(list[0]), nullptr);
    EXPECT_EQ(statusOf(list[0])->property("text").toString(), "Live now · until 15:00");
    EXPECT_EQ(statusOf(list[1]), nullptr);
    EXPECT_EQ(statusOf(list[2]), nullptr);
    ASSERT_NE(statusOf(list[3]), nullptr);
    EXPECT_EQ(statusOf(list[3])->property("text").toString(), "Starts today at 20:00");
    EXPECT_EQ(
        list[1]->findChild<QQuickItem*>(QStringLiteral("channel-row-subtitle"))->property("text").toString(),
        "In another window");

    for (int i : {0, 2, 3}) {
        QQuickItem* star = list[i]->findChild<QQuickItem*>("fav-" + contentKey(*channels[i]));
        ASSERT_NE(star, nullptr) << i;
        EXPECT_TRUE(star->isVisible());
        EXPECT_EQ(star->property("favorite").toBool(), i == 0);
    }
    EXPECT_EQ(list[1]->findChild<QQuickItem*>("fav-" + contentKey(*channels[1])), nullptr);
    EXPECT_TRUE(list[1]->findChild<QQuickItem*>(QStringLiteral("channel-row-detached"))->isVisible());

    // Taps: the detached row takes none; the star toggles.
    clickAt(list[1], Qt::LeftButton);
    EXPECT_TRUE(selected.isEmpty());
    clickAt(list[2], Qt::LeftButton);
    EXPECT_EQ(selected, QList<ChannelPtr>({channels[2]}));
    view->click(list[3]->findChild<QQuickItem*>("fav-" + contentKey(*channels[3])));
    EXPECT_EQ(toggled, QList<ChannelPtr>({channels[3]}));

    // A minute tick keeps the rows (and the list's place): same delegates, fields read again.
    clock = channelPanelViewAt(15, 15, 0);
    model->refresh();
    view->settle(1);
    // Compares item pointers, so it fails if the refresh rebuilt the delegates, even with
    // identical texts.
    EXPECT_EQ(rows(), list);
    ASSERT_NE(statusOf(list[0]), nullptr);
    EXPECT_EQ(statusOf(list[0])->property("text").toString(), "Ended at 15:00");
}

TEST_F(ChannelPanelViewTest, RightClickOrganizesOnlyWhileTheScopeCarriesACallback)
{
    for (const bool on : {false, true}) {
        // The model and its records survive from one pass to the next, while show replaces the
        // window.
        organized.clear();
        show(on);
        const QList<QQuickItem*> list = rows();
        ASSERT_EQ(list.size(), 4);
        clickAt(list[2], Qt::RightButton);
        clickAt(list[1], Qt::RightButton); // detached rows too
        if (!on) {
            EXPECT_TRUE(organized.isEmpty());
            continue;
        }
        ASSERT_EQ(organized.size(), 2);
        EXPECT_EQ(organized[0].first, channels[2]);
        EXPECT_TRUE(organized[0].second) << "with the favorite choice";
        EXPECT_EQ(organized[1].first, channels[1]);
        // selected is not cleared between the passes, so this covers the right clicks of both.
        EXPECT_TRUE(selected.isEmpty()) << "a right click is not a tap";
    }
}

TEST_F(ChannelPanelViewTest, ToolbarSitsInTheSearchRowFrom760)
{
    // A guide not read from names puts the panel in guide mode at once, with no click on the
    // switch.
    model->setGuide({guide(), EpgPhase::ready, false, false});
    struct Case {
        int width;
        bool inline_;
    };
    // One pixel below the breakpoint and exactly on it, so 760 itself belongs to the inline
    // layout.
    for (const Case& c : {Case{759, false}, Case{760, true}}) {
        show(false, c.width);
        EXPECT_TRUE(model->guideMode());
        EXPECT_EQ(shown("epg-toolbar-inline"), c.inline_) << c.width;
        EXPECT_EQ(shown("epg-toolbar-row"), !c.inline_) << c.width;
        EXPECT_FALSE(shown("channel-count"));
        QQuickItem* row = item("channel-search-row");
        QQuickItem* toolbar = item(c.inline_ ? "epg-toolbar-inline" : "epg-toolbar-row");
        // The toolbar's top edge in the search row's coordinates: inside 0 to the row's height
        // when inline, outside it otherwise.
        const QPointF at = toolbar->mapToItem(row, QPointF(0, 0));
        EXPECT_EQ(at.y() >= 0 && at.y() < row->height(), c.inline_) << c.width;
        EXPECT_TRUE(shown("epg-grid"));
    }

    // The hours menu, the steps and the reminders.
    view->click(item("epg-span"));
    view->settle();
    QQuickItem* option = item("epg-span-24");
    ASSERT_NE(option, nullptr);
    view->click(option);
    view->settle();
    EXPECT_EQ(model->spanHours(), 24);
    EXPECT_EQ(item("epg-span-label")->property("text").toString(), "Hours: 24h");
    view->click(item("epg-reminders"));
    EXPECT_EQ(reminders, 1);
}

TEST_F(ChannelPanelViewTest, GuideModeBodyNotesAndSwitch)
{
    show(false);
    // A guide read from names: the list by default; the switch picks the guide.
    EXPECT_FALSE(model->guideMode());
    EXPECT_TRUE(shown("guide-mode-switch"));
    view->click(item("guide-mode-guide"));
    view->settle();
    EXPECT_TRUE(model->guideMode());
    EXPECT_TRUE(shown("epg-derived-note"));
    EXPECT_FALSE(shown("epg-refreshing"));
    EXPECT_TRUE(shown("epg-grid"));
    // Plain has no programmes, which leaves three of the four channels; the detached one still has
    // its place in the grid.
    EXPECT_EQ(item("epg-grid")->property("channels").value<QObject*>()->property("count").toInt(), 3);

    struct Case {
        EpgPhase phase;
        bool refreshing;
        QString body;
        QString text;
    };
    for (const Case& c :
         {Case{EpgPhase::loading, true, "epg-message-loading", "Loading the TV guide…"},
          Case{EpgPhase::error, false, "epg-message-error", "Couldn’t download the TV guide."},
          Case{EpgPhase::unavailable, false, "epg-message-unavailable", ""}}) {
        model->setGuide({nullptr, c.phase, false, c.refreshing});
        view->settle(1);
        ASSERT_TRUE(shown(c.body)) << c.body.toStdString();
        // An empty text means the wording is not checked, just that the message item is shown.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(item(c.body)->findChild<QQuickItem*>("epg-message-text")->property("text").toString(),
                      c.text);
        }
        EXPECT_EQ(shown("epg-refreshing"), c.refreshing);
        EXPECT_EQ(shown("epg-retry"), c.phase == EpgPhase::error);
        EXPECT_FALSE(shown("epg-derived-note"));
    }
    // The loop ended on the unavailable phase, which has no retry button, so the error state is
    // set again before the click.
    model->setGuide({nullptr, EpgPhase::error, false, false});
    view->settle(1);
    view->click(item("epg-retry"));
    EXPECT_EQ(reloads, 1);

    // A window whose shortest side is under 600 has no switch and shows the list.
    model->setWindow(1000, 500);
    view->settle(1);
    EXPECT_FALSE(shown("guide-mode-switch"));
    EXPECT_TRUE(shown("channel-list"));
}

TEST_F(ChannelPanelViewTest, SearchFiltersAndAnEmptyResultSaysSoInBothModes)
{
    show(false);
    QQuickItem* search = item("channel-search");
    ASSERT_NE(search, nullptr);
    search->forceActiveFocus();
    typeText(" LA ");
    view->settle(1);
    // The query keeps the spaces and capitals as typed, yet matching ignores both: "la" is found
    // in Plain and Later.
    EXPECT_EQ(model->query(), " LA ");
    EXPECT_EQ(rows().size(), 2); // Plain, Later
    EXPECT_EQ(item("channel-count")->property("text").toString(), "2 channels");
    // The keys add to the text already there, giving " LA zz", which no name contains.
    typeText("zz");
    view->settle(1);
    EXPECT_TRUE(shown("channel-no-matches"));
    model->pickGuideMode(true);
    view->settle(1);
    EXPECT_TRUE(shown("channel-no-matches"));
}

} // namespace
