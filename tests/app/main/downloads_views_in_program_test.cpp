// Downloads in the running program: the classic information pane's download button over a
// loopback list whose movies answer with a real clip, slowly and with ranges, the first
// attempt cut half-way. The top bar's badge and the button's status follow; in the downloads
// dialog the cut download resumes, pauses, resumes and finishes with the clip's bytes, shows
// its folder through the launcher and is deleted with its file. The dialog's converter line
// shows the system's ffmpeg as installed, and not installed when it is hidden.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

#include "app/downloads/conversion_engine.h"
#include "app/downloads/download_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/platform/reveal_in_folder.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/home_controller.h"
#include "core/lists/channel_index.h"
#include "core/models/library_keys.h"
#include "loopback_provider_list.h"
#include "downloads_program_fixture.h"
#include "main_window_fixture.h"
#include "tests/support/media_clips.h"
#include "tests/support/program_screenshot.h"

namespace {

// Stands in for the desktop's file manager: it notes each request and answers true, so the caller
// sees a success. A program and its arguments become one entry joined by spaces, a file URI an
// entry of its own.
class DownloadsProgramLauncher final : public RevealLauncher {
public:
    QCoro::Task<bool> run(QString program, QStringList arguments) override
    {
        calls.append(program + u' ' + arguments.join(u' '));
        co_return true;
    }
    QCoro::Task<bool> showItem(QString fileUri) override
    {
        calls.append(fileUri);
        co_return true;
    }
    QStringList calls;
};

// SetUp prepares the server, the seeded settings and the options, and each test then calls start()
// itself, so a test can still change the options. The test must set movie before it uses record()
// or reaches(), which dereference it.
class DownloadsViewsInProgramTest : public DownloadsProgramTest {
protected:
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        clip = MediaClips::readAll(MediaClips::mp4());
        // The size gives the paced download time to be watched: 20000 bytes in chunks of 2048 are
        // ten chunks, about a quarter of a second at 25 ms each, and the cut first attempt gets
        // half of that.
        ASSERT_GT(clip.size(), 20000);
        server.route("/lista.m3u", HttpResponse::text(loopbackProviderList(server.url(), 300, 11, [](int) {
                         return QString();
                     })));
        // Every movie is the clip, paced; the first answer stops half-way.
        server.route("*", [this](const HttpRequest& request) {
            // Answered before the counter moves, so movieAnswers counts requests for movies alone.
            if (!request.path.startsWith("/movie/")) return HttpResponse::text("no", 404);
            HttpResponse response;
            response.body = clip;
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4")));
            // Lets a resumed download ask for just the bytes it lacks.
            response.honourRange = true;
            response.chunkSize = 2048;
            response.chunkDelayMs = 25;
            // The old value is compared: the first request sees 0 and is closed after half the
            // clip, 15000 bytes of 30000, while later ones see 1, 2 and so on and are not cut.
            if (movieAnswers++ == 0) response.closeAfterBytes = clip.size() / 2;
            return response;
        });
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        // Must be the id of the source stored above, so that the program opens on the loopback
        // list.
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("home_view"), QStringLiteral("classic"));
        folder = path(QStringLiteral("Films"));
        ASSERT_TRUE(tryMakePrivateFolder(folder));
        seed(QStringLiteral("downloads_folder"), folder);
        options.revealLauncher = &launcher;
    }

    // Looks the record up anew at each call, so callers see its present state. It is null before
    // the download is requested and again after its removal, and it needs home() to be there.
    std::shared_ptr<const DownloadRecord> record() const
    {
        return services().downloads->recordOf(home()->sourceIdText(), *movie);
    }
    // A missing record counts as not there yet. A status that comes and goes between two polls can
    // be missed, which is why the server's pacing matters for downloading.
    bool reaches(DownloadStatus status, std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        return spinUntil([&] { return record() && record()->status == status; }, limit);
    }

    QByteArray clip;
    std::atomic<int> movieAnswers{0};
    QString folder;
    DownloadsProgramLauncher launcher;
    ChannelPtr movie;
};

} // namespace

// Takes one movie through interrupted, downloading, interrupted, downloading and done, then
// removes it. Each step starts from the state the one before it left, so the waits between them
// are assertions that end the test.
TEST_F(DownloadsViewsInProgramTest, DownloadPauseResumeShowAndDelete)
{
    ASSERT_TRUE(start());
    // The index arrives some time after the start, and the catalog below is read from it.
    ASSERT_TRUE(spinUntil([&] { return home() && home()->index(); }, std::chrono::seconds(30)));
    window()->resize(1280, 800);
    EXPECT_TRUE(shown(QStringLiteral("downloads-button")));
    EXPECT_FALSE(shown(QStringLiteral("downloads-badge")));

    HomeController* state = home();
    state->setTab(HomeController::Tab::movies);
    ASSERT_FALSE(state->index()->catalog().movies.isEmpty());
    movie = state->index()->catalog().movies.first();
    state->setSelected(movie);
    // The button's name ends in the movie's content key, so the press reaches this movie's button
    // and no other's.
    const QString key = QStringLiteral("download-info-") + contentKey(*movie);

    // The start control, then the status with its progress while the first attempt runs.
    ASSERT_TRUE(press(key));
    ASSERT_TRUE(spinUntil([&] { return record() != nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return shown(QStringLiteral("downloads-badge")); }));
    // The percentage has to be seen while the first half is still arriving.
    EXPECT_TRUE(spinUntil([&] {
        const QObject* label = find<QObject>(QStringLiteral("download-status-label"));
        return label && label->property("text").toString().contains(u'%');
    }));
    // Cut half-way: interrupted, resumable; the badge goes.
    ASSERT_TRUE(reaches(DownloadStatus::interrupted));
    EXPECT_TRUE(spinUntil([&] { return !shown(QStringLiteral("downloads-badge")); }));
    // Kept aside because record() is null after the removal, when the row's name is still needed.
    const QString id = record()->id;

    ASSERT_TRUE(press(QStringLiteral("downloads-button")));
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(QStringLiteral("downloads-dialog")); }));
    ASSERT_TRUE(press(QStringLiteral("download-resume-") + id));
    // Waiting for the running state first makes the pause act on a download in progress, and makes
    // the next wait for interrupted mean the pause rather than the earlier cut.
    ASSERT_TRUE(reaches(DownloadStatus::downloading));
    ASSERT_TRUE(press(QStringLiteral("download-pause-") + id));
    ASSERT_TRUE(reaches(DownloadStatus::interrupted));
    ASSERT_TRUE(press(QStringLiteral("download-resume-") + id));
    ASSERT_TRUE(reaches(DownloadStatus::done));

    // Copied now, since the record is gone by the time the file's deletion is checked.
    const QString file = record()->filePath();
    EXPECT_TRUE(file.startsWith(folder));
    // Equal bytes show that the pieces of the separate attempts were joined with no gap and no
    // overlap.
    EXPECT_EQ(MediaClips::readAll(file), clip);
    // More than one answer, each after the first a range.
    EXPECT_GE(movieAnswers.load(), 2);

    ASSERT_TRUE(press(QStringLiteral("download-folder-") + id));
    // Either launcher method counts, as both add to the same list.
    EXPECT_TRUE(spinUntil([&] { return !launcher.calls.isEmpty(); }));

    ASSERT_TRUE(press(QStringLiteral("download-remove-") + id));
    EXPECT_TRUE(spinUntil([&] { return record() == nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return !QFileInfo::exists(file); }));
    EXPECT_TRUE(spinUntil([&] { return !shown(QStringLiteral("download-row-") + id); }));
    EXPECT_TRUE(shown(QStringLiteral("downloads-empty")));
}

// Without a service host the converter is the system's ffmpeg: the dialog says it is installed
// and offers no removal; hidden from the search path it is not installed. Neither way fetches.
class DownloadsConverterLineTest : public DownloadsViewsInProgramTest {
protected:
    // Calls start() itself, so the caller sets the converter options first. A failed assertion or
    // a skip returns from this helper alone, not from the test, so it has to be the test's last
    // statement.
    void expectConverterLine(bool installed)
    {
        ASSERT_TRUE(start());
        if (!services().conversion->usesSystemConverter()) GTEST_SKIP() << "this build names a service host";
        ASSERT_TRUE(spinUntil([&] { return home() && home()->index(); }, std::chrono::seconds(30)));
        window()->resize(1280, 800);
        ASSERT_TRUE(press(QStringLiteral("downloads-button")));
        ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("engine-status")); }));
        const AppLocalizations& texts = currentL10n();
        // Built from the current texts, so the check holds in whichever language the program
        // started.
        const QString expected = texts.downloadEngineLabel() + QStringLiteral(": ")
                                 + (installed ? texts.downloadEngineInstalled() : texts.downloadEngineNotInstalled());
        EXPECT_TRUE(spinUntil([&] { return textOf(QStringLiteral("engine-status")) == expected; }))
            << textOf(QStringLiteral("engine-status")).toStdString();
        EXPECT_FALSE(shown(QStringLiteral("engine-remove")));
        EXPECT_FALSE(QFileInfo::exists(services().conversion->folder()));
        // Opening the dialog has not asked the server for a movie either.
        EXPECT_EQ(movieAnswers.load(), 0);
    }
};

TEST_F(DownloadsConverterLineTest, TheSystemFfmpegIsInstalled)
{
    expectConverterLine(true);
}

TEST_F(DownloadsConverterLineTest, HiddenFfmpegIsNotInstalled)
{
    ConversionEngineSettings settings;
    settings.systemSearchPath = {};
    options.converter = settings;
    expectConverterLine(false);
}

// The dialog's converter line with the system's ffmpeg found and then gone from the folder it is
// looked for in, 1280x800 and 420 wide, in English and Arabic (VEXILO_DOWNLOADS_PROGRAM_SHOTS).
TEST_F(DownloadsConverterLineTest, Screenshots)
{
    constexpr const char* shotsVariable = "VEXILO_DOWNLOADS_PROGRAM_SHOTS";
    constexpr const char* shotsChild = "VEXILO_DOWNLOADS_PROGRAM_SHOTS_UNDER_XVFB";
    const QString out = qEnvironmentVariable(shotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << shotsVariable << " to an output folder";
    // The first run lacks the child variable, so it starts this same test again under Xvfb and
    // stops here. The second run has it and goes on to take the pictures.
    if (!qEnvironmentVariableIsSet(shotsChild)) {
        rerunTestUnderXvfb(shotsChild, QStringLiteral("DownloadsConverterLineTest.Screenshots"), true);
        return;
    }
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) GTEST_SKIP() << "no ffmpeg";
    ASSERT_TRUE(QDir().mkpath(out));
    const QString bin = path(QStringLiteral("bin"));
    ASSERT_TRUE(tryMakePrivateFolder(bin));
    const QString link = QDir(bin).filePath(QStringLiteral("ffmpeg"));
    // A link in a folder of the test's own lets ffmpeg disappear later without touching the real
    // one.
    ASSERT_TRUE(QFile::link(ffmpeg, link));
    ConversionEngineSettings settings;
    settings.systemSearchPath = {bin};
    options.converter = settings;
    ASSERT_TRUE(start());
    if (!services().conversion->usesSystemConverter()) GTEST_SKIP() << "this build names a service host";
    ASSERT_TRUE(spinUntil([&] { return home() && home()->index(); }, std::chrono::seconds(30)));
    // The window cannot go narrower than its minimum, so the 420 wide shots need a lower one.
    window()->setMinimumSize(QSize(400, 500));
    // Waits until the dialog is really closed, so that the next press reaches the downloads button
    // and opens it afresh.
    const auto closeDialog = [&] {
        for (QObject* popup : window()->findChildren<QObject*>(QStringLiteral("downloads-dialog")))
            QMetaObject::invokeMethod(popup, "close");
        ASSERT_TRUE(spinUntil([&] { return !dialogOpen(QStringLiteral("downloads-dialog")); }));
    };
    // Installed comes first because the link is removed for the second pass and not put back. Two
    // states, two languages and two widths give eight pictures, such as
    // downloads-engine-missing-ar-420.
    for (const bool installed : {true, false}) {
        if (!installed) { ASSERT_TRUE(QFile::remove(link)); }
        for (const char* language : {"en", "ar"}) {
            runTask(services().preferences->setAppLocale(AppLocale::fromTag(QString::fromLatin1(language))));
            // Read after the language changes, so that the expected text is in the language now
            // shown.
            const AppLocalizations& texts = currentL10n();
            const QString expected = texts.downloadEngineLabel() + QStringLiteral(": ")
                                     + (installed ? texts.downloadEngineInstalled()
                                                  : texts.downloadEngineNotInstalled());
            for (const int width : {1280, 420}) {
                window()->resize(width, 800);
                ASSERT_TRUE(spinUntil([&] { return window()->width() == width; }));
                ASSERT_TRUE(press(QStringLiteral("downloads-button")));
                ASSERT_TRUE(spinUntil([&] { return textOf(QStringLiteral("engine-status")) == expected; }))
                    << textOf(QStringLiteral("engine-status")).toStdString();
                // The text can be right before the dialog has finished appearing, so the picture
                // waits a little longer.
                QTest::qWait(300);
                saveWindowScreenshot(window(), out,
                                     QStringLiteral("downloads-engine-%1-%2-%3")
                                         .arg(installed ? QStringLiteral("installed") : QStringLiteral("missing"),
                                              QString::fromLatin1(language), QString::number(width)));
                closeDialog();
            }
        }
    }
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
}
