/*
 * Builds a real AppController whose playlists come over loopback HTTP, whose caches are files in a
 * temporary folder, and whose settings and guide come from in-memory fakes. A test first sets up
 * the members, such as the server's routes, the stored sources and the loader options, then calls
 * make(), which gathers them through services(). After that, settled() waits for the load to come
 * to rest. The helpers around the fixture supply playlist text, a store with a failing key and a
 * way to watch a task end.
 */
#pragma once

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/app/app_controller.h"
#include "app/loading/http_playlist_loader.h"
#include "app/loading/http_xtream_categories_loader.h"
#include "app/loading/xtream_categories_cache.h"
#include "app/stores/memory_store.h"
#include "core/snapshots/playlist_cache_key.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/xtream_source.h"
#include "tests/support/fake_epg_loader.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/memory_epg_cache.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

// An M3U text of `entries` live channels named "<prefix> <n>", with optional header attributes.
// The stream links have no panel's shape unless a test gives one.
inline QByteArray channelList(int entries, const QByteArray& prefix = "Channel",
                              const QByteArray& header = {},
                              const QByteArray& streamBase = "http://127.0.0.1:9/ch/")
{
    // For example, one entry with the defaults gives the bare header line, then an entry with
    // tvg-id "channel0" named "Channel 0", whose link is the stream base followed by
    // "channel0.ts".
    QByteArray text = "#EXTM3U" + (header.isEmpty() ? QByteArray() : " " + header) + "\n";
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "#EXTINF:-1 tvg-id=\"" + prefix.toLower() + n + "\" group-title=\"News\"," + prefix + " " +
                n + "\n" + streamBase + prefix.toLower() + n + ".ts\n";
    }
    return text;
}

// A store whose writes of one key fail, as a full disk would.
class FailingStore final : public KeyValueStore {
public:
    QString failingKey;
    MemoryStore values;

    std::optional<QString> getString(const QString& key) const override { return values.getString(key); }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        // Thrown inside the coroutine, so the caller meets it on awaiting the task, and the key
        // keeps its earlier value.
        if (key == failingKey) throw std::runtime_error("disco lleno");
        QCoro::Task<void> writing = values.setString(key, value);
        co_await std::move(writing);
    }
    QCoro::Task<void> remove(QString key) override
    {
        QCoro::Task<void> removing = values.remove(key);
        co_await std::move(removing);
    }
};

// Notes when a task has ended, whatever its outcome.
inline QCoro::Task<void> noteEnd(QCoro::Task<void> task, std::shared_ptr<std::atomic<bool>> ended,
                                 std::shared_ptr<bool> failed)
{
    // The flags are shared pointers held by value in the coroutine, so they stay valid even if the
    // caller has gone. `failed` is only ever set to true, so it must start as false.
    try {
        co_await std::move(task);
    } catch (...) {
        *failed = true;
    }
    // Set last, after `failed`, so whoever sees the end can already read the outcome.
    ended->store(true);
}

class AppControllerTest : public TempDirTest {
protected:
    LoopbackHttpServer server;
    // Held as the interface, so a test can put a FailingStore here before calling make().
    std::shared_ptr<KeyValueStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<FakeEpgLoader> epgLoader = std::make_shared<FakeEpgLoader>();
    std::shared_ptr<MemoryEpgCache> epgCache = std::make_shared<MemoryEpgCache>();
    // Stands still until a test changes it. The controller reads it through a lambda, so a change
    // made after make() counts too.
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(20, 0));
    // Handed to the loader in services(), so a test has to edit it before make().
    HttpPlaylistLoader::Options loaderOptions = defaultLoaderOptions();
    // Declared last and therefore destroyed first, while the server, stores and clock it uses
    // still exist.
    std::unique_ptr<AppController> controller;

    static HttpPlaylistLoader::Options defaultLoaderOptions()
    {
        HttpPlaylistLoader::Options options;
        options.limits.headerBudget = std::chrono::seconds(5);
        options.limits.bodyIdle = std::chrono::seconds(5);
        options.limits.loginCheck = std::chrono::seconds(5);
        options.limits.progressInterval = std::chrono::milliseconds(0);
        // Answers yes without touching the network, so results don't depend on the machine's
        // connection.
        options.onlineProbe = []() -> QCoro::Task<bool> { co_return true; };
        return options;
    }

    // Virtual, so a derived fixture can replace single services and still use make().
    virtual AppControllerServices services()
    {
        AppControllerServices s;
        s.store = store;
        s.playlistLoader = std::make_shared<HttpPlaylistLoader>(loaderOptions);
        s.snapshots = std::make_shared<FilePlaylistSnapshotCache>(path(QStringLiteral("playlists")));
        s.epgLoader = epgLoader;
        s.epgCache = epgCache;
        s.categoriesCache = std::make_shared<FileXtreamCategoriesCache>(path(QStringLiteral("categories")));
        // These limits are filled in by position, so their order must follow the fields of
        // XtreamFetchLimits.
        s.categoriesLoader = std::make_shared<HttpXtreamCategoriesLoader>(
            XtreamFetchLimits{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                              std::chrono::milliseconds(1000), std::chrono::milliseconds(10)});
        s.clock = [this] { return clock; };
        return s;
    }

    AppController& make() { return make(services()); }
    AppController& make(AppControllerServices s)
    {
        // A second call builds the new controller before the old one is destroyed, so both exist
        // for a moment. References from the earlier call are invalid afterwards.
        controller = std::make_unique<AppController>(std::move(s));
        return *controller;
    }

    PlaylistSourcePtr link(const QString& id, const QString& listPath) const
    {
        return std::make_shared<M3uUrlSource>(id, QStringLiteral("Lista ") + id,
                                              server.url(listPath).toString());
    }

    void storeSources(const QList<PlaylistSourcePtr>& sources, const std::optional<QString>& selected = {})
    {
        // Without `selected`, the stored selection is left as it was, not cleared.
        runTask(store->setString(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList(sources))));
        if (selected) runTask(store->setString(QStringLiteral("selected_source"), *selected));
    }

    QString snapshotFile(const PlaylistSource& source) const
    {
        // The folder must stay the one that services() gives to the snapshot cache.
        return path(QStringLiteral("playlists/playlist_") + playlistCacheKey(source) +
                    QStringLiteral(".vlist"));
    }

    // Waits for the selected playlist's load to settle.
    bool settled(PlaylistPhase phase)
    {
        // The phase alone is not enough, as progress may still be active when it is reached. Needs
        // a controller from make().
        return spinUntil(
            [&] { return controller->phase() == phase && !controller->loadProgress()->active(); });
    }
};
