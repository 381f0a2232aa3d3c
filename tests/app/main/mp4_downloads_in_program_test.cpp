// MP4 downloads in the running program: movies of a loopback list answer as H.264/AAC in
// Matroska (or a minute of MPEG-4 video). Chosen in the downloads dialog with the system's
// ffmpeg, a download is converted and only "<name>.mp4" stays; skipping a long conversion keeps
// the original; without ffmpeg MP4 cannot be chosen; with a loopback release service the
// converter is asked for and installed with its percent. With VEXILO_CONVERTER_SHOTS naming a
// folder, the converter's two dialogs over the program are also saved for a person to look at.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

#include "app/downloads/conversion_engine.h"
#include "app/downloads/download_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/download_labels.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/home_controller.h"
#include "app/widgets/short_message.h"
#include "core/lists/channel_index.h"
#include "core/models/library_keys.h"
#include "core/util/format_bytes.h"
#include "loopback_provider_list.h"
#include "downloads_program_fixture.h"
#include "main_window_fixture.h"
#include "tests/support/engine_release_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/program_screenshot.h"

namespace {

// Runs downloads through the real interface and checks the outcome in both the download record and
// the folder. SetUp makes a clip with ffmpeg and serves the same bytes for every movie, so any
// movie of the list will do. Tests press buttons by object name, then wait for the record to reach
// a state, as downloading and converting go on in the background. A different clip or converter
// setting must be in place before the program starts, and a movie must be selected before its
// record is read.
constexpr const char* mp4ConverterShotsVariable = "VEXILO_CONVERTER_SHOTS";
constexpr const char* mp4ConverterShotsChild = "VEXILO_CONVERTER_PROGRAM_SHOTS_UNDER_XVFB";

// Made with the system's ffmpeg into the test's folder.
QByteArray mp4ProgramClip(const QString& folder, const QString& name, const QStringList& arguments)
{
    const QString file = QDir(folder).filePath(name);
    QProcess process;
    // The output file goes last, as ffmpeg expects. It overwrites an older file without asking and
    // never reads standard input, so it cannot stop at a question. A failed start, a timeout or a
    // non-zero exit code gives an empty array, which the callers catch by checking the size.
    process.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                  QStringList{"-hide_banner", "-loglevel", "error", "-y", "-nostdin"} + arguments + QStringList{file});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    // The test's folder holds only private files.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return MediaClips::readAll(file);
}

class Mp4DownloadsInProgramTest : public DownloadsProgramTest {
protected:
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        // A skip in SetUp also keeps the test body from running, so the tests below can count on
        // having clips.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) GTEST_SKIP() << "no ffmpeg";
        ASSERT_TRUE(tryMakePrivateFolder(path(QStringLiteral("clips"))));
        // Copying the streams changes only the container from MP4 to Matroska. They still fit an
        // MP4 as they are, which is why the first test expects the conversion state "copied".
        clip = mp4ProgramClip(path(QStringLiteral("clips")), QStringLiteral("film.mkv"),
                              {"-i", MediaClips::mp4(), "-c", "copy", "-f", "matroska"});
        ASSERT_GT(clip.size(), 20000);
        server.route("/lista.m3u", HttpResponse::text(loopbackProviderList(server.url(), 300, 11, [](int) {
                         return QString();
                     })));
        // The clip is read at each request, not when the route is set, so a test can replace it
        // after SetUp. Requests outside /movie/ get a 404, which includes the panel's questions.
        server.route("*", [this](const HttpRequest& request) {
            if (!request.path.startsWith("/movie/")) return HttpResponse::text("no", 404);
            ++movieAnswers;
            HttpResponse response;
            response.body = clip;
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/x-matroska")));
            response.honourRange = true;
            return response;
        });
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("home_view"), QStringLiteral("classic"));
        folder = path(QStringLiteral("Films"));
        // The folder is made before the program starts with it as its stored downloads folder.
        ASSERT_TRUE(tryMakePrivateFolder(folder));
        seed(QStringLiteral("downloads_folder"), folder);
        // The short message is one object for the whole process. Text left from an earlier test
        // could otherwise satisfy a check for a message in this one.
        ShortMessage::instance()->dismiss();
    }

    bool started()
    {
        // Loading the list goes on after the window is up, so success means that the home screen
        // has its index and movies can be selected.
        if (!start()) return false;
        if (!spinUntil([&] { return home() && home()->index(); }, std::chrono::seconds(30))) return false;
        window()->resize(1280, 800);
        return true;
    }
    // Chooses the format in the downloads dialog and closes it.
    void chooseInDialog(const QString& key)
    {
        // The dialog is still open when this returns. The first test closes it with Escape, and
        // the converter tests go on in the dialogs that open over it.
        ASSERT_TRUE(press(QStringLiteral("downloads-button")));
        ASSERT_TRUE(spinUntil([&] { return dialogOpen(QStringLiteral("downloads-dialog")); }));
        ASSERT_TRUE(press(key));
    }
    void selectMovie()
    {
        HomeController* state = home();
        state->setTab(HomeController::Tab::movies);
        ASSERT_FALSE(state->index()->catalog().movies.isEmpty());
        // Remembers the movie for record(), which dereferences it: call this before anything that
        // reads the record.
        movie = state->index()->catalog().movies.first();
        state->setSelected(movie);
    }
    std::shared_ptr<const DownloadRecord> record() const
    {
        // Null until the movie has a download. The record is read-only and asked for anew on each
        // call, so waiting code must call this again rather than keep an old pointer.
        return services().downloads->recordOf(home()->sourceIdText(), *movie);
    }
    bool reaches(DownloadStatus status, std::chrono::milliseconds limit = std::chrono::seconds(60)) const
    {
        return spinUntil([&] { return record() && record()->status == status; }, limit);
    }
    // Lists plain files only; folders and hidden files are left out. Comparing the whole list with
    // a single name shows that no second file stayed beside it.
    QStringList folderFiles() const { return QDir(folder).entryList(QDir::Files); }

    QByteArray clip;
    std::atomic<int> movieAnswers{0};
    QString folder;
    ChannelPtr movie;
};

} // namespace

TEST_F(Mp4DownloadsInProgramTest, ChosenMp4IsConvertedAndOnlyTheMp4Stays)
{
    ASSERT_TRUE(started());
    // With a service host in the build the converter would have to be installed first, so the
    // direct choice tested here does not apply.
    if (!services().conversion->usesSystemConverter()) GTEST_SKIP() << "this build names a service host";
    chooseInDialog(QStringLiteral("format-mp4"));
    // The choice must have reached the downloads before one is started, because the new record is
    // expected to carry this format.
    ASSERT_TRUE(spinUntil([&] { return services().downloads->format() == DownloadFormat::mp4Compatible; }));
    QTest::keyClick(window(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !dialogOpen(QStringLiteral("downloads-dialog")); }));

    selectMovie();
    ASSERT_TRUE(press(QStringLiteral("download-info-") + contentKey(*movie)));
    ASSERT_TRUE(spinUntil([&] { return record() != nullptr; }));
    EXPECT_EQ(record()->format, DownloadFormat::mp4Compatible);
    ASSERT_TRUE(reaches(DownloadStatus::done));
    EXPECT_EQ(record()->conversion, ConversionState::copied);
    // The list must hold exactly one name, the record's own with the ending mp4, so the downloaded
    // Matroska file must be gone.
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(record()->fileName).completeBaseName() + QStringLiteral(".mp4")});
    EXPECT_TRUE(record()->fileName.endsWith(QStringLiteral(".mp4")));

    // The dialog's row says how it was converted.
    const QString id = record()->id;
    ASSERT_TRUE(press(QStringLiteral("downloads-button")));
    // The expected text comes from the program's own label function and current language, so
    // rewording a translation does not break this test. What is checked is that the row shows it.
    const std::optional<QString> said = DownloadRecordLabels::conversionMessage(*record(), currentL10n());
    ASSERT_TRUE(said);
    EXPECT_TRUE(spinUntil([&] { return textOf(QStringLiteral("download-conversion-") + id) == *said; }))
        << textOf(QStringLiteral("download-conversion-") + id).toStdString();
}

TEST_F(Mp4DownloadsInProgramTest, SkippingALongConversionKeepsTheOriginal)
{
    // Replaces the clip from SetUp before the program starts. At 25 pictures a second for 60
    // seconds it has 1500 frames of MPEG-4 video, enough work for the conversion to be caught
    // while it runs.
    clip = mp4ProgramClip(path(QStringLiteral("clips")), QStringLiteral("minute.avi"),
                          {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-t", "60", "-c:v", "mpeg4",
                           "-q:v", "10", "-f", "avi"});
    ASSERT_GT(clip.size(), 20000);
    ASSERT_TRUE(started());
    if (!services().conversion->usesSystemConverter()) GTEST_SKIP() << "this build names a service host";
    selectMovie();
    ASSERT_TRUE(press(QStringLiteral("download-info-format-") + contentKey(*movie)));
    ASSERT_TRUE(press(QStringLiteral("download-format-mp4")));
    ASSERT_TRUE(reaches(DownloadStatus::converting));
    const QString id = record()->id;
    // Taken while the conversion runs: a finished one changes the record's file name to the MP4,
    // and the path of the download itself is needed for the checks at the end.
    const QString original = record()->filePath();
    ASSERT_TRUE(press(QStringLiteral("downloads-button")));
    // Progress above zero shows that the converter is really at work, so skipping has to stop it
    // and not merely cancel a waiting job. No progress yet counts as zero.
    ASSERT_TRUE(spinUntil([&] { return record()->conversionProgress.value_or(0) > 0; }, std::chrono::seconds(60)));
    ASSERT_TRUE(press(QStringLiteral("download-skip-conversion-") + id));
    ASSERT_TRUE(reaches(DownloadStatus::done));
    EXPECT_EQ(record()->conversion, ConversionState::cancelled);
    EXPECT_EQ(record()->filePath(), original);
    // The kept file must match the served clip byte for byte, and the next check shows that no
    // half-written MP4 stayed next to it.
    EXPECT_EQ(MediaClips::readAll(original), clip);
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(original).fileName()});
}

TEST_F(Mp4DownloadsInProgramTest, WithoutFfmpegMp4CannotBeChosen)
{
    ConversionEngineSettings hidden;
    // With nothing to search, the program does not find the ffmpeg that SetUp itself found and
    // used. The setting is read at the start, so it is filled in before that.
    hidden.systemSearchPath = {};
    options.converter = hidden;
    ASSERT_TRUE(started());
    if (!services().conversion->usesSystemConverter()) GTEST_SKIP() << "this build names a service host";
    chooseInDialog(QStringLiteral("format-mp4"));
    EXPECT_TRUE(spinUntil([&] { return ShortMessage::instance()->text() == currentL10n().downloadEngineNotPublished(); }));
    EXPECT_FALSE(dialogOpen(QStringLiteral("engine-ask")));
    // A refused choice must leave the setting as it was, so later downloads still keep the
    // original file.
    EXPECT_EQ(services().downloads->format(), DownloadFormat::original);
}

TEST_F(Mp4DownloadsInProgramTest, AReleaseServiceIsAskedForAndInstalled)
{
    EngineReleaseServer releases;
    const QByteArray build = EngineReleaseServer::build({}, 2'000'000);
    const EngineRelease release = releases.publish(build);
    HttpResponse paced = HttpResponse::text(build);
    // Spreads the download out so that the progress can be seen: 2,000,000 bytes in pieces of
    // 100,000 make 20 pieces, about 0.8 seconds at 40 ms each. The route is set after publishing
    // so that the paced answer is the one used.
    paced.chunkSize = 100'000;
    paced.chunkDelayMs = 40;
    releases.server.route("/download/" + release.file.toUtf8(), paced);
    ConversionEngineSettings settings = releases.settings(QString());
    options.converter = settings;
    ASSERT_TRUE(started());
    chooseInDialog(QStringLiteral("format-mp4"));
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(QStringLiteral("engine-ask")); }));
    const QString asked = currentL10n().downloadEngineAsk(formatBytes(release.size));
    EXPECT_TRUE(spinUntil([&] {
        for (QQuickItem* item : window()->findChildren<QQuickItem*>())
            if (item->property("text").toString() == asked) return true;
        return false;
    }));
    ASSERT_TRUE(press(QStringLiteral("engine-ask-yes")));
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(QStringLiteral("engine-installing")); }));
    EXPECT_TRUE(spinUntil([&] {
        const QString text = textOf(QStringLiteral("engine-installing-text"));
        // Waits for real progress and not the first "0%". The space in the pattern matters: " 10%"
        // also ends in "0%" but not in " 0%", so it passes.
        return text.endsWith(u'%') && !text.endsWith(QStringLiteral(" 0%"));
    })) << textOf(QStringLiteral("engine-installing-text")).toStdString();
    // Agreeing to the install is enough: the format picked earlier takes effect once the converter
    // is there, without a second choice.
    ASSERT_TRUE(spinUntil([&] { return services().downloads->format() == DownloadFormat::mp4Compatible; },
                          std::chrono::seconds(60)));
    EXPECT_TRUE(services().downloads->engineInstalled());
    EXPECT_TRUE(spinUntil([&] { return !dialogOpen(QStringLiteral("engine-installing")); }));
}

// The question and the install's progress over the downloads dialog, 1280x800 and 700 wide, in
// English and Arabic.
TEST_F(Mp4DownloadsInProgramTest, ConverterDialogScreenshots)
{
    const QString out = qEnvironmentVariable(mp4ConverterShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << mp4ConverterShotsVariable << " to an output folder";
    // The process without the marker only starts the child and returns, so the shots are taken
    // once, on the private X server.
    if (!qEnvironmentVariableIsSet(mp4ConverterShotsChild)) {
        rerunTestUnderXvfb(mp4ConverterShotsChild, QStringLiteral("Mp4DownloadsInProgramTest.ConverterDialogScreenshots"),
                           true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    EngineReleaseServer releases;
    const QByteArray build = EngineReleaseServer::build({}, 2'000'000);
    const EngineRelease release = releases.publish(build);
    // Slow enough that the install is still running when its shots are taken.
    HttpResponse paced = HttpResponse::text(build);
    // At 2,000,000 bytes this makes 200 pieces, about 80 seconds at 400 ms each, which leaves time
    // for both languages and widths.
    paced.chunkSize = 10'000;
    paced.chunkDelayMs = 400;
    releases.server.route("/download/" + release.file.toUtf8(), paced);
    options.converter = releases.settings(QString());
    ASSERT_TRUE(started());
    // Lowers the window's own limit so that the 700 wide shots are not held at a larger minimum.
    window()->setMinimumSize(QSize(600, 500));
    const auto shootAll = [&](const QString& name) {
        saveWindowScreenshotsInBothLanguages(window(), out, name, [this](const QString& tag) {
            runTask(services().preferences->setAppLocale(AppLocale::fromTag(tag)));
        });
        // The shots leave the window in another language and size; both are put back so that the
        // next step starts from the same state as the first.
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
        window()->resize(1280, 800);
    };

    chooseInDialog(QStringLiteral("format-mp4"));
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(QStringLiteral("engine-ask")); }));
    shootAll(QStringLiteral("converter-ask-program"));
    ASSERT_TRUE(press(QStringLiteral("engine-ask-yes")));
    ASSERT_TRUE(spinUntil([&] { return textOf(QStringLiteral("engine-installing-text")).endsWith(u'%'); }));
    shootAll(QStringLiteral("converter-installing-program"));
    // Cancels instead of waiting out the slow download, and checks that the dialog closes with it.
    ASSERT_TRUE(press(QStringLiteral("engine-installing-cancel")));
    EXPECT_TRUE(spinUntil([&] { return !dialogOpen(QStringLiteral("engine-installing")); }));
}
