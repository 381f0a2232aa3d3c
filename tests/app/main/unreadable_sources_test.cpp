#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/app/sources_unreadable_error.h"
#include "main_window_fixture.h"

namespace {

QStringList storedSourceIds(const StartupOptions& options)
{
    AppData data = runTask(AppData::open());
    std::shared_ptr<KeyValueStore> store =
        runTask(openAppStore(data.store, data.directory, options.protection));
    QStringList ids;
    for (const PlaylistSourcePtr& source : readStoredSources(*store))
        ids.append(source->id());
    return ids;
}

PlaylistSourcePtr linkSource(const LoopbackHttpServer& server, const QString& id)
{
    return std::make_shared<M3uUrlSource>(
        id, id, server.url(QStringLiteral("/") + id + QStringLiteral(".m3u")).toString());
}

} // namespace

class UnreadableSourcesTest : public MainWindowWithListTest {
protected:
    // A later run starts with the keyring locked: a protection of its own, which has no key yet.
    void lockKeyring()
    {
        keys->failing = true;
        options.protection = std::make_shared<AesGcmDataProtection>(keys);
    }

    // Ends the program as the tear-down does (its window with it), so that reading the store
    // afterwards runs no event of a screen whose controller is gone.
    void closeProgram()
    {
        program.reset();
        l10n.reset();
        engine.reset();
    }
};

// The keyring is locked when the program starts (a login race, a D-Bus time-out): the stored
// playlists cannot be read. Nothing the user does meanwhile may write over them, and once the
// keyring answers they come back and a new playlist joins them.
TEST_F(UnreadableSourcesTest, StoredPlaylistsThatCouldNotBeReadAreNeverWrittenOver)
{
    const PlaylistSourcePtr a = linkSource(server, QStringLiteral("aaaa"));
    const PlaylistSourcePtr b = linkSource(server, QStringLiteral("bbbb"));
    const PlaylistSourcePtr c = linkSource(server, QStringLiteral("cccc"));
    for (const QString& id : {QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("cccc")})
        server.route("/" + id.toLatin1() + ".m3u", HttpResponse::text(channelList(3)));
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({a, b})));
    seed(QStringLiteral("selected_source"), b->id());

    lockKeyring();
    ASSERT_TRUE(start());
    AppController& controller = *services().controller;
    EXPECT_TRUE(controller.sourcesUnreadable());
    EXPECT_FALSE(controller.hasSources());
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-screen")) != nullptr; }));
    ASSERT_NE(find(QStringLiteral("welcome-sources-unreadable")), nullptr);
    EXPECT_TRUE(find(QStringLiteral("welcome-sources-unreadable"))->isVisible());

    // During the outage: an add is refused with its own reason before any download, a removal
    // changes nothing.
    EXPECT_THROW(runTask(controller.addSource(c)), SourcesUnreadableError);
    EXPECT_EQ(server.requestCount("/cccc.m3u"), 0);
    runTask(controller.removeSource(a->id()));
    // A retry while the keyring is still locked keeps the notice.
    const int loads = keys->loads;
    QMetaObject::invokeMethod(find(QStringLiteral("welcome-sources-retry")), "clicked");
    EXPECT_TRUE(spinUntil([&] { return keys->loads > loads; }));
    EXPECT_TRUE(controller.sourcesUnreadable());
    EXPECT_TRUE(find(QStringLiteral("welcome-sources-unreadable"))->isVisible());

    // The keyring answers: an add reads the stored playlists first and joins them.
    keys->failing = false;
    runTask(controller.addSource(c));
    EXPECT_FALSE(controller.sourcesUnreadable());
    QStringList shown;
    for (const PlaylistSourcePtr& source : controller.sources())
        shown.append(source->id());
    EXPECT_EQ(shown, (QStringList{a->id(), b->id(), c->id()}));
    EXPECT_EQ(controller.selected(), controller.sources().last());
    // The router drops the welcome screen with deleteLater, which a spin's nested loop does not
    // run by itself.
    ASSERT_TRUE(spinUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return find(QStringLiteral("welcome-screen")) == nullptr;
        },
        std::chrono::seconds(30)));

    closeProgram();
    EXPECT_EQ(storedSourceIds(options), (QStringList{a->id(), b->id(), c->id()}));
}

// The notice's retry brings the stored playlists back once the keyring answers.
TEST_F(UnreadableSourcesTest, RetryShowsTheStoredPlaylistsOnceTheKeyringAnswers)
{
    const PlaylistSourcePtr a = linkSource(server, QStringLiteral("aaaa"));
    server.route("/aaaa.m3u", HttpResponse::text(channelList(3)));
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({a})));

    lockKeyring();
    ASSERT_TRUE(start());
    AppController& controller = *services().controller;
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-sources-retry")) != nullptr; }));
    keys->failing = false;
    QMetaObject::invokeMethod(find(QStringLiteral("welcome-sources-retry")), "clicked");
    ASSERT_TRUE(spinUntil([&] { return controller.hasSources(); }));
    EXPECT_FALSE(controller.sourcesUnreadable());
    EXPECT_EQ(controller.selectedSourceId(), a->id());
    EXPECT_TRUE(spinUntil([&] { return controller.phase() == PlaylistPhase::loaded; }));
    closeProgram();
    EXPECT_EQ(storedSourceIds(options), QStringList{a->id()});
}
