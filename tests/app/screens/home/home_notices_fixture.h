#pragma once

#include <memory>

#include "app/update/update_controller.h"
#include "app/screens/home/home_notices.h"
#include "core/sources/m3u_url_source.h"
#include "tests/app/screens/home/home_fixture.h"

// A saved copy that a test makes: the list as the loader cut it short.
class NoticesSnapshotCache : public PlaylistSnapshotCache {
public:
    PlaylistPtr playlist;

    QString folder;

    std::optional<QString> pathFor(const QString& key) const override
    {
        return folder + QStringLiteral("/") + key;
    }
    QCoro::Task<std::optional<PlaylistSnapshot>> read(QString) const override
    {
        if (!playlist) co_return std::nullopt;
        co_return PlaylistSnapshot{playlist, QDateTime(QDate(2026, 3, 1), QTime(8, 0))};
    }
    QCoro::Task<void> remove(QString) const override { co_return; }
};

// The home state with the organizer, the saved copy, the reminders and the update check that
// its notices read.
class HomeNoticesTest : public HomeControllerTest {
protected:
    std::shared_ptr<FakeOrganizer> organizer = std::make_shared<FakeOrganizer>(store);
    std::shared_ptr<NoticesSnapshotCache> snapshot;
    FakeReminderStore* reminders = nullptr;
    std::shared_ptr<UpdateController> updates;

    AppControllerServices services() override
    {
        AppControllerServices s = HomeControllerTest::services();
        s.organizer = organizer;
        if (snapshot) s.snapshots = snapshot;
        if (updates) s.updates = updates;
        s.makeReminders = [this](std::shared_ptr<KeyValueStore>) {
            auto made = std::make_unique<FakeReminderStore>();
            reminders = made.get();
            return made;
        };
        return s;
    }

    // An M3U source on the loopback panel: a basic link offers the complete list, a complete
    // one only the panel's guide.
    PlaylistSourcePtr panelLink(const QString& id, const QString& type) const
    {
        return std::make_shared<M3uUrlSource>(
            id, QStringLiteral("Lista ") + id,
            server.url(QStringLiteral("/get.php?username=u&password=p&type=") + type).toString());
    }

    HomeController& startWith(const QList<PlaylistSourcePtr>& sources, const QString& selected)
    {
        server.route("/get.php", HttpResponse::text(channelList(3)));
        storeSources(sources, selected);
        make();
        runTask(controller->init());
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
        return startHome();
    }

    // The saved copy of a list the loader cut to `kept` of `kept + omitted` entries.
    void keepCutShortCopy(int kept, qint64 omitted)
    {
        QList<ChannelPtr> entries;
        for (int i = 0; i < kept; ++i)
            entries.append(homeTestEntry(QStringLiteral("http://127.0.0.1:9/ch/%1.ts").arg(i),
                                         QStringLiteral("Channel %1").arg(i)));
        snapshot = std::make_shared<NoticesSnapshotCache>();
        snapshot->folder = path(QStringLiteral("playlists"));
        snapshot->playlist = std::make_shared<Playlist>(entries, omitted);
    }

    // Every banner up: the saved copy opens, which the loader had cut short, a refresh fails
    // over it, and the organizer has organized it for the first time. A newer version is known
    // from the last run, so the snack bar offers it as well.
    HomeController& startWithEveryNotice()
    {
        keepCutShortCopy(5, 4);
        server.route("/a.m3u", HttpResponse::text("busy", 503));
        storeSources({link("a", "/a.m3u")}, QStringLiteral("a"));
        runTask(store->setString(QStringLiteral("update_latest"), QStringLiteral("9.0.0")));
        UpdateSettings settings;
        settings.origin = server.url();
        settings.requestLimit = std::chrono::milliseconds(2000);
        settings.cacheFolder = path(QStringLiteral("cache"));
        settings.destinationFolder = path(QStringLiteral("downloads"));
        updates = std::make_shared<UpdateController>(store, AppVersion{1, 2, 0, false}, settings);
        make();
        runTask(controller->init());
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
        runTask(controller->reload());
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
        HomeController& started = startHome();
        organizer->set(true, organizedGroups({}));
        turn();
        EXPECT_TRUE(notices().syncVisible());
        EXPECT_TRUE(notices().limitedVisible());
        EXPECT_TRUE(notices().introVisible());
        EXPECT_TRUE(started.snackVisible());
        return started;
    }

    HomeNotices& notices() { return home->notices(); }
};
