// Screenshots of the forced-update screen, for a person to look at: the real program started
// under Xvfb with a kept minimum above its version, wide, narrow and in Arabic, and while the
// signed release downloads (held by the loopback service). Skipped unless VEXILO_UPDATE_SHOTS
// names the output folder.
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app/update/update_controller.h"
#include "app/player/player_preferences.h"
#include "core/update/update_release.h"
#include "main_window_fixture.h"
#include "tests/support/ed25519_test_key.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* forcedShotsVariable = "VEXILO_UPDATE_SHOTS";
constexpr const char* forcedShotsChild = "VEXILO_UPDATE_SHOTS_CHILD";

// The loopback server plays the update service, and signer makes the key pair whose public half is
// given to the program, so that it can verify the release offered here.
class ForcedUpdateScreenshots : public MainWindowTest {
protected:
    QString outFolder() const { return qEnvironmentVariable(forcedShotsVariable); }
    void shoot(const QString& name) { saveWindowScreenshot(window(), outFolder(), name); }
    void shootSizes(const QString& name) { saveWindowScreenshotsWideAndNarrow(window(), outFolder(), name); }

    LoopbackHttpServer server;
    Ed25519TestKey signer;
};

} // namespace

TEST_F(ForcedUpdateScreenshots, BlockedWideNarrowArabicAndDownloading)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << forcedShotsVariable << " to an output folder";
    // Without the child variable the test only starts itself again under Xvfb; the pictures are
    // taken in that second run.
    if (!qEnvironmentVariableIsSet(forcedShotsChild)) {
        rerunTestUnderXvfb(forcedShotsChild, QStringLiteral("ForcedUpdateScreenshots.BlockedWideNarrowArabicAndDownloading"),
                           true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(outFolder()));

    // The service keeps the minimum and offers a signed release of it, whose file it holds
    // after 40 %.
    const QByteArray payload = QByteArray("#!/bin/sh\necho vexilon\n").repeated(4000);
    UpdateRelease release;
    release.version = QStringLiteral("99.0.0");
    release.file = QStringLiteral("Vexilon-99.0.0-x86_64.AppImage");
    // Hash and size come from the very bytes the server hands out, so the offered release matches
    // its file.
    release.sha256 = QString::fromLatin1(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
    release.size = payload.size();
    release.kid = QStringLiteral("shots-1");
    // Signed last, once the other fields are filled in. The key id set above must be the one
    // listed in updateKeys.
    release.sig = signer.signBase64Url(release.message());
    const QJsonObject manifest{{"schema", 1},
                               {"platforms", QJsonObject{{"linux", release.toJson()}}},
                               {"minimum", QJsonObject{{"linux", "99.0.0"}}}};
    server.route("/latest.json", HttpResponse::text(QJsonDocument(manifest).toJson()));
    HttpResponse held = HttpResponse::text(payload);
    // The payload is 23 bytes repeated 4000 times, 92000 in all, so the server stalls after 36800,
    // exactly 0.4 of it. With a size that 5 does not divide, the division would round down and the
    // wait for 0.4 below would never end in success.
    held.stallAfterBytes = payload.size() * 40 / 100;
    server.route("/download/Vexilon-99.0.0-x86_64.AppImage", held);
    options.updateOrigin = server.url();
    options.updateKeys = UpdatePublicKeys{{QStringLiteral("shots-1"), signer.publicKey()}};
    // A minimum already kept from before, equal to the one in the manifest.
    seed(QStringLiteral("forced_update_floor"), QStringLiteral("99.0.0"));

    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("forced-update-action")) != nullptr; }));
    // Lets the check made at the start finish, so that the first pictures show the screen at rest.
    ASSERT_TRUE(spinUntil([&] { return !UpdateController::isBusy(services().updates->status()); }));
    shootSizes(QStringLiteral("forced-update"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    shootSizes(QStringLiteral("forced-update-arabic"));
    // English again for the download's pictures.
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));

    QQuickItem* action = find(QStringLiteral("forced-update-action"));
    // The click takes window coordinates, so the centre is mapped from the item's own, after the
    // resizing and language changes that may have moved it.
    const QPointF centre = action->mapToScene(QPointF(action->width() / 2, action->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(spinUntil([&] { return services().updates->progress() >= 0.4; }, std::chrono::seconds(20)));
    shootSizes(QStringLiteral("forced-update-downloading"));
}
