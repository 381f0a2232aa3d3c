// The converter's ask and install dialogs: the routine that asks before MP4 downloads, with a
// real controller and converter engine over a loopback release server, and the window's host
// that shows them. With VEXILO_CONVERTER_SHOTS naming a folder, the screenshots test saves
// pictures of both dialogs.
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/downloads/download_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/downloads/download_actions.h"
#include "app/widgets/short_message.h"
#include "core/util/format_bytes.h"
#include "tests/support/counting_store.h"
#include "tests/support/engine_release_server.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot_run.h"

using namespace std::chrono_literals;

namespace {

// These tests run ensureConversionReady() against a real controller and check its result, the
// questions asked and the message left on screen. A run goes from the ask signal through
// answerEngineAsk() to the install, with a signal when the progress dialog should open and another
// when it should close. Here the answers come from a signal handler; the view fixture further down
// leaves them to the QML host. The counters and the engine folder belong to the fixture, so they
// carry on when make() replaces the controller within a test.
class ConverterDialogsTest : public ::testing::Test {
protected:
    // ShortMessage is one object for the whole process, so a text left by an earlier test would be
    // read as this one's.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ShortMessage::instance()->dismiss();
    }
    void TearDown() override
    {
        // The controller goes first, while the folder, the server and the counters its handlers
        // write to still exist; the message is cleared after it.
        controller.reset();
        ShortMessage::instance()->dismiss();
    }
    // Deletes the controller made before, and its handlers with it, so a reference returned
    // earlier must not be used afterwards. The counters are not set back.
    DownloadController& make(ConversionEngineSettings settings)
    {
        controller = std::make_unique<DownloadController>(dir.filePath(QStringLiteral("Downloads")),
                                                          std::make_shared<ConversionEngine>(std::move(settings)),
                                                          std::make_shared<CountingStore>());
        QObject::connect(controller.get(), &DownloadController::engineAskRequested, controller.get(),
                         [this](const QString& size) { asked.append(size); });
        QObject::connect(controller.get(), &DownloadController::engineInstallingRequested, controller.get(),
                         [this] { ++installingShown; });
        QObject::connect(controller.get(), &DownloadController::engineInstallingEnded, controller.get(),
                         [this] { ++installingClosed; });
        return *controller;
    }
    // Answers every ask with `answer` (undefined: dismissed).
    void answerWith(const QVariant& answer)
    {
        // The handler belongs to the present controller. It has to be added again after each
        // make(), and adding a second one to the same controller would answer each ask twice.
        QObject::connect(controller.get(), &DownloadController::engineAskRequested, controller.get(),
                         [this, answer](const QString&) { controller->answerEngineAsk(answer); });
    }
    // The screen travels as a QPointer, which turns null when the object is deleted; passing
    // nullptr therefore plays a screen that has already gone.
    bool ensure(QObject* screen)
    {
        return runTask(ensureConversionReady(QPointer<QObject>(screen), controller.get()), 60s);
    }
    // Shared by the controllers of a test, so a build installed through one is found by the next.
    QString engineFolder() const { return dir.filePath(QStringLiteral("support/engine")); }
    static QString said() { return ShortMessage::instance()->text(); }

    QTemporaryDir dir;
    EngineReleaseServer releases;
    std::unique_ptr<DownloadController> controller;
    QObject screen;
    QStringList asked;
    int installingShown = 0;
    int installingClosed = 0;
};

} // namespace

TEST_F(ConverterDialogsTest, InstalledOrUnpublishedNeedsNoQuestion)
{
    // Installed before: true, nothing asked or fetched.
    releases.publish(EngineReleaseServer::build());
    // Installed by an engine of its own in the same folder, so the controller made next meets a
    // finished install it took no part in.
    runTask(ConversionEngine(releases.settings(engineFolder())).install(nullptr, {}), 30s);
    // Counted after the install, which made requests itself; an equal count later shows that
    // ensure() fetched nothing.
    const qsizetype requests = releases.server.requests().size();
    make(releases.settings(engineFolder()));
    EXPECT_TRUE(ensure(&screen));
    EXPECT_EQ(releases.server.requests().size(), requests);
    EXPECT_TRUE(asked.isEmpty());

    // No ffmpeg and no service, no host listening: no question, the not-published message.
    ConversionEngineSettings hidden;
    // With no origin to fetch from and no system path to search, the result does not depend on
    // what the machine has installed.
    hidden.folder = engineFolder();
    hidden.origin = QUrl();
    hidden.systemSearchPath = {};
    // Built without make(), so nothing is connected to its signals and the asked list would not
    // record a question.
    controller = std::make_unique<DownloadController>(dir.filePath(QStringLiteral("Downloads")),
                                                      std::make_shared<ConversionEngine>(hidden),
                                                      std::make_shared<CountingStore>());
    EXPECT_FALSE(ensure(&screen));
    EXPECT_EQ(said(), currentL10n().downloadEngineNotPublished());

    // A screen gone before the release is asked for: nothing said.
    ShortMessage::instance()->dismiss();
    EXPECT_FALSE(ensure(nullptr));
    EXPECT_FALSE(ShortMessage::instance()->shown());
}

TEST_F(ConverterDialogsTest, AskedThenInstalledWithItsPercent)
{
    const EngineRelease release = releases.publish(EngineReleaseServer::build({}, 300'000));
    DownloadController& downloads = make(releases.settings(engineFolder()));

    // Dismissed: false, nothing installed.
    answerWith(QVariant());
    EXPECT_FALSE(ensure(&screen));
    // The list holds exactly one entry, so this also checks that the question came once, with the
    // size in readable form.
    EXPECT_EQ(asked, QStringList{formatBytes(release.size)});
    EXPECT_EQ(installingShown, 0);
    EXPECT_FALSE(runTask(downloads.engine().isInstalled()));

    // Yes: installed with the progress shown, the dialog closed, nothing said.
    make(releases.settings(engineFolder()));
    // The dismissing handler went with the previous controller; on the same one both answers would
    // be given.
    answerWith(true);
    QList<double> seen;
    // Progress is noted only while installing, so values from before or after the install do not
    // get into the list.
    QObject::connect(controller.get(), &DownloadController::changed, controller.get(), [&] {
        if (controller->installing()) seen.append(controller->installProgress());
    });
    EXPECT_TRUE(ensure(&screen));
    EXPECT_EQ(installingShown, 1);
    EXPECT_EQ(installingClosed, 1);
    EXPECT_TRUE(controller->engineInstalled());
    EXPECT_FALSE(ShortMessage::instance()->shown());
    ASSERT_FALSE(seen.isEmpty());
    // Over one half shows that the progress moved. The last change seen during the install need
    // not be exactly 1.
    EXPECT_GT(seen.constLast(), 0.5);
}

TEST_F(ConverterDialogsTest, CancelledFailedOrLeftInstalls)
{
    QByteArray build = EngineReleaseServer::build({}, 300'000);
    const EngineRelease release = releases.publish(build);

    // Cancelled while the download stalls: closed, nothing said.
    HttpResponse stalling = HttpResponse::text(build);
    stalling.stallAfterBytes = 1000;
    // Replaces the published download by one that stops after 1000 bytes, while the manifest stays
    // as published.
    releases.server.route("/download/" + release.file.toUtf8(), stalling);
    ConversionEngineSettings slow = releases.settings(engineFolder());
    // Far beyond the 60 seconds ensure() waits, so the cancel ends this download and not the idle
    // limit.
    slow.idleLimit = 600s;
    make(slow);
    answerWith(true);
    QObject::connect(controller.get(), &DownloadController::changed, controller.get(), [this] {
        // Cancels at the first progress above zero, when the transfer is known to have begun. The
        // installing() check keeps changes after the end from cancelling again.
        if (controller->installing() && controller->installProgress() > 0) controller->cancelEngineInstall();
    });
    EXPECT_FALSE(ensure(&screen));
    EXPECT_EQ(installingClosed, 1);
    EXPECT_FALSE(ShortMessage::instance()->shown());

    // A build that is not what the manifest says: the failed message.
    build[100] = 'x';
    // The body keeps its length and differs in one byte at most, so comparing sizes would not
    // reveal it.
    releases.server.route("/download/" + release.file.toUtf8(), HttpResponse::text(build));
    make(releases.settings(engineFolder()));
    answerWith(true);
    EXPECT_FALSE(ensure(&screen));
    // Counts on from the cancelled install: one close there, one here.
    EXPECT_EQ(installingClosed, 2);
    EXPECT_EQ(said(), currentL10n().downloadEngineFailed());
    ShortMessage::instance()->dismiss();

    // The asking screen goes while the install runs: it finishes; nothing is closed or said.
    releases.publish(EngineReleaseServer::build({}, 300'000));
    make(releases.settings(engineFolder()));
    answerWith(true);
    auto* leaving = new QObject;
    // The screen is deleted from the event loop, not inside the signal, so the emission ends with
    // its receiver intact and the QPointer turns null after that.
    QObject::connect(controller.get(), &DownloadController::engineInstallingRequested, leaving,
                     [leaving] { leaving->deleteLater(); });
    const int closedBefore = installingClosed;
    // The result is still true with the asking screen gone; only the closing signal and the
    // message are left out.
    EXPECT_TRUE(ensure(leaving));
    EXPECT_EQ(installingClosed, closedBefore);
    EXPECT_FALSE(ShortMessage::instance()->shown());
    EXPECT_TRUE(runTask(controller->engine().isInstalled()));
}

namespace {

// The host reads downloadsController from the context, which open() fills, so make() has to come
// before open().
const QByteArray converterDialogsWindow = R"(
Window {
    id: root
    width: 1280; height: 800
    color: Theme.background
    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true
    ConverterDialogHost { downloads: downloadsController }
}
)";

// Finds visible items only. Null means not there or hidden, which lets the waits below use it as
// their condition.
QQuickItem* converterDialogFind(const QmlWindow& view, const QString& key)
{
    if (!view.window()) return nullptr;
    if (QQuickItem* shown = visibleItemNamed(view.window()->contentItem(), key)) return shown;
    return nullptr;
}

// An open dialog (a popup, outside the item tree) by its key.
bool converterDialogOpen(const QmlWindow& view, const QString& key)
{
    if (!view.window()) return false;
    // The popup's own opened property is false while it is still moving in or already moving out,
    // so a true result means that it has fully opened.
    for (QObject* popup : view.window()->findChildren<QObject*>(key))
        if (popup->property("opened").toBool()) return true;
    return false;
}

} // namespace

class ConverterDialogsViewTest : public ConverterDialogsTest {
protected:
    // QML gets the controller as a plain pointer. The tests hold the window in a local, so it
    // closes before TearDown deletes the controller.
    std::unique_ptr<QmlWindow> open()
    {
        auto view = std::make_unique<QmlWindow>(converterDialogsWindow, [&](QQmlEngine& engine) {
            auto* l10n = new AppL10nContext(engine, &engine);
            l10n->setFixedLocale(AppLocale::fromTag(u"en"));
            engine.rootContext()->setContextProperty(QStringLiteral("downloadsController"), controller.get());
        });
        view->settle();
        return view;
    }
    // Starts the routine as a screen would; `answer` takes its result.
    void start(std::optional<bool>& answer)
    {
        // The values are passed as parameters, not captured: a coroutine copies its parameters
        // into its frame, while captures would vanish with this temporary lambda at the first
        // suspension. The answer's variable must outlive the task.
        startTask = std::make_unique<QCoro::Task<void>>(
            [](QPointer<QObject> screen, QPointer<DownloadController> downloads,
               std::optional<bool>* out) -> QCoro::Task<void> {
                QCoro::Task<bool> asking = ensureConversionReady(screen, downloads);
                *out = co_await std::move(asking);
            }(&screen, controller.get(), &answer));
    }
    std::unique_ptr<QCoro::Task<void>> startTask;
};

TEST_F(ConverterDialogsViewTest, TheHostAsksAndShowsTheInstall)
{
    const QByteArray build = EngineReleaseServer::build({}, 400'000);
    const EngineRelease release = releases.publish(build);
    HttpResponse paced = HttpResponse::text(build);
    // At 40,000 bytes every 60 ms, 400,000 bytes take about 0.6 seconds, long enough to read a
    // percent off the dialog.
    paced.chunkSize = 40'000;
    paced.chunkDelayMs = 60;
    releases.server.route("/download/" + release.file.toUtf8(), paced);
    make(releases.settings(engineFolder()));
    auto view = open();

    std::optional<bool> answer;
    start(answer);
    QQuickItem* yes = nullptr;
    // The condition also assigns, so yes points to the button once the wait succeeds.
    ASSERT_TRUE(spinUntil([&] { return (yes = converterDialogFind(*view, "engine-ask-yes")) != nullptr; }));
    ASSERT_TRUE(converterDialogOpen(*view, "engine-ask"));
    view->settle();
    EXPECT_TRUE(yes->hasActiveFocus());
    view->click(yes);
    QQuickItem* text = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (text = converterDialogFind(*view, "engine-installing-text")) != nullptr; }));
    EXPECT_TRUE(spinUntil([&] {
        const QString shown = text->property("text").toString();
        // The space matters: " 10%" passes, as only a lone zero ends with " 0%".
        return shown.startsWith(QStringLiteral("Downloading the component")) && !shown.endsWith(QStringLiteral(" 0%"));
    })) << text->property("text").toString().toStdString();
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 60s));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(spinUntil([&] { return !converterDialogOpen(*view, "engine-installing"); }));

    // Dismissed with Escape: no.
    runTask(controller->removeEngine());
    // The answer still holds true from the first run, and the wait below would end on it at once.
    answer.reset();
    start(answer);
    ASSERT_TRUE(spinUntil([&] { return converterDialogOpen(*view, "engine-ask"); }));
    view->settle();
    view->press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}

TEST_F(ConverterDialogsViewTest, Screenshots)
{
    ScreenshotRun run("VEXILO_CONVERTER_SHOTS", {1600, 1000}, 170s);
    if (!run.here()) return;
    const QByteArray build = EngineReleaseServer::build({}, 31'000'000);
    const EngineRelease release = releases.publish(build);
    HttpResponse stalling = HttpResponse::text(build);
    // Multiplied before dividing, to keep the precision. The download halts at about 37 percent,
    // so the installing shots all show the same progress.
    stalling.stallAfterBytes = build.size() * 37 / 100;
    releases.server.route("/download/" + release.file.toUtf8(), stalling);
    ConversionEngineSettings slow = releases.settings(engineFolder());
    // Longer than the 170 seconds of the whole run, so the stalled download is not given up while
    // pictures are taken.
    slow.idleLimit = 600s;
    make(slow);
    auto view = open();
    const auto shoot = run.camera(*view, 800ms);
    AppL10nContext* l10n = view->engine().findChild<AppL10nContext*>();
    ASSERT_TRUE(l10n);

    std::optional<bool> answer;
    start(answer);
    ASSERT_TRUE(spinUntil([&] { return converterDialogFind(*view, "engine-ask-yes") != nullptr; }));
    shoot(QStringLiteral("converter-ask"), {1280, 800});
    shoot(QStringLiteral("converter-ask-420"), {420, 800});
    // The locale changes while the dialog stays open; nothing has answered it yet, so the same
    // question is taken in both languages.
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("converter-ask-arabic"), {1280, 800});
    shoot(QStringLiteral("converter-ask-arabic-420"), {420, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"en"));
    view->click(converterDialogFind(*view, "engine-ask-yes"));
    // The threshold lies below the 37 percent where the server stops, so it is reached; one above
    // that would never be.
    ASSERT_TRUE(spinUntil([&] { return controller->installProgress() > 0.3; }, 60s));
    shoot(QStringLiteral("converter-installing"), {1280, 800});
    shoot(QStringLiteral("converter-installing-420"), {420, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("converter-installing-arabic"), {1280, 800});
    l10n->setFixedLocale(AppLocale::fromTag(u"en"));
    view->click(converterDialogFind(*view, "engine-installing-cancel"));
    // The cancel lets the routine finish, so it does not run on past this test with a pointer to
    // the local answer.
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 30s));
    EXPECT_FALSE(*answer);
}
