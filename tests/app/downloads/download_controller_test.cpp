/*
 * Drives a DownloadController against a loopback HTTP server, a key-value store in a temporary
 * folder, an engine that installs only when told to and a launcher that just notes its calls. The
 * fixture's makeController ties these together; the tests then act on the controller and check its
 * records, the stored JSON and the files on disk. Background work is waited for with spinUntil
 * before its results are read. SurvivesAKill starts the test binary a second time as a child,
 * kills it in the middle of its downloads and reopens the store it left behind.
 */
#include <gtest/gtest.h>

#include "app/downloads/download_controller.h"
#include "app/stores/file_key_value_store.h"
#include "core/models/library_keys.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// An engine whose install waits until the test ends it.
class FakeEngine final : public ConversionEngine {
public:
    FakeEngine() : ConversionEngine(ConversionEngineSettings{}) {}

    QCoro::Task<std::optional<InstalledEngine>> installed() override
    {
        // The record has fixed values, so only present decides whether the controller sees an
        // engine.
        if (!present) co_return std::nullopt;
        co_return InstalledEngine{"7.1", "ffmpeg", QString(64, u'a'), 1, "LGPL-2.1-or-later"};
    }
    QCoro::Task<EngineRelease> fetchRelease() override
    {
        // The unreachable co_return below makes this function a coroutine: the exception is then
        // kept in the task and thrown to whoever awaits it, not to the caller while the task is
        // being made.
        throw EngineException(EngineProblem::network, QStringLiteral("sin red"));
        co_return EngineRelease{};
    }
    QCoro::Task<void> install(std::shared_ptr<ConvertAbort> abort,
                              std::function<void(double)> onProgress) override
    {
        // Counting and the 0.25 report come before the first suspension. A QCoro task starts
        // running as soon as it is called, so both are visible before the event loop turns again.
        ++installs;
        onProgress(0.25);
        // Sleeping between checks lets the event loop run, so the test can set finishInstall or
        // cancel in the meantime. The abort token is dereferenced without a check and must not be
        // null.
        while (!finishInstall && !abort->cancelled())
            co_await QCoro::sleepFor(2ms);
        // Checked after the loop, so a cancel wins even if finishInstall was set as well, and
        // present stays false.
        if (abort->cancelled()) throw EngineException(EngineProblem::cancelled);
        present = true;
    }
    QCoro::Task<void> remove() override
    {
        present = false;
        co_return;
    }

    bool present = false;
    bool finishInstall = false;
    int installs = 0;
};

class RecordingLauncher final : public RevealLauncher {
public:
    QCoro::Task<bool> run(QString program, QStringList arguments) override
    {
        // One string per call, the program and its arguments joined by spaces.
        runs.append(program + u' ' + arguments.join(u' '));
        co_return true;
    }
    QCoro::Task<bool> showItem(QString fileUri) override
    {
        shown.append(fileUri);
        co_return true;
    }
    QStringList runs;
    QStringList shown;
};

// The seed changes the step between bytes, so each film has its own content. The i / 97 term keeps
// the pattern from repeating every 256 bytes: for seed 1, byte 0 is 0 and byte 256 is (1024 + 2) &
// 0xFF = 2. A block written at the wrong offset therefore shows up in a comparison.
QByteArray movieBody(int seed, qint64 size = 200000)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        body[i] = char((i * (seed + 3) + i / 97) & 0xFF);
    return body;
}

// The controller finds a film's record by its URL, not its name: SurvivesAKill looks its films up
// again under the name "x".
ChannelPtr movieAt(const QUrl& url, const QString& name)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url.toString();
    return Channel::create(fields);
}

class DownloadControllerTest : public TempDirTest {
protected:
    // The store is null when a test never called makeController, as in the child run of
    // SurvivesAKill, hence the check.
    void TearDown() override
    {
        // Saves run in the background: one more, awaited, comes after all of them.
        if (store) runTask(store->setString("after-the-test", "1"));
        // The store writes into the folder the base class looks after, so the base class finishes
        // last.
        TempDirTest::TearDown();
    }

    // The store is opened on the first call and shared by later controllers of the same test. The
    // launcher is passed as a plain pointer to a fixture member and replaces one set by the
    // caller, so the controller must not outlive the fixture.
    std::unique_ptr<DownloadController> makeController(DownloadControllerOptions options = {})
    {
        if (!store) store = runTask(FileKeyValueStore::open(storePath()));
        options.revealLauncher = &launcher;
        return std::make_unique<DownloadController>(path("default"), engine, store, std::move(options));
    }
    QString storePath() const { return path("store.json"); }

    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<FileKeyValueStore> store;
    RecordingLauncher launcher;
    LoopbackHttpServer server;
};

TEST_F(DownloadControllerTest, FolderSetting)
{
    auto downloads = makeController();
    EXPECT_EQ(downloads->folder(), path("default"));
    writeFile("a-file", "x");
    // Points "~" into the temporary folder, so the rows below never touch the real home folder.
    qputenv("HOME", path("home").toUtf8());
    QDir().mkpath(path("home"));
    // The rows build on each other: a refused text must leave the folder of the last accepted row
    // in force, which is why rows two and three still expect new/deeper. Spaces around the text
    // are dropped before "~" is expanded, and a text of spaces alone goes back to the default
    // folder.
    const struct {
        QString text;
        bool accepted;
        QString folder; // afterwards
    } cases[] = {
        {path("new/deeper"), true, path("new/deeper")},
        {"relative/folder", false, path("new/deeper")},
        {path("a-file/sub"), false, path("new/deeper")},
        {"  ~/Vídeos ", true, path("home/Vídeos")},
        {"~", true, path("home")},
        {"   ", true, path("default")},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(runTask(downloads->setFolder(row.text)), row.accepted) << qPrintable(row.text);
        EXPECT_EQ(downloads->folder(), row.folder) << qPrintable(row.text);
    }
    EXPECT_TRUE(QFileInfo(path("new/deeper")).isDir());
    // Hidden entries are listed too, so a file left over from trying out the folder would be
    // noticed.
    EXPECT_EQ(QDir(path("new/deeper")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    // A stored folder that is not absolute is not used.
    runTask(store->setString("downloads_folder", "elsewhere"));
    EXPECT_EQ(downloads->folder(), path("default"));
}

TEST_F(DownloadControllerTest, FormatAndTheConverter)
{
    auto downloads = makeController();
    runTask(store->setString("downloads_format", "webm"));
    // A stored name that matches no format reads as original.
    EXPECT_EQ(downloads->format(), DownloadFormat::original);
    runTask(downloads->setFormat(DownloadFormat::mp4Compatible));
    EXPECT_EQ(store->getString("downloads_format"), "mp4Compatible");
    EXPECT_EQ(downloads->format(), DownloadFormat::mp4Compatible);

    // The release's failure reaches the caller as it is.
    try {
        runTask(downloads->peekEngineRelease());
        // Reached only if nothing was thrown; without it a release that arrived would pass
        // unnoticed.
        ADD_FAILURE() << "no release";
    } catch (const EngineException& error) {
        EXPECT_EQ(error.problem(), EngineProblem::network);
        EXPECT_EQ(error.text(), "EngineException(EngineProblem.network: sin red)");
    }

    // A second install while one runs answers at once; a cancel answers cancelled.
    std::optional<std::optional<EngineProblem>> first;
    // In first, the outer optional says whether the call has ended and the inner one holds its
    // problem, with nullopt for success. A plain optional could not tell a success from a call
    // that is still running.
    QCoro::Task<std::optional<EngineProblem>> installing = downloads->installEngine();
    QCoro::connect(std::move(installing), downloads.get(), [&first](auto problem) { first = problem; });
    EXPECT_TRUE(downloads->installing());
    EXPECT_EQ(downloads->installProgress(), 0.25);
    // The answer is nullopt although nothing is installed yet; the install count of 1 shows that
    // the engine was not asked a second time.
    EXPECT_EQ(runTask(downloads->installEngine()), std::nullopt);
    EXPECT_EQ(engine->installs, 1);
    EXPECT_TRUE(downloads->installing());
    downloads->cancelEngineInstall();
    // Cancelling only marks the token. The engine notices at its next check, up to a few
    // milliseconds later, so the outcome has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, EngineProblem::cancelled);
    EXPECT_FALSE(downloads->installing());
    EXPECT_FALSE(downloads->engineInstalled());

    // Installed.
    engine->finishInstall = true;
    // With finishInstall already set the engine's loop ends at its first check, so this call runs
    // straight through.
    EXPECT_EQ(runTask(downloads->installEngine()), std::nullopt);
    EXPECT_TRUE(downloads->engineInstalled());

    // Removing it returns the format to original.
    runTask(downloads->removeEngine());
    EXPECT_FALSE(downloads->engineInstalled());
    EXPECT_EQ(downloads->format(), DownloadFormat::original);
    // The engine changes here without the controller taking part; refreshEngine makes it look
    // again.
    engine->present = true;
    runTask(downloads->refreshEngine());
    EXPECT_TRUE(downloads->engineInstalled());
}

TEST_F(DownloadControllerTest, DownloadsAndReveals)
{
    const QByteArray body = movieBody(1);
    // The URL has no suffix, so the .mkv expected in the file name can only come from this content
    // type.
    HttpResponse movie = HttpResponse::text(body).withHeader("Content-Type", "video/x-matroska");
    movie.honourRange = true;
    server.route("/movie/u/p/1", movie);
    HttpResponse stalling = HttpResponse::text(body);
    // The server sends 1000 of the 200000 bytes and then goes quiet, which keeps the second
    // download running for as long as the test needs it.
    stalling.stallAfterBytes = 1000;
    server.route("/movie/u/p/2.mp4", stalling);
    auto downloads = makeController();
    runTask(downloads->setFolder(path("Videos")));
    int notices = 0;
    QObject::connect(downloads.get(), &DownloadController::changed, [&notices] { ++notices; });

    const ChannelPtr film = movieAt(server.url("/movie/u/p/1"), "Film");
    // A request that is accepted returns a default DownloadSupport.
    EXPECT_EQ(downloads->request("src", film, DownloadFormat::original), DownloadSupport{});
    const auto record = downloads->recordOf("src", *film);
    ASSERT_TRUE(record);
    EXPECT_EQ(downloads->activeCount(), 1);
    // The controller updates the record it handed out, so the same pointer can be watched until
    // the download ends.
    ASSERT_TRUE(spinUntil([&] { return record->status == DownloadStatus::done; }));
    EXPECT_EQ(record->fileName, "Film.mkv");
    EXPECT_EQ(readFile("Videos/Film.mkv"), body);
    EXPECT_GT(notices, 0);
    EXPECT_TRUE(runTask(downloads->reveal(*record)));
    EXPECT_EQ(launcher.shown,
              QStringList{QUrl::fromLocalFile(path("Videos/Film.mkv")).toString(QUrl::FullyEncoded)});
    // The store holds the records as one string, itself a JSON array with an object for each
    // download.
    const QJsonArray saved = QJsonDocument::fromJson(store->getString("downloads_v1")->toUtf8()).array();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].toObject().value("status"), "done");

    // A download still running has nothing to show.
    const ChannelPtr stalled = movieAt(server.url("/movie/u/p/2.mp4"), "Stalled");
    downloads->request("src", stalled, DownloadFormat::original);
    const auto running = downloads->recordOf("src", *stalled);
    ASSERT_TRUE(spinUntil([&] { return running->bytesDone == 1000; }));
    EXPECT_FALSE(runTask(downloads->reveal(*running)));
    // The one entry is the finished film's from above, so the refused reveal reached neither
    // launcher method.
    EXPECT_EQ(launcher.shown.size() + launcher.runs.size(), 1);
    downloads->remove(*running);
    // The record goes at once and leaves only the finished film. The part file is deleted later,
    // once the transfer has let go of it, so the next line waits.
    EXPECT_EQ(downloads->records().size(), 1);
    ASSERT_TRUE(spinUntil([&] { return !QFile::exists(path("Videos/Stalled.mp4.part")); }));
}

// The child of SurvivesAKill: starts the downloads and a conversion, waits until the store on
// disk holds them, says so and waits to be killed.
void runKilledChild(const QString& storeFile, quint16 port, const QString& folder)
{
    // The child opens the store by the path it was given, because its own fixture has a different
    // temporary folder.
    auto store = runTask(FileKeyValueStore::open(storeFile));
    DownloadControllerOptions options;
    // Leaves a partial output, reports half and then never returns, so the record stays in the
    // converting state until the process dies.
    options.converter = [](QString, QString output, std::function<void(double)> progress,
                           std::shared_ptr<ConvertAbort>) -> QCoro::Task<ConvertOutcome> {
        QFile out(output);
        out.open(QIODevice::WriteOnly);
        out.write("half a conversion");
        out.close();
        progress(0.5);
        for (;;)
            co_await QCoro::sleepFor(1s);
    };
    DownloadController downloads(
        folder, std::make_shared<ConversionEngine>(ConversionEngineSettings{}),
        store, options);
    const auto url = [port](const QString& name) {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/movie/u/p/%2").arg(port).arg(name));
    };
    // The conversion must be under way before the other three are requested. That fixes the order
    // of the records, and with it the list of statuses compared below.
    downloads.request("src", movieAt(url("9.mp4"), "Converted"), DownloadFormat::mp4Compatible);
    if (!spinUntil(
            [&] {
                return downloads.records().size() == 1 &&
                       downloads.records()[0]->status == DownloadStatus::converting;
            },
            20s))
        return;
    for (const char* id : {"1.mp4", "2.mp4", "3.mp4"})
        downloads.request("src", movieAt(url(id), QStringLiteral("Film %1").arg(id[0])),
                          DownloadFormat::original);
    // Reads the file itself instead of asking the store, because only what has reached the disk
    // survives the kill. A file that cannot be read or parsed gives an empty list, which matches
    // nothing, and the wait goes on.
    const auto savedStatuses = [&storeFile] {
        QFile file(storeFile);
        file.open(QIODevice::ReadOnly);
        const QJsonObject values = QJsonDocument::fromJson(file.readAll()).object();
        QStringList statuses;
        for (const QJsonValue& record :
             QJsonDocument::fromJson(values.value("downloads_v1").toString().toUtf8()).array())
            statuses.append(record.toObject().value("status").toString());
        return statuses;
    };
    // Saves happen at status changes, not on progress: wait for the parts' bytes, then the save.
    if (!spinUntil(
            [&] {
                // 5000 is where the parent's server stops sending. Two transfers get that far
                // while the third film is still queued, so the expected count is 2, not 3.
                int stalled = 0;
                for (const auto& record : downloads.records())
                    stalled += record->bytesDone == 5000 && record->status == DownloadStatus::downloading;
                return stalled == 2 &&
                       savedStatuses() == QStringList{"converting", "downloading", "downloading", "queued"};
            },
            20s))
        return;
    // The parent reads this through a pipe, where stdout is buffered in blocks; without the flush
    // the line would stay in the child. The early returns above print nothing, which the parent
    // takes as a failure.
    printf("READY\n");
    fflush(stdout);
    // The condition is never true, so this only keeps the event loop turning. The limit ends the
    // child by itself if no kill comes.
    spinUntil([] { return false; }, 60s);
}

TEST_F(DownloadControllerTest, SurvivesAKill)
{
    // Parent and child run this same test; the variable tells the child which half is its own.
    if (qEnvironmentVariableIsSet("VEXILO_KILLED_CHILD")) {
        runKilledChild(qEnvironmentVariable("VEXILO_KILLED_STORE"),
                       quint16(qEnvironmentVariableIntValue("VEXILO_KILLED_PORT")),
                       qEnvironmentVariable("VEXILO_KILLED_FOLDER"));
        return;
    }
    // Shared with the server's handler: while false, films stop after 5000 bytes, and once true
    // the same URLs deliver everything.
    auto whole = std::make_shared<std::atomic<bool>>(false);
    QMap<QByteArray, QByteArray> bodies;
    for (int i = 1; i <= 3; ++i)
        bodies.insert("/movie/u/p/" + QByteArray::number(i) + ".mp4", movieBody(i));
    // Never stalled by the handler below, so this download completes and goes on to its
    // conversion.
    bodies.insert("/movie/u/p/9.mp4", movieBody(9, 3000));
    server.route("*", [whole, bodies](const HttpRequest& request) {
        HttpResponse response = HttpResponse::text(bodies.value(request.path));
        response.honourRange = true;
        if (!*whole && request.path != "/movie/u/p/9.mp4") response.stallAfterBytes = 5000;
        return response;
    });

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VEXILO_KILLED_CHILD", "1");
    environment.insert("VEXILO_KILLED_STORE", storePath());
    environment.insert("VEXILO_KILLED_PORT", QString::number(server.port()));
    environment.insert("VEXILO_KILLED_FOLDER", path("Videos"));
    // The child's own temporary folder outlives it: keep it inside ours.
    QDir().mkpath(path("child-tmp"));
    environment.insert("TMPDIR", path("child-tmp"));
    child.setProcessEnvironment(environment);
    // The child's error output appears in the parent's, while its stdout stays readable here for
    // the READY line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DownloadControllerTest.SurvivesAKill"});
    QByteArray output;
    // The output is collected across calls because READY may arrive in pieces. A child that ends
    // early also stops the wait, so the check after it fails quickly.
    ASSERT_TRUE(spinUntil(
        [&] {
            output += child.readAllStandardOutput();
            return output.contains("READY\n") || child.state() == QProcess::NotRunning;
        },
        60s));
    ASSERT_TRUE(output.contains("READY\n")) << output.constData();
    ::kill(pid_t(child.processId()), SIGKILL);
    // The child has to be gone before its store is opened here, or two processes would use the
    // same file.
    child.waitForFinished(10000);
    // Tells death by the signal from a child that simply returned.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The same store, read again.
    *whole = true;
    auto downloads = makeController();
    ASSERT_EQ(downloads->records().size(), 4);
    for (const auto& record : downloads->records()) {
        const QString key = record->key;
        // This download was complete before the kill and only its conversion was lost. It is
        // expected to end as done with the original bytes kept and the half-made output removed.
        if (key == "movie:9") {
            EXPECT_EQ(record->status, DownloadStatus::done);
            EXPECT_EQ(record->conversion, ConversionState::cancelled);
            EXPECT_FALSE(QFile::exists(record->conversionPath()));
            EXPECT_EQ(readFile("Videos/Converted.mp4"), bodies.value("/movie/u/p/9.mp4"));
            continue;
        }
        EXPECT_EQ(record->status, DownloadStatus::interrupted) << qPrintable(key);
        // A resume starts at this count, so it must equal what is on disk. For the film that was
        // only queued both sides are 0, since QFileInfo gives 0 for a missing file.
        EXPECT_EQ(record->bytesDone, QFileInfo(record->partPath()).size()) << qPrintable(key);
        downloads->resume(*record);
    }
    // Waiting records count as active too: the child showed that only two transfers run at a time,
    // yet all three are counted.
    EXPECT_EQ(downloads->activeCount(), 3);
    ASSERT_TRUE(spinUntil([&] { return downloads->activeCount() == 0; }, 20s));
    for (int i = 1; i <= 3; ++i) {
        const auto record =
            downloads->recordOf("src", *movieAt(server.url(QStringLiteral("/movie/u/p/%1.mp4").arg(i)), "x"));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->status, DownloadStatus::done);
        // Equal bytes show that the resumed part was joined at the right offset, with nothing lost
        // or repeated.
        EXPECT_EQ(readFile("Videos/" + record->fileName),
                  bodies.value("/movie/u/p/" + QByteArray::number(i) + ".mp4"));
    }
}

} // namespace
