#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/screens/home/channel_panel/channel_panel_host.h"
#include "app/screens/home/home_views_model.h"
#include "tests/app/screens/home/home_fixture.h"

namespace {

class ChannelPanelHostTest : public HomeControllerTest {
protected:
    QString nameAt(ChannelPanelModel& model, int row)
    {
        return model.data(model.index(row), ChannelPanelModel::NameRole).toString();
    }
};

TEST_F(ChannelPanelHostTest, FeedsThePanelOfTheCurrentLiveViewFromTheHome)
{
    HomeController& state = startLoaded();
    ChannelPanelHost host;
    QSignalSpy modelChanges(&host, &ChannelPanelHost::modelChanged);
    host.setHome(&state);
    turn();
    ChannelPanelModel* model = host.model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(host.key(), "a-live-0");
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(nameAt(*model, 2), "Channel 2");

    // A tap selects through the home's routine; the home's selection marks the row.
    model->activate(2);
    turn();
    ASSERT_TRUE(state.selected());
    EXPECT_EQ(state.selected()->name(), "Channel 2");
    EXPECT_TRUE(model->data(model->index(2), ChannelPanelModel::SelectedRole).toBool());

    // The star goes through the home's favorites; a pop-out window's channel is detached.
    model->toggleFavorite(1);
    turn();
    EXPECT_TRUE(model->data(model->index(1), ChannelPanelModel::FavoriteRole).toBool());
    launcher.set({state.index()->catalog().live.at(3)->url()});
    turn();
    EXPECT_TRUE(model->data(model->index(3), ChannelPanelModel::DetachedRole).toBool());
    model->activate(3);
    turn();
    EXPECT_EQ(state.selected()->name(), "Channel 2");

    // The search stays through the home's rebuilds; another view starts a fresh panel.
    model->setQuery("1");
    state.markDirty();
    turn();
    EXPECT_EQ(host.model(), model);
    EXPECT_EQ(model->rowCount(), 1);
    const int news = int(state.viewIds().indexOf("group|News"));
    ASSERT_GE(news, 0);
    modelChanges.clear();
    state.chooseView(news);
    turn();
    ASSERT_NE(host.model(), nullptr);
    EXPECT_NE(host.model(), model);
    EXPECT_EQ(modelChanges.size(), 1);
    EXPECT_EQ(host.key(), "a-live-" + QString::number(news));
    EXPECT_EQ(host.model()->query(), "");
    EXPECT_EQ(host.model()->rowCount(), 5);

    // The favorites view lists the starred channel; the movies tab has no channel panel.
    const int favorites = int(state.viewIds().indexOf("favorites"));
    ASSERT_GE(favorites, 0);
    state.chooseView(favorites);
    turn();
    ASSERT_NE(host.model(), nullptr);
    EXPECT_EQ(host.model()->rowCount(), 1);
    state.setTab(HomeController::Tab::movies);
    turn();
    EXPECT_EQ(host.model(), nullptr);
}

} // namespace
