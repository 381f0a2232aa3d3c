#pragma once

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

#include "app/device/image_cache_budget.h"
#include "app/device/lite_scope.h"
#include "app/downloads/conversion_engine.h"
#include "app/l10n/app_l10n_context.h"
#include "app/main/main_window_program.h"
#include "app/platform/aes_gcm_data_protection.h"
#include "app/stores/app_data.h"
#include "app/stores/secure_key_value_store.h"
#include "app/tv/television_scope.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/playlist_binary_writer.h"
#include "core/snapshots/playlist_cache_key.h"
#include "core/sources/m3u_url_source.h"
#include "tests/support/fake_device_capabilities.h"
#include "tests/support/fake_key_store.h"
#include "tests/support/item_tree.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_warning_check.h"
#include "tests/support/run_task.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

// The main window started as the program starts it, in temporary XDG folders: "data" (the
// support folder, with the store), "cache" and "config".
class MainWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"data", "cache", "config"})
            tryMakePrivateFolder(path(QString::fromLatin1(name)));
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        options.protection = std::make_shared<AesGcmDataProtection>(keys);
        options.device = &device;
        options.onlineProbe = []() -> QCoro::Task<bool> { co_return true; };
        qmlWarnings.emplace();
    }

    void TearDown() override
    {
        program.reset();
        l10n.reset();
        engine.reset();
        LiteScope::instance()->setActive(false);
        TelevisionScope::instance()->setActive(false);
        ImageCacheBudget::instance().setLimits(0, 0);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        forgetRememberedAppLocale();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            qunsetenv(name);
        // A normal session prints no QML warning, closing included.
        if (qmlWarnings) {
            const QStringList printed = qmlWarnings->warnings();
            qmlWarnings.reset();
            EXPECT_TRUE(printed.isEmpty()) << "QML warnings:\n" << printed.join(QLatin1Char('\n')).toStdString();
        }
        TempDirTest::TearDown();
    }

    // The converter as a build that names no service host has it (the system's ffmpeg), whatever
    // this build names.
    static ConversionEngineSettings withoutServiceHost()
    {
        ConversionEngineSettings settings;
        settings.origin = QUrl();
        return settings;
    }

    // Stores a value before the program starts, through the stores the program opens.
    void seed(const QString& key, const QString& value)
    {
        AppData data = runTask(AppData::open());
        std::shared_ptr<KeyValueStore> store =
            runTask(openAppStore(data.store, data.directory, options.protection));
        runTask(store->setString(key, value));
    }

    // A setting as the next start will read it from disk.
    std::optional<QString> storedSetting(const QString& key) const
    {
        AppData data = runTask(AppData::open());
        std::shared_ptr<KeyValueStore> store =
            runTask(openAppStore(data.store, data.directory, options.protection));
        return store->getString(key);
    }

    // Starts the program; true once its window shows.
    bool start()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        l10n = std::make_unique<AppL10nContext>(*engine);
        program = std::make_unique<MainWindowProgram>(*engine, *l10n, options);
        const bool shown = runTask(program->run(), std::chrono::seconds(30));
        return shown && window() && QTest::qWaitForWindowExposed(window());
    }

    AppServices& services() const { return *program->services(); }
    QQuickWindow* window() const { return program->rootView()->window(); }
    // Where the window puts the items it is given.
    QQuickItem* applicationContent() const { return window()->property("contentItem").value<QQuickItem*>(); }
    // By element key: among the window's objects, then through the item tree (items made by a
    // Repeater have no object parent).
    template <typename T = QQuickItem> T* find(const QString& name) const
    {
        if (!window()) return nullptr;
        if (T* found = window()->findChild<T*>(name)) return found;
        return qobject_cast<T*>(itemNamed(window()->contentItem(), name));
    }
    // A person's click on an element, once it shows and takes clicks.
    void click(const QString& name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            item = find(name);
            return item && item->isVisible() && item->isEnabled();
        })) << name.toStdString();
        QMetaObject::invokeMethod(item, "clicked");
    }
    // A popup dialog by element key, once it has finished opening.
    bool opened(const QString& name)
    {
        return spinUntil(
            [&] {
                const QObject* dialog = find<QObject>(name);
                return dialog != nullptr && dialog->property("opened").toBool();
            },
            std::chrono::seconds(20));
    }
    QString textOf(const QString& name) const
    {
        const QObject* item = find<QObject>(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    std::shared_ptr<FakeKeyStore> keys = std::make_shared<FakeKeyStore>();
    FakeDeviceCapabilities device;
    StartupOptions options;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<MainWindowProgram> program;
    std::optional<QmlWarningCheck> qmlWarnings;
};

// An M3U text of live channels "Canal <n>".
inline QByteArray channelList(int entries)
{
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i)
        text += "#EXTINF:-1 group-title=\"News\",Canal " + QByteArray::number(i) +
                "\nhttp://example.test/live/u/p/" + QByteArray::number(i) + ".ts\n";
    return text;
}

// The program started with a playlist link on a loopback server.
class MainWindowWithListTest : public MainWindowTest {
protected:
    LoopbackHttpServer server;

    PlaylistSourcePtr source(const QString& path = QStringLiteral("/lista.m3u")) const
    {
        return std::make_shared<M3uUrlSource>(QStringLiteral("0123456789ABCDEF"), QStringLiteral("Casa"),
                                              server.url(path).toString());
    }

    // Stores the source as selected, and its snapshot of `entries` channels where the program's
    // snapshot cache keeps it.
    void storeSourceWithSnapshot(int entries)
    {
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        M3uChunkedParser parser(std::nullopt, {});
        parser.add(channelList(entries));
        const PlaylistPtr playlist = parser.finish();
        const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                   .filePath(QStringLiteral("playlists"));
        ASSERT_TRUE(tryMakePrivateFolder(folder));
        QFile file(QDir(folder).filePath(QStringLiteral("playlist_") + playlistCacheKey(*stored) +
                                         QStringLiteral(".vlist")));
        ASSERT_TRUE(openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate));
        writePlaylistBinarySync(file, *playlist);
    }
};

