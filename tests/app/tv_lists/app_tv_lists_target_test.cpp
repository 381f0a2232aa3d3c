/*
 * Runs AppTvListsTarget against an app controller and a test server, covering add, edit, rename,
 * delete and the notes and errors left for the user. Every test begins with startWith, which
 * stores the playlists, starts the controller and then builds the target on it. Operations are
 * tasks run to their end by runTask, after which the tests compare three views of the outcome: the
 * controller's sources, the target's notes and the server's request counts.
 */
#include "app/tv_lists/app_tv_lists_target.h"

#include "app/l10n/message_functions.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/xtream_source.h"
#include "core/tv_lists/apply_tv_lists_changes.h"
#include "tests/app/app/app_controller_fixture.h"
#include "tests/support/stderr_capture.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QByteArray tvListsTargetLoginOk = R"({"user_info":{"auth":1,"status":"Active"}})";

class AppTvListsTargetTest : public AppControllerTest {
protected:
    void SetUp() override
    {
        // The base class sets itself up first; the routes for two plain playlists and for one
        // panel, with its login and its playlist, are added on top.
        AppControllerTest::SetUp();
        server.route("/a.m3u", HttpResponse::text(channelList(3)));
        server.route("/b.m3u", HttpResponse::text(channelList(2, "Other")));
        server.route("/player_api.php", HttpResponse::text(tvListsTargetLoginOk));
        server.route("/get.php", HttpResponse::text(channelList(2, "Panel")));
    }

    // A controller over `sources`, the first selected, its playlist loaded.
    AppTvListsTarget& startWith(const QList<PlaylistSourcePtr>& sources)
    {
        // A new store and controller on every call let one test go through several starting
        // states. The reference returned is good until the next call, which replaces the target.
        store = std::make_shared<MemoryStore>();
        // Sources go into the store before the controller is made and initialised, so init() finds
        // them there. The empty check also guards first(), which must not be called on an empty
        // list.
        if (!sources.isEmpty()) storeSources(sources, sources.first()->id());
        make();
        runTask(controller->init());
        // Without sources there is no playlist to wait for. EXPECT is used because the fatal
        // ASSERT form cannot appear in a function that returns a value.
        if (!sources.isEmpty()) {
            EXPECT_TRUE(settled(PlaylistPhase::loaded));
        }
        target = std::make_unique<AppTvListsTarget>(*controller);
        return *target;
    }

    // Adds the link's path and the panel's, so one counter serves both kinds of source. The load
    // in startWith is counted too, so tests compare the value before and after an operation.
    int downloads() const { return server.requestCount("/a.m3u") + server.requestCount("/get.php"); }

    TvListEntry m3uEntry(const QString& name, const QString& url, std::optional<QString> epg = {}) const
    {
        TvListEntry entry;
        entry.name = name;
        entry.kind = QStringLiteral("m3u");
        entry.url = url;
        entry.epg = std::move(epg);
        return entry;
    }

    // Null until startWith has run.
    std::unique_ptr<AppTvListsTarget> target;
};

} // namespace

TEST_F(AppTvListsTargetTest, AddsANamelessLinkUnderItsHostAndAnswersTheStoredIdForTheSameLink)
{
    AppTvListsTarget& lists = startWith({});
    // Typed on a phone without a scheme, as the add form takes it.
    const QString link = QStringLiteral("127.0.0.1:%1/a.m3u").arg(server.port());
    // The empty name makes the target fall back on the link's host, without the port: 127.0.0.1.
    const QString id = runTask(lists.add(m3uEntry(QString(), link)));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(id).hasMatch()) << id.toStdString();
    ASSERT_EQ(controller->sources().size(), 1);
    EXPECT_EQ(controller->sources().first()->id(), id);
    EXPECT_EQ(controller->sources().first()->name(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(controller->selected()->id(), id);
    EXPECT_EQ(lists.takeNotes(), (QList<TvListsChangeNote>{{TvListsChangeKind::added, QStringLiteral("127.0.0.1")}}));

    // The same playlist again: the stored one is selected, and the phone gets its id.
    const QString again = runTask(lists.add(m3uEntry(QStringLiteral("Otra"), QStringLiteral("http://") + link)));
    EXPECT_EQ(again, id);
    EXPECT_EQ(controller->sources().size(), 1);
    // A single note shows that the earlier takeNotes() emptied the list. It says added although
    // nothing new was stored, and it carries the stored name.
    EXPECT_EQ(lists.takeNotes(), (QList<TvListsChangeNote>{{TvListsChangeKind::added, QStringLiteral("127.0.0.1")}}));

    const QList<TvListEntry> shown = runTask(lists.lists());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().id, id);
    EXPECT_TRUE(shown.first().active);
    EXPECT_EQ(shown.first().url, QStringLiteral("http://") + link);
}

TEST_F(AppTvListsTargetTest, AnEditDownloadsAgainUnlessOnlyTheNameChanged)
{
    const QString a = server.url(QStringLiteral("/a.m3u")).toString();
    const QString panel = server.url(QStringLiteral("/")).toString();
    const QString id = QStringLiteral("00000000000000AA");
    struct Row {
        const char* what;
        PlaylistSourcePtr stored;
        std::function<TvListEntry(TvListEntry)> change;
        // Whether the edit must fetch the playlist again. The third row leaves its entry untouched
        // but starts from a source built with a trailing true, and that alone costs a download.
        bool downloads;
    };
    const std::vector<Row> rows = {
        {"link renamed", std::make_shared<M3uUrlSource>(id, QStringLiteral("Casa"), a),
         [](TvListEntry e) { return e.copyWith(QStringLiteral("Salón")); }, false},
        {"guide link changed", std::make_shared<M3uUrlSource>(id, QStringLiteral("Casa"), a),
         [&](TvListEntry e) {
             // downloads() does not count the guide's path, so the one request this row expects is
             // for the playlist itself.
             e.epg = server.url(QStringLiteral("/guide.xml")).toString();
             return e;
         },
         true},
        {"basic list kept, nothing changed", std::make_shared<M3uUrlSource>(id, QStringLiteral("Casa"), a, std::nullopt, true),
         [](TvListEntry e) { return e; }, true},
        {"panel renamed",
         std::make_shared<XtreamSource>(id, QStringLiteral("Panel"), panel, QStringLiteral("u"), QStringLiteral("p")),
         [](TvListEntry e) { return e.copyWith(QStringLiteral("Mi panel")); }, false},
        {"panel password changed",
         std::make_shared<XtreamSource>(id, QStringLiteral("Panel"), panel, QStringLiteral("u"), QStringLiteral("p")),
         [](TvListEntry e) {
             e.password = QStringLiteral("nueva");
             return e;
         },
         true},
    };
    for (const Row& row : rows) {
        AppTvListsTarget& lists = startWith({row.stored});
        // The edit starts from the stored source's own entry, so each row differs from it only by
        // what its function changes.
        const TvListEntry edited = row.change(AppTvListsTarget::entryOf(*row.stored));
        // Read after startWith, whose first load would otherwise count as a download caused by the
        // edit.
        const int before = downloads();
        runTask(lists.edit(id, edited));

        EXPECT_EQ(downloads() - before, row.downloads ? 1 : 0) << row.what;
        ASSERT_EQ(controller->sources().size(), 1) << row.what;
        const PlaylistSourcePtr now = controller->sources().first();
        // Comparing the JSON covers every stored field at once, and the id stays the same through
        // the edit.
        EXPECT_EQ(now->toJsonObject(), AppTvListsTarget::sourceOf(id, edited)->toJsonObject()) << row.what;
        EXPECT_EQ(lists.takeNotes(), (QList<TvListsChangeNote>{{TvListsChangeKind::updated, edited.name}}))
            << row.what;
    }
}

TEST_F(AppTvListsTargetTest, AFailedAddBesideARenameKeepsOneNoteAndTheLoadMessage)
{
    const PlaylistSourcePtr stored = link(QStringLiteral("00000000000000AA"), QStringLiteral("/a.m3u"));
    AppTvListsTarget& lists = startWith({stored});
    // The server answers this path with 404. The file name and the query value double as markers
    // that must not turn up in the log.
    const QString missing = server.url(QStringLiteral("/falta.m3u?user=secreto")).toString();
    const QByteArray changes =
        R"({"cid":"0a1b2c3d","ops":[{"op":"add","list":{"name":"Nueva","kind":"m3u","url":")" + missing.toUtf8() +
        R"("}},{"op":"rename","id":"00000000000000AA","name":"Salón"}]})";

    StderrCapture console;
    const QList<TvListsOpResult> results = runTask(
        applyTvListsChanges(TvListsChanges::fromJson(QJsonDocument::fromJson(changes).object()), lists));
    const QString lines = console.text();

    // Results come in the order of the operations, and the failed add does not keep the rename
    // after it from running.
    ASSERT_EQ(results.size(), 2);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(results[0].error, QStringLiteral("load_failed"));
    EXPECT_TRUE(results[1].ok);
    // notes() only looks, unlike takeNotes(). The failed add leaves no note, and its load message
    // outlasts the rename that then succeeds.
    EXPECT_EQ(lists.notes(), (QList<TvListsChangeNote>{{TvListsChangeKind::updated, QStringLiteral("Salón")}}));
    EXPECT_EQ(lists.lastError(), loadErrorMessage(PlaylistLoadFailure::notFound));
    EXPECT_EQ(controller->sources().size(), 1);
    // The log names the kind of failure and the HTTP status; the two checks below make sure that
    // no part of the link comes with them.
    EXPECT_TRUE(lines.contains(QStringLiteral("[Vexilo] tv-lists: la lista no cargó (notFound 404)"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("secreto"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("falta.m3u"))) << lines.toStdString();

    EXPECT_EQ(lists.takeLastError(), loadErrorMessage(PlaylistLoadFailure::notFound));
    EXPECT_EQ(lists.lastError(), std::nullopt);
}

TEST_F(AppTvListsTargetTest, DeletingTheSelectedListShowsTheNextOneActive)
{
    const PlaylistSourcePtr first = link(QStringLiteral("00000000000000AA"), QStringLiteral("/a.m3u"));
    const PlaylistSourcePtr second = link(QStringLiteral("00000000000000BB"), QStringLiteral("/b.m3u"));
    AppTvListsTarget& lists = startWith({first, second});

    // startWith selects the first source, so this removes the active one. No selection is made
    // afterwards: the target or its controller has to move on to the second by itself.
    runTask(lists.remove(first->id()));

    const QList<TvListEntry> shown = runTask(lists.lists());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().id, second->id());
    EXPECT_TRUE(shown.first().active);
    EXPECT_EQ(lists.takeNotes(), (QList<TvListsChangeNote>{{TvListsChangeKind::deleted, first->name()}}));
}

TEST_F(AppTvListsTargetTest, AnUnknownIdIsNotFound)
{
    AppTvListsTarget& lists = startWith({link(QStringLiteral("00000000000000AA"), QStringLiteral("/a.m3u"))});
    const QString unknown = QStringLiteral("FFFFFFFFFFFFFFFF");
    // Each entry creates its task only when called, so the three operations run one after another
    // inside the loop's try block.
    const std::vector<std::function<QCoro::Task<void>()>> ops = {
        [&] { return lists.edit(unknown, m3uEntry(QStringLiteral("X"), QStringLiteral("http://h.test/x.m3u"))); },
        [&] { return lists.rename(unknown, QStringLiteral("X")); },
        [&] { return lists.remove(unknown); },
    };
    for (const auto& op : ops) {
        try {
            runTask(op());
            // Reached only if the operation ends normally. It records a failure without leaving
            // the loop, so the remaining operations are still tried.
            ADD_FAILURE() << "no failure";
        } catch (const TvListsApplyException& failure) {
            EXPECT_EQ(failure.code(), QStringLiteral("not_found"));
        }
    }
    // A refused operation leaves no trace: there is no note to show and the stored playlist is
    // still there.
    EXPECT_TRUE(lists.notes().isEmpty());
    EXPECT_EQ(controller->sources().size(), 1);
}
