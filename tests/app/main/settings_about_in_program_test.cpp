// The about section inside the real program, against a loopback update service and with a
// recording link opener (no browser): a check finds the program up to date, then a newer
// version; the download, the legal links and the licences open. On a television a legal link
// shows the address dialog, whose QR code reads back as the link.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_version_text.h"
#include "app/update/update_controller.h"
#include "app/player/player_preferences.h"
#include "core/update/update_release.h"
#include "core/util/service_host.h"
#include "main_window_fixture.h"
#include "tests/support/ed25519_test_key.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/qr_decode.h"

namespace {

// Drives the about section through the real window. The options and the update route are set in
// SetUp, the program starts in startAtAbout, and opened links are recorded in opened_ instead of
// leaving the test. Helpers that wait poll through spinUntil, while visible() answers at once, so
// it belongs after a wait that has settled the card.
class SettingsAboutInProgramTest : public MainWindowWithListTest {
protected:
    // The options are filled in here because the tests call start() later, through startAtAbout.
    // The published version equals the running one, so a first check finds nothing newer until a
    // test publishes again.
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        overrideMakerServiceHost(QStringLiteral("vexilon.test"));
        options.openUrl = [this](const QUrl& link) { opened_.append(link); };
        options.updateOrigin = server.url();
        publish(runningVersion());
    }
    // The host override is set through a free function and not held by the fixture, so it has to
    // be cleared by hand or it would carry over into the next test of the same process.
    void TearDown() override
    {
        MainWindowWithListTest::TearDown();
        overrideMakerServiceHost(std::nullopt);
    }
    static QString runningVersion()
    {
        // Keeps only what precedes a plus sign: 1.4.2+57 gives 1.4.2, and a version without a plus
        // stays whole. If no version can be loaded, 1.0.0 stands in.
        return loadVersionCode().value_or(QStringLiteral("1.0.0")).section(QLatin1Char('+'), 0, 0);
    }
    void publish(const QString& version)
    {
        // The platform entry has a version but no file, hash or signature, which is why a newer
        // version published this way offers the download page and no install button. Calling it
        // again changes what the next check reads.
        const QJsonObject manifest{{"schema", 1}, {"platforms", QJsonObject{{"linux", QJsonObject{{"version", version}}}}}};
        server.route("/latest.json", HttpResponse::text(QJsonDocument(manifest).toJson()));
    }
    // Stored data is seeded before start() so that the program finds it on launch. A failed ASSERT
    // in here returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    void startAtAbout()
    {
        storeSourceWithSnapshot(3);
        seed(QStringLiteral("home_view"), QStringLiteral("classic"));
        ASSERT_TRUE(start());
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("home-screen")) != nullptr; }));
        QObject* home = find<QObject>(QStringLiteral("home-screen"))->property("home").value<QObject*>();
        ASSERT_TRUE(home);
        // The start's own check, if it runs, is over before the card is pressed.
        ASSERT_TRUE(spinUntil([&] { return !UpdateController::isBusy(services().updates->status()); }));
        // The section is opened by calling the dialogs object by method name, without going
        // through the settings button and its navigation. The name and the QString argument must
        // match the invokable method, as the compiler cannot check them.
        QMetaObject::invokeMethod(home->property("dialogs").value<QObject*>(), "showSettings",
                                  Q_ARG(QString, QStringLiteral("about")));
        ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("version-card")) != nullptr; }));
    }
    // Looks the item up again on each poll, so an item created or replaced while waiting is still
    // found. Gives false if the text has not appeared by the time the wait ends.
    bool shows(const QString& name, const QString& text)
    {
        return spinUntil([&] {
            const QQuickItem* item = find(name);
            return item && item->isVisible() && item->property("text").toString() == text;
        });
    }
    bool visible(const QString& name) const
    {
        const QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    QString link(const QString& path) const { return QStringLiteral("https://vexilon.test") + path; }

    QList<QUrl> opened_;
};

} // namespace

TEST_F(SettingsAboutInProgramTest, ChecksOpensTheLinksAndTheLicences)
{
    ASSERT_NO_FATAL_FAILURE(startAtAbout());
    EXPECT_TRUE(find(QStringLiteral("version-title"))->property("text").toString().startsWith(QStringLiteral("Vexilon")));

    click(QStringLiteral("update-check"));
    EXPECT_TRUE(shows(QStringLiteral("update-status"), QStringLiteral("You have the latest version.")));
    publish(QStringLiteral("99.0.0"));
    click(QStringLiteral("update-check"));
    EXPECT_TRUE(shows(QStringLiteral("update-status"), QStringLiteral("A new version is available: 99.0.0.")));
    // A version without a release for this system: the download page only, as the main button.
    EXPECT_FALSE(visible(QStringLiteral("update-install")));
    EXPECT_FALSE(visible(QStringLiteral("update-check")));
    EXPECT_EQ(find(QStringLiteral("update-download"))->property("kind").toString(), QStringLiteral("filled"));
    click(QStringLiteral("update-download"));
    // The click order matters: the recorded list is compared whole, with the download page first
    // and then terms, privacy and support.
    for (const char* name : {"legal-terms", "legal-privacy", "legal-support"})
        click(QLatin1String(name));
    EXPECT_EQ(opened_, (QList<QUrl>{QUrl(link("/en/downloads")), QUrl(link("/en/terms")), QUrl(link("/en/privacy")),
                                    QUrl(link("/en/support"))}));

    click(QStringLiteral("open-source-licenses"));
    ASSERT_TRUE(opened(QStringLiteral("license-page")));
    // Trimming covers a missing version label, where the expected title would otherwise end in a
    // space.
    EXPECT_EQ(textOf(QStringLiteral("license-title")),
              (QStringLiteral("Vexilon ") + loadVersionLabel().value_or(QString())).trimmed());
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("license-entry")) != nullptr; }));
    EXPECT_TRUE(textOf(QStringLiteral("license-entry")).contains(QStringLiteral("GNU")));
}

TEST_F(SettingsAboutInProgramTest, OnATelevisionALegalLinkShowsItsAddressAndQrCode)
{
    options.television = true;
    ASSERT_NO_FATAL_FAILURE(startAtAbout());
    window()->resize(1280, 720);
    click(QStringLiteral("legal-support"));
    ASSERT_TRUE(opened(QStringLiteral("tv-address-dialog")));
    // The link opener must stay unused on a television, where the address dialog takes its place.
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(spinUntil([&] {
        const QQuickItem* focused = window()->activeFocusItem();
        return focused && focused->objectName() == QStringLiteral("tv-address-close");
    }));
    EXPECT_EQ(textOf(QStringLiteral("tv-address")), QStringLiteral("vexilon.test/en/support"));

    QQuickItem* qr = find(QStringLiteral("tv-address-qr"));
    ASSERT_TRUE(qr);
    // The dialog finishes opening before it is read.
    ASSERT_TRUE(spinUntil([&] { return qr->isVisible() && qr->opacity() > 0.99; }));
    QStringList codes;
    // Grabs a new frame on each try until a code can be read. The result of the wait is not
    // checked here, since a timeout leaves the list empty and the comparison below then fails.
    spinUntil([&] {
        const QImage frame = window()->grabWindow();
        const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
        const qreal ratio = frame.devicePixelRatio();
        // Item geometry is in logical pixels and the grabbed image in device pixels. At a ratio of
        // 2, a box at 100,50 that is 200 wide becomes 200,100 and 400 wide; the margin of 8 then
        // makes it 192,92 and 416 wide, leaving some background around the code.
        const QRect area = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect().adjusted(-8, -8, 8, 8);
        codes = decodeQrCodes(frame.copy(area));
        return !codes.isEmpty();
    });
    EXPECT_EQ(codes, QStringList{link("/en/support")});

    click(QStringLiteral("tv-address-close"));
    EXPECT_TRUE(spinUntil([&] {
        // Objects released with deleteLater go away only when their DeferredDelete event is
        // delivered, so each poll delivers those events itself before looking for the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return find(QStringLiteral("tv-address-dialog")) == nullptr;
    }));
}

namespace {

constexpr const char* aboutShotsVariable = "VEXILO_SETTINGS_SHOTS";
constexpr const char* aboutShotsDesktop = "VEXILO_ABOUT_SHOTS_CHILD";
constexpr const char* aboutShotsTelevision = "VEXILO_ABOUT_SHOTS_TV";
constexpr const char* aboutShotsArabic = "VEXILO_ABOUT_SHOTS_AR";

// The version card in each state, without a host, the licence page, and on a television the
// address dialog. The update service signs with a key of the test's own.
class SettingsAboutScreenshots : public SettingsAboutInProgramTest {
protected:
    void SetUp() override
    {
        SettingsAboutInProgramTest::SetUp();
        options.updateKeys = UpdatePublicKeys{{QStringLiteral("shots-1"), signer.publicKey()}};
        // The start's own check fails quietly, so the card starts idle.
        server.route("/latest.json", HttpResponse::text("", 503));
    }
    QString outFolder() const { return qEnvironmentVariable(aboutShotsVariable); }
    void shoot(const QString& name) { saveWindowScreenshot(window(), outFolder(), name); }
    void shootSizes(const QString& name) { saveWindowScreenshotsWideAndNarrow(window(), outFolder(), name); }
    // The hash, size and signature describe signedBytes, while the download route returns served.
    // Passing different contents gives a release that is properly signed but whose file fails the
    // comparison. The signature is made last because it covers the message built from the release.
    void publishSigned(const QByteArray& served, const QByteArray& signedBytes)
    {
        UpdateRelease release;
        release.version = QStringLiteral("99.0.0");
        release.file = QStringLiteral("Vexilon-99.0.0-x86_64.AppImage");
        release.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(signedBytes, QCryptographicHash::Sha256).toHex());
        release.size = signedBytes.size();
        release.kid = QStringLiteral("shots-1");
        release.sig = signer.signBase64Url(release.message());
        const QJsonObject manifest{{"schema", 1}, {"platforms", QJsonObject{{"linux", release.toJson()}}}};
        server.route("/latest.json", HttpResponse::text(QJsonDocument(manifest).toJson()));
        server.route("/download/Vexilon-99.0.0-x86_64.AppImage", HttpResponse::text(served));
    }
    bool status(UpdateController::Status wanted)
    {
        // Waits up to 20 seconds, since some states are reached only after a stalled transfer is
        // given up. It sees the state at each poll, so a state that passes quickly could be
        // missed.
        return spinUntil([&] { return services().updates->status() == wanted; }, std::chrono::seconds(20));
    }

    Ed25519TestKey signer;
};

} // namespace

TEST_F(SettingsAboutScreenshots, TheCardInEachStateTheLicencesAndTheTvAddress)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << aboutShotsVariable << " to an output folder";
    const bool television = qEnvironmentVariableIsSet(aboutShotsTelevision);
    const bool arabic = qEnvironmentVariableIsSet(aboutShotsArabic);
    // With none of the three mode variables set, this run only starts the test again once per mode
    // and returns. Only their presence counts, not their value.
    if (!television && !arabic && !qEnvironmentVariableIsSet(aboutShotsDesktop)) {
        // Must stay equal to the suite and test name above, or the reruns would not select this
        // test.
        const QString name = QStringLiteral("SettingsAboutScreenshots.TheCardInEachStateTheLicencesAndTheTvAddress");
        rerunTestUnderXvfb(aboutShotsDesktop, name, true);
        rerunTestUnderXvfb(aboutShotsArabic, name, true);
        rerunTestUnderXvfb(aboutShotsTelevision, name, true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(outFolder()));
    options.television = television;
    ASSERT_NO_FATAL_FAILURE(startAtAbout());
    if (television) {
        window()->resize(1280, 720);
        shoot(QStringLiteral("tv-about"));
        click(QStringLiteral("legal-support"));
        ASSERT_TRUE(opened(QStringLiteral("tv-address-dialog")));
        shoot(QStringLiteral("tv-address-dialog"));
        return;
    }
    {
        // Keeps the Arabic pictures apart from the desktop ones, as both runs write to the same
        // folder: about-idle and about-idle-arabic.
        const QString suffix = arabic ? QStringLiteral("-arabic") : QString();
        if (arabic) runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
        shootSizes(QStringLiteral("about-idle") + suffix);
        // A manifest that never finishes: checking.
        HttpResponse stalled = HttpResponse::text(QByteArray(200, ' '));
        // The reply stops after 10 of its 200 bytes, which holds the check open long enough for
        // the picture. Waiting for the failed state afterwards ends this check before the next one
        // is started.
        stalled.stallAfterBytes = 10;
        server.route("/latest.json", stalled);
        click(QStringLiteral("update-check"));
        ASSERT_TRUE(status(UpdateController::Status::checking));
        shootSizes(QStringLiteral("about-checking") + suffix);
        ASSERT_TRUE(status(UpdateController::Status::failed));

        // A signed release whose file does not match: available, then the install fails.
        const QByteArray payload = QByteArray("#!/bin/sh\necho vexilon\n").repeated(4000);
        // The served file is as long as the signed payload, 23 bytes times 4000 or 92000, so the
        // size agrees and only the hash differs.
        publishSigned(QByteArray(payload.size(), 'x'), payload);
        click(QStringLiteral("update-check"));
        ASSERT_TRUE(status(UpdateController::Status::available));
        shootSizes(QStringLiteral("about-available") + suffix);
        click(QStringLiteral("update-install"));
        ASSERT_TRUE(status(UpdateController::Status::installFailed));
        shootSizes(QStringLiteral("about-install-failed") + suffix);

        // The right file, held at 42 %.
        HttpResponse held = HttpResponse::text(payload);
        // For 92000 bytes this is 38640 plus 10, so 38650, or about 0.4201 of the file. The extra
        // bytes lift the progress just past the 0.42 awaited below, so the wait does not hang on
        // rounding.
        held.stallAfterBytes = payload.size() * 42 / 100 + 10;
        publishSigned(QByteArray(), payload);
        // Has to follow publishSigned, which sets this same route to the body it was given.
        server.route("/download/Vexilon-99.0.0-x86_64.AppImage", held);
        // No new check is made: the release found earlier was signed for this same payload, so it
        // still fits the file now served.
        services().updates->startInstall();
        ASSERT_TRUE(spinUntil([&] { return services().updates->progress() >= 0.42; }, std::chrono::seconds(20)));
        shootSizes(QStringLiteral("about-downloading") + suffix);

        click(QStringLiteral("open-source-licenses"));
        ASSERT_TRUE(opened(QStringLiteral("license-page")));
        shootSizes(QStringLiteral("licenses") + suffix);
        find<QObject>(QStringLiteral("license-page"))->setProperty("visible", false);
        // Without a service host: the version and the disclaimer only.
        overrideMakerServiceHost(QString());
        find<QObject>(QStringLiteral("settings-dialog"))->setProperty("visible", false);
        QObject* home = find<QObject>(QStringLiteral("home-screen"))->property("home").value<QObject*>();
        QMetaObject::invokeMethod(home->property("dialogs").value<QObject*>(), "showSettings",
                                  Q_ARG(QString, QStringLiteral("about")));
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return find(QStringLiteral("legal-links")) && !find(QStringLiteral("legal-links"))->isVisible();
        }));
        shootSizes(QStringLiteral("about-without-host") + suffix);
        // The host is put back before the dialog is opened again, so the new dialog is built with
        // it.
        overrideMakerServiceHost(QStringLiteral("vexilon.test"));
        find<QObject>(QStringLiteral("settings-dialog"))->setProperty("visible", false);
        // Waits until the old dialog is gone, so that the opened() check below can only be met by
        // the new one.
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return find(QStringLiteral("settings-dialog")) == nullptr;
        }));
        QMetaObject::invokeMethod(home->property("dialogs").value<QObject*>(), "showSettings",
                                  Q_ARG(QString, QStringLiteral("about")));
        ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    }
}
