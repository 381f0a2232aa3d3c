// The pop-out window role of the program: the built program run as a child process on the
// offscreen platform, with its XDG folders in a temporary folder and a clip from a loopback
// server; and the same window in this process, where its controller and texts can be looked at.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/main/pop_out_program.h"
#include "app/player/mpv_playback_engine.h"
#include "app/player/player_preferences.h"
#include "app/player/pop_out_presence.h"
#include "app/player/pop_out_request.h"
#include "app/player/process_pop_out_launcher.h"
#include "app/widgets/player/player_route.h"
#include "app/window/window_frame.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

// Gives each test a clip server, private XDG folders and helpers that write request files and
// start the built program. The children started through launch belong to the fixture, which kills
// those still running at the end, so a failed assertion leaves no window behind.
class PopOutWindowProcessTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // A player that starts in the middle of a clip asks for a byte range, so the server has to
        // honour ranges.
        HttpResponse clip;
        clip.body = MediaClips::readAll(MediaClips::mp4IndexFirst());
        clip.honourRange = true;
        server.route("/movie/user/pass/7.mp4", clip);
        for (const char* name : {"data", "cache", "config"}) {
            QDir().mkpath(path(QString::fromLatin1(name)));
            const QByteArray variable = QByteArray("XDG_") + QByteArray(name).toUpper() + "_HOME";
            // The children inherit these variables, and so does the window made in this process. A
            // variable that was not set is saved as empty text and later restored as such, which
            // the XDG rules treat as not set.
            saved.append({variable, qgetenv(variable.constData())});
            qputenv(variable.constData(), path(QString::fromLatin1(name)).toUtf8());
        }
    }

    void TearDown() override
    {
        // Children go first, while the server and the folders they use are still there.
        for (QProcess* child : children)
            if (child->state() != QProcess::NotRunning) {
                child->kill();
                child->waitForFinished(5000);
            }
        qDeleteAll(children);
        for (const auto& [variable, value] : saved)
            qputenv(variable.constData(), value);
        TempDirTest::TearDown();
    }

    QString clipUrl() const { return server.url(QStringLiteral("/movie/user/pass/7.mp4")).toString(); }

    PopOutRequest request(std::chrono::milliseconds start = 0ms) const
    {
        ChannelFields fields;
        fields.name = QStringLiteral("Canal Uno · HD");
        fields.url = clipUrl();
        return PopOutRequest{Channel::create(fields), start, std::nullopt};
    }

    // A request file in a folder of ours, as the launcher writes it.
    QString writeRequest(const QByteArray& json)
    {
        // Held in requestFolders because a QTemporaryDir deletes its folder when destroyed, which
        // would otherwise happen on return, before the child could read the request.
        auto folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(
            QLatin1StringView(PopOutRequest::folderPrefix) + QStringLiteral("XXXXXX")));
        const QString file = folder->filePath(QLatin1StringView(PopOutRequest::fileName));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(json);
        // Closed here so that the whole request is on disk before a child starts reading it.
        out.close();
        requestFolders.push_back(std::move(folder));
        return file;
    }

    QString presenceFile()
    {
        // A second call replaces the folder of the first and deletes it, so a path from an earlier
        // call must not be used any longer. The file itself is not created; that is left to the
        // window.
        presenceFolder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(
            QLatin1StringView(PopOutRequest::presenceFolderPrefix) + QStringLiteral("XXXXXX")));
        // The name has to fit the window_<number>.json pattern, or the program would not accept
        // the argument.
        return presenceFolder->filePath(QStringLiteral("window_0.json"));
    }

    // Returns a process that the fixture owns; callers may kill it but must not delete it.
    QProcess* launch(const QStringList& arguments)
    {
        auto* child = new QProcess;
        children.append(child);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Added to a copy of the environment, so the child needs no display and the test's own
        // platform stays as it is.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child->setProcessEnvironment(environment);
        // The child's output goes straight into the test's, where it helps to explain a failure.
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->start(QStringLiteral(VEXILO_APP_BINARY), arguments);
        EXPECT_TRUE(child->waitForStarted(10000));
        return child;
    }

    bool exits(QProcess* child, std::chrono::milliseconds limit = 20s)
    {
        // QProcess learns of the child's end through the event loop, so the wait has to keep that
        // running instead of sleeping.
        return spinUntil([&] { return child->state() == QProcess::NotRunning; }, limit);
    }

    // Every file below the XDG folders.
    QStringList dataFiles() const
    {
        QStringList files;
        for (const char* name : {"data", "cache", "config"}) {
            QDirIterator it(path(QString::fromLatin1(name)), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
        }
        return files;
    }
    // Lists the top level only, but folders as well as files, so an empty result means that not
    // even a folder for the program was made. That is stricter than dataFiles, which sees files
    // alone.
    QStringList dataEntries() const
    {
        QStringList entries;
        for (const char* name : {"data", "cache", "config"})
            entries += QDir(path(QString::fromLatin1(name))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        return entries;
    }

    LoopbackHttpServer server;
    QList<QPair<QByteArray, QByteArray>> saved;
    QList<QProcess*> children;
    // Kept until the fixture is destroyed. The program may already have deleted such a folder by
    // then.
    std::vector<std::unique_ptr<QTemporaryDir>> requestFolders;
    std::unique_ptr<QTemporaryDir> presenceFolder;
};

TEST_F(PopOutWindowProcessTest, ATrackedWindowKeepsItsPresenceFreshAndRemovesItOnSigterm)
{
    const QString requestFile = writeRequest(request().toJson());
    const QString presence = presenceFile();
    QProcess* child = launch({QStringLiteral("--pop-out=") + requestFile, QStringLiteral("--presence-file=") + presence,
                              QStringLiteral("--window-title=Canal Uno · HD"), QStringLiteral("--window-pos=80,80")});

    // The limit is generous because a whole program has to start and open its window first.
    ASSERT_TRUE(spinUntil([&] { return PopOutPresence::read(presence).has_value(); }, 60s));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(requestFile).absolutePath())) << "the request folder goes at start";
    const QDateTime first = PopOutPresence::read(presence)->updatedAt;
    EXPECT_TRUE(spinUntil(
        [&] {
            // The file can be gone or unreadable at any one look, so a missing presence just means
            // looking again.
            const std::optional<PopOutPresence> now = PopOutPresence::read(presence);
            return now && now->updatedAt > first;
        },
        6s))
        << "rewritten every 2 s";
    // The fresh presence has to come from a window that is still running.
    EXPECT_EQ(child->state(), QProcess::Running);

    ::kill(pid_t(child->processId()), SIGTERM);
    ASSERT_TRUE(exits(child));
    // QProcess reports a process killed by a signal as CrashExit, so NormalExit shows that the
    // program caught SIGTERM and left through its own shutdown, which is also what removes the
    // presence.
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(presence));
    // Its settings were never stored.
    for (const QString& file : dataFiles())
        EXPECT_FALSE(file.endsWith(QLatin1String(".json"))) << file.toStdString();
}

TEST_F(PopOutWindowProcessTest, AKilledWindowLeavesItsPresenceBehind)
{
    const QString presence = presenceFile();
    QProcess* child = launch({QStringLiteral("--pop-out=") + writeRequest(request().toJson()),
                              QStringLiteral("--presence-file=") + presence});
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(presence); }, 60s));
    // SIGKILL can't be caught, so the window has no chance to remove the file.
    child->kill();
    ASSERT_TRUE(exits(child));
    EXPECT_TRUE(QFileInfo::exists(presence)) << "for the launcher to delete";
}

TEST_F(PopOutWindowProcessTest, AnUnreadableRequestEndsTheProcessBeforeAnythingIsMade)
{
    // The first text is no JSON at all; the second is valid JSON but lacks the url.
    for (const QByteArray& json : {QByteArray("{not json"), QByteArray(R"({"name":"x"})")}) {
        const QString requestFile = writeRequest(json);
        const QString presence = presenceFile();
        QProcess* child =
            launch({QStringLiteral("--pop-out=") + requestFile, QStringLiteral("--presence-file=") + presence});
        ASSERT_TRUE(exits(child));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_NE(child->exitCode(), 0) << json.toStdString();
        // The program has to give up before it creates folders for its data, cache or settings.
        EXPECT_EQ(dataEntries(), QStringList()) << json.toStdString();
        EXPECT_FALSE(QFileInfo::exists(presence));
    }
}

TEST_F(PopOutWindowProcessTest, ARequestOutsideOurFoldersIsReadAndLeftInPlace)
{
    // The folder's name lacks our prefix, so reading the request must not delete it.
    const QString requestFile = writeFile(QStringLiteral("elsewhere/request.json"), request().toJson());
    const QString presence = presenceFile();
    QProcess* child =
        launch({QStringLiteral("--pop-out=") + requestFile, QStringLiteral("--presence-file=") + presence});
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(presence); }, 60s)) << "it plays";
    // Sends SIGTERM on Unix, so the window ends as in the test of the tracked window.
    child->terminate();
    ASSERT_TRUE(exits(child));
    EXPECT_EQ(child->exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(requestFile));
}

TEST_F(PopOutWindowProcessTest, TheLauncherShowsARealWindowAsDetachedUntilItEnds)
{
    // Only the program is replaced, as the launcher would otherwise start this test's own binary.
    // Process start, clock and timers stay the real ones, unlike in the launcher's own tests.
    ProcessPopOutLauncher::Options options;
    options.program = QStringLiteral(VEXILO_APP_BINARY);
    ProcessPopOutLauncher launcher(options);
    const PopOutRequest asked = request();
    runTask(launcher.open(asked.item, 0us));
    // The url counts as detached as soon as the launch is done, before the window has written a
    // presence.
    EXPECT_TRUE(launcher.detachedUrls().contains(clipUrl()));
    const QString presence = QDir(launcher.presenceFolder()).filePath(QStringLiteral("window_0.json"));
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(presence); }, 60s));
    // Judges the window now instead of waiting for the next round of the launcher's timer.
    launcher.pollNow();
    EXPECT_TRUE(launcher.detachedUrls().contains(clipUrl())) << "a fresh presence";

    // The launcher is the parent of its processes, which is how the test gets hold of the window
    // to kill it.
    const QList<QProcess*> windows = launcher.findChildren<QProcess*>();
    ASSERT_EQ(windows.size(), 1);
    windows.first()->kill();
    EXPECT_TRUE(spinUntil([&] { return launcher.detachedUrls().isEmpty(); }, 10s));
    EXPECT_FALSE(QFileInfo::exists(presence)) << "the launcher deletes what the window left";
    QDir(launcher.presenceFolder()).removeRecursively();
}

// The same window in this process.
class PopOutWindowTest : public PopOutWindowProcessTest {
protected:
    void TearDown() override
    {
        // The program refers to the engine and the texts, so it goes before them. Navigator,
        // remembered locale and language source are shared by the whole process and are put back
        // so that the next test starts without them.
        program.reset();
        l10n.reset();
        engine.reset();
        PlayerRoute::instance()->setNavigator(nullptr);
        forgetRememberedAppLocale();
        setPreferredLanguagesSource({});
        PopOutWindowProcessTest::TearDown();
    }

    // Can be called more than once in a test; an earlier window is taken down first, in the same
    // order as in TearDown.
    void open(PopOutRequest asked, QStringList arguments = {})
    {
        program.reset();
        l10n.reset();
        engine = std::make_unique<QQmlApplicationEngine>();
        l10n = std::make_unique<AppL10nContext>(*engine);
        // Parsed before the request is moved into the program, as the parser takes its defaults,
        // such as the title, from it.
        const PopOutProgram::Arguments parsed = PopOutProgram::parseArguments(arguments, asked);
        program = std::make_unique<PopOutProgram>(*engine, *l10n, std::move(asked), std::nullopt, parsed, [this] {
            PlayerControllerOptions options;
            // A sibling of the data, cache and config folders, so what the engine caches does not
            // show up in dataEntries.
            const QString cache = path(QStringLiteral("engine-cache"));
            auto controller = std::make_unique<PlayerController>(
                [cache](EngineKind) {
                    MpvEngineSettings settings;
                    settings.headless = true;
                    settings.cacheDirectory = cache;
                    // The null output of mpv lets the clip play without a sound device.
                    settings.extraOptions = {{"ao", "null"}};
                    return std::make_unique<MpvPlaybackEngine>(settings);
                },
                options);
            // With the controller as both sender and context, the connection ends with it. The
            // lambda takes a plain pointer, since a share in the ownership would keep the
            // controller alive.
            QObject::connect(controller.get(), &PlayerController::playbackChanged, controller.get(),
                             [this, player = controller.get()] {
                                 // Zero is skipped because it can also be the position before
                                 // playback has begun. Later positions don't overwrite the first,
                                 // which tells where playback really started.
                                 if (!firstPosition && player->positionMs() > 0) firstPosition = player->positionMs();
                             });
            return controller;
        });
        ASSERT_TRUE(program->start());
    }

    // Usable only between open and the reset of the program.
    PlayerController* player() const { return program->page()->controller(); }

    // Declared in order of dependence, so that destruction in reverse order also takes the program
    // first and the engine last.
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<PopOutProgram> program;
    std::optional<qint64> firstPosition;
};

TEST_F(PopOutWindowTest, PlaysFromTheRequestsStartOrFromTheBeginning)
{
    open(request(3500ms));
    ASSERT_TRUE(spinUntil([&] { return firstPosition.has_value(); }, 20s));
    // Leaves 500 ms of room for a seek that lands before the requested 3500 ms. The second window
    // must begin below 2000 ms, so the two outcomes can't be confused.
    EXPECT_GE(*firstPosition, 3000);
    // Ends the first player before firstPosition is cleared; a late change from it could otherwise
    // fill the value again.
    program.reset();

    firstPosition.reset();
    open(request());
    ASSERT_TRUE(spinUntil([&] { return firstPosition.has_value(); }, 20s));
    EXPECT_LT(*firstPosition, 2000);
}

TEST_F(PopOutWindowTest, SpeaksTheRequestsLanguageWhateverTheSystemSays)
{
    // French is neither the language asked for nor the fallback, so each outcome below has only
    // one possible source.
    setPreferredLanguagesSource([] { return QStringList{QStringLiteral("fr-FR")}; });
    forgetRememberedAppLocale();
    PopOutRequest german = request();
    german.locale = AppLocale{QStringLiteral("de"), {}, {}};
    open(german);
    EXPECT_EQ(currentLocale().language, "de");
    const AppLocalizations& de = lookupAppLocalizations(AppLocale{QStringLiteral("de"), {}, {}});
    EXPECT_EQ(l10n->l10n().commonClose(), de.commonClose());
    // Makes sure the comparison above means something: if the German and English words were equal,
    // a window in the wrong language would pass too.
    EXPECT_NE(de.commonClose(), lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}}).commonClose());
    program.reset();

    // An unsupported language resolves as any preferred list does: to English.
    PopOutRequest other = request();
    other.locale = AppLocale{QStringLiteral("xx"), {}, {}};
    open(other);
    // English and not French: a request with an unknown language does not fall back to the
    // system's.
    EXPECT_EQ(currentLocale().language, "en");
    program.reset();

    // Without one, the system's.
    open(request());
    EXPECT_EQ(currentLocale().language, "fr");
}

TEST_F(PopOutWindowTest, TakesTitleAndPositionFromItsArguments)
{
    open(request(), {QStringLiteral("--window-title=Canal Dos"), QStringLiteral("--window-pos=120,160")});
    QQuickWindow* window = program->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "Canal Dos");
    EXPECT_EQ(window->position(), QPoint(120, 160));
    program.reset();

    // Without them, the entry's name and wherever the system puts it.
    open(request());
    EXPECT_EQ(program->window()->title(), "Canal Uno · HD");
    // One number is no position, so the argument is ignored and not completed with a zero.
    EXPECT_EQ(PopOutProgram::parseArguments({QStringLiteral("--window-pos=12")}, request()).position, std::nullopt);
}

TEST_F(PopOutWindowTest, KeepsItsPlayerSettingsInMemory)
{
    open(request());
    // Waits for real playback, so the settings are changed on a player that is fully running.
    ASSERT_TRUE(spinUntil([&] { return player()->phase() == PlayerPhase::playing; }, 20s));
    ASSERT_NE(player()->preferences(), nullptr);
    player()->requestSetVideoFit(QStringLiteral("zoom"));
    runTask(player()->preferences()->setAutoplayNext(false));
    // The change has to be visible in memory; otherwise the empty folders below could just mean
    // that it was lost.
    EXPECT_FALSE(player()->preferences()->autoplayNext());
    EXPECT_EQ(dataEntries(), QStringList()) << "nothing written";
}
