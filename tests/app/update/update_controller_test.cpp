/*
 * Tests the update flow from manifest to file, and the forced update that blocks an old version. A
 * local server hands out a manifest signed with a test key, and a controller checks it, downloads
 * the release, verifies it and places it in the download folder. The fixture shares one store and
 * one adjustable clock between all controllers it builds, so making a new controller stands for
 * the next start of the program. Tests call publish() before a check, because the manifest decides
 * what an install may fetch.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/update/forced_update_controller.h"
#include "app/update/update_controller.h"
#include "app/stores/memory_store.h"
#include "core/util/service_host.h"
#include "tests/support/ed25519_test_key.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {
using Status = UpdateController::Status;

const AppVersion running{1, 2, 0, false};
// The text is 23 bytes long, so the payload has 920. The chunk size of 100 and the stall after 50
// bytes used below both fall well inside it.
const QByteArray payload = QByteArray("#!/bin/sh\necho vexilon\n").repeated(40);

class UpdateTest : public TempDirTest {
protected:
    LoopbackHttpServer server;
    Ed25519TestKey signer;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    QStringList revealed;

    UpdateSettings settings()
    {
        UpdateSettings s;
        s.origin = server.url();
        s.keys = {{QStringLiteral("test-1"), signer.publicKey()}};
        s.requestLimit = std::chrono::milliseconds(2000);
        // Much shorter than the request limit, so a download that stops sending ends quickly in
        // the stalled case.
        s.downloadIdleLimit = std::chrono::milliseconds(300);
        s.cacheFolder = path("cache");
        s.destinationFolder = path("downloads");
        // The clock is read through the fixture at each call, so changing now also moves the time
        // for controllers that already exist.
        s.now = [this] { return now; };
        s.reveal = [this](const QString& file) { revealed.append(file); };
        return s;
    }

    QJsonObject release(const QString& version, const QByteArray& bytes, bool validSignature = true)
    {
        UpdateRelease r;
        r.version = version;
        r.file = QStringLiteral("Vexilon-%1-x86_64.AppImage").arg(version);
        r.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        r.size = bytes.size();
        r.kid = QStringLiteral("test-1");
        // Signed last, because the message is built from the fields set above. The invalid variant
        // is a real signature over another text: well formed, but not matching this release.
        r.sig = signer.signBase64Url(validSignature ? r.message() : QByteArray("something else"));
        return r.toJson();
    }

    void publish(const QJsonObject& entry, const QString& minimum = {})
    {
        // Publishing again replaces the whole manifest, so leaving out the minimum also withdraws
        // an earlier floor.
        QJsonObject manifest{{"schema", 1}, {"platforms", QJsonObject{{"linux", entry}}}};
        if (!minimum.isEmpty()) manifest.insert("minimum", QJsonObject{{"linux", minimum}});
        server.route("/latest.json", HttpResponse::text(QJsonDocument(manifest).toJson()));
    }

    std::unique_ptr<UpdateController> controller()
    {
        return std::make_unique<UpdateController>(store, running, settings());
    }

    // No release file is left and the download folder is private.
    void expectNothingLeft()
    {
        const QString folder = path("cache/Vexilon-update");
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link in place of the folder would not
        // pass as a private directory.
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask keeps the special bits too, so the mode must be exactly read, write and search
        // for the owner and nothing else.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // The destination folder may be missing or empty; both mean that no partial file reached
        // the user.
        EXPECT_FALSE(QDir(path("downloads")).exists() &&
                     !QDir(path("downloads")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};
} // namespace

TEST_F(UpdateTest, AValidReleaseIsDownloadedVerifiedAndHandedToTheUser)
{
    publish(release("1.3.0", payload));
    server.route("/download/Vexilon-1.3.0-x86_64.AppImage", HttpResponse::text(payload));
    auto update = controller();
    runTask(update->checkNow());
    EXPECT_EQ(update->status(), Status::available);
    EXPECT_TRUE(update->installable());
    // The check stores the version and its time: the first lets a later start offer the update at
    // once, the second decides when the next check is due.
    EXPECT_EQ(store->getString("update_latest"), QStringLiteral("1.3.0"));
    EXPECT_EQ(store->getString("update_checked_at"), now.toString(Qt::ISODateWithMs));
    EXPECT_EQ(server.requests().first().header("user-agent"), "Vexilon/1.2.0 (linux)");

    runTask(update->install());
    // A finished install goes back to available, so success shows in the installed file and the
    // absence of a failure text.
    EXPECT_EQ(update->status(), Status::available) << update->failure().toStdString();
    const QString file = path("downloads/Vexilon-1.3.0-x86_64.AppImage");
    EXPECT_EQ(update->installedFile(), file);
    EXPECT_EQ(revealed, QStringList{file});
    EXPECT_EQ(readFile("downloads/Vexilon-1.3.0-x86_64.AppImage"), payload);
    EXPECT_TRUE(QFileInfo(file).isExecutable());
    EXPECT_DOUBLE_EQ(update->progress(), 1.0);

    // A second install never overwrites the first file.
    runTask(update->install());
    // The name in use gets " (2)" before its extension, and the first file keeps its bytes.
    EXPECT_EQ(update->installedFile(), path("downloads/Vexilon-1.3.0-x86_64 (2).AppImage"));
    EXPECT_EQ(readFile("downloads/Vexilon-1.3.0-x86_64.AppImage"), payload);
}

TEST_F(UpdateTest, AnUnsignedOrBadlySignedReleaseIsNeverDownloaded)
{
    // A release that is not valid: the version is offered, but not installable.
    QJsonObject broken = release("1.3.0", payload);
    // Changed after signing, so the entry is malformed as well as no longer covered by its
    // signature.
    broken.insert("sha256", "not a digest");
    publish(broken);
    auto update = controller();
    runTask(update->checkNow());
    EXPECT_EQ(update->status(), Status::available);
    EXPECT_FALSE(update->installable());
    testing::internal::CaptureStderr();
    runTask(update->install());
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(update->status(), Status::installFailed);
    EXPECT_NE(console.find("no hay un instalador firmado más nuevo que el instalado"), std::string::npos)
        << console;

    publish(release("1.3.0", payload, false));
    // Here every field is well formed and just the signature is wrong, so the install must fail on
    // the signature check.
    auto forged = controller();
    runTask(forged->checkNow());
    testing::internal::CaptureStderr();
    runTask(forged->install());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(forged->status(), Status::installFailed);
    EXPECT_EQ(forged->failure(), QStringLiteral("la firma del instalador no es válida"));
    // The count covers both controllers: neither case got as far as asking for the file.
    EXPECT_EQ(server.requestCount("/download/Vexilon-1.3.0-x86_64.AppImage"), 0);
}

TEST_F(UpdateTest, AFailedDownloadLeavesNoFileBehind)
{
    HttpResponse longer = HttpResponse::text(payload + "x");
    // A chunked answer carries no total length, so the one byte too many can be noticed only while
    // reading, and has its own error text.
    HttpResponse chunkedOver = HttpResponse::text(payload + "x");
    chunkedOver.chunkedEncoding = true;
    chunkedOver.chunkSize = 100;
    HttpResponse stalled = HttpResponse::text(payload);
    stalled.stallAfterBytes = 50;
    QByteArray tampered = payload;
    // The size stays the same, so the length checks pass and only the digest can reveal the
    // change.
    tampered[10] = 'X';
    HttpResponse chunkedShort = HttpResponse::text(payload.left(payload.size() - 1));
    chunkedShort.chunkedEncoding = true;
    struct Case {
        HttpResponse response;
        QString error;
    };
    const Case cases[] = {
        {longer, "Tamaño distinto al firmado"}, {chunkedOver, "La descarga excede el tamaño firmado"},
        {stalled, "Tiempo de espera agotado"},  {HttpResponse::text(tampered), "La huella no coincide"},
        {chunkedShort, "Descarga incompleta"},  {HttpResponse::text("gone", 404), "HTTP 404"},
    };
    // The manifest stays the same for every case and describes the intact payload; just the served
    // file differs.
    publish(release("1.3.0", payload));
    for (const Case& c : cases) {
        server.route("/download/Vexilon-1.3.0-x86_64.AppImage", c.response);
        // A new controller for each case keeps the failure of the one before out of the result.
        auto update = controller();
        runTask(update->checkNow());
        testing::internal::CaptureStderr();
        runTask(update->install());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(update->status(), Status::installFailed);
        EXPECT_EQ(update->failure(), c.error);
        expectNothingLeft();
    }
}

TEST_F(UpdateTest, AFailedAutomaticCheckKeepsWhatTheUserSaw)
{
    store->setString("update_latest", "1.4.0");
    auto update = controller();
    // Found in an earlier run: offered again at once.
    EXPECT_EQ(update->status(), Status::available);
    EXPECT_EQ(update->latestVersion(), QStringLiteral("1.4.0"));

    server.route("/latest.json", HttpResponse::text("not json"));
    testing::internal::CaptureStderr();
    // No check time is stored, so the check is due and does fetch. Its failure stays out of the
    // status, whereas the same failure after checkNow() is shown to the user.
    runTask(update->checkIfDue());
    EXPECT_EQ(update->status(), Status::available);
    runTask(update->checkNow());
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(update->status(), Status::failed);
    EXPECT_NE(console.find("[Vexilo] Consulta de actualizaciones fallida: "), std::string::npos) << console;
}

TEST_F(UpdateTest, TheCheckIsDueAfterADayOrWhenTheStoredTimeIsInTheFuture)
{
    // The published version equals the running one, so a check that does run ends as up to date.
    publish(release("1.2.0", payload));
    struct Case {
        qint64 secondsAgo;
        bool due;
    };
    // The limit is 86400 seconds: at 86399 the check still waits, at 86400 it runs. -60 stores a
    // time one minute ahead, which a clock set back could leave; without this rule checks could
    // stop for a long time.
    for (const Case& c : {Case{60, false}, Case{86399, false}, Case{86400, true}, Case{-60, true}}) {
        store->setString("update_checked_at", now.addSecs(-c.secondsAgo).toString(Qt::ISODateWithMs));
        const int before = server.requestCount("/latest.json");
        auto update = controller();
        runTask(update->checkIfDue());
        // The server's count grows over the whole loop, so each case compares it with the value
        // taken just before.
        EXPECT_EQ(server.requestCount("/latest.json") - before, c.due ? 1 : 0) << c.secondsAgo;
        if (c.due) {
            EXPECT_EQ(update->status(), Status::upToDate);
        }
    }
}

TEST_F(UpdateTest, AnOriginWithoutHttpsIsRefused)
{
    UpdateSettings plain = settings();
    plain.origin = QUrl("http://updates.example.com/");
    UpdateController update(store, running, plain);
    testing::internal::CaptureStderr();
    runTask(update.checkNow());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(update.status(), Status::failed);
    EXPECT_TRUE(isTrustedUpdateOrigin(QUrl("https://updates.example.com")));
    // Plain http passes for a loopback host, which is what lets the fixture's own server be used
    // as an origin.
    EXPECT_TRUE(isTrustedUpdateOrigin(QUrl("http://127.0.0.1:8080")));
    EXPECT_FALSE(isTrustedUpdateOrigin(QUrl("ftp://updates.example.com")));
    // A build without the service host checks nothing.
    EXPECT_FALSE(isTrustedUpdateOrigin(QUrl()));
}

TEST(UpdateOrigin, FollowsTheServiceHostATestPutsInPlace)
{
    // The override outlives this object and applies to the whole process, so the test has to lift
    // it at the end or later tests would see this host.
    overrideMakerServiceHost(QStringLiteral("updates.test:8443"));
    // A new UpdateSettings is built after each change, so the default origin is seen to follow the
    // host in place at that moment.
    EXPECT_EQ(UpdateSettings().origin, QUrl("https://updates.test:8443"));
    EXPECT_EQ(makerServiceOrigin().host(), "updates.test");
    EXPECT_EQ(makerServiceUrl("/download/"), QUrl("https://updates.test:8443/download/"));
    // No host: no origin, so nothing is checked.
    overrideMakerServiceHost(QString());
    EXPECT_FALSE(UpdateSettings().origin.isValid());
    EXPECT_FALSE(isTrustedUpdateOrigin(UpdateSettings().origin));
    // An empty text means no host at all, while nullopt removes the override and brings back the
    // normal one.
    overrideMakerServiceHost(std::nullopt);
    EXPECT_EQ(UpdateSettings().origin, makerServiceOrigin());
}

TEST_F(UpdateTest, AFloorAboveTheRunningVersionBlocksAndIsKeptOffline)
{
    publish(release("1.3.0", payload), "1.3.0");
    {
        ForcedUpdateController forced(store, running, settings());
        // Nothing is stored yet, so the program is not blocked until the first check has read the
        // floor of 1.3.0, which is above the running 1.2.0.
        EXPECT_FALSE(forced.blocked());
        runTask(forced.check(true));
        EXPECT_TRUE(forced.blocked());
        EXPECT_EQ(store->getString("forced_update_floor"), QStringLiteral("1.3.0"));
    }
    // Offline at the next start: the stored floor decides.
    server.route("/latest.json", HttpResponse::text("", 503));
    ForcedUpdateController offline(store, running, settings());
    // Blocked before any request is made, so being offline at the start does not get round the
    // floor.
    EXPECT_TRUE(offline.blocked());
    runTask(offline.check(true));
    // A failed fetch says nothing about the floor, so the stored one must stay in force.
    EXPECT_TRUE(offline.blocked());
    EXPECT_EQ(offline.floorVersion(), QStringLiteral("1.3.0"));

    // Two returns to the foreground within 30 minutes fetch once.
    publish(release("1.3.0", payload));
    ForcedUpdateController resumed(store, running, settings());
    runTask(resumed.check());
    // 29 minutes after the first fetch, still within the limit, so the next check must not ask the
    // server.
    now = now.addSecs(29 * 60);
    runTask(resumed.check());
    EXPECT_EQ(resumed.fetches(), 1);
    EXPECT_FALSE(resumed.blocked());
    // The new manifest has no minimum, so a successful fetch removes the stored floor as well as
    // the block.
    EXPECT_EQ(store->getString("forced_update_floor"), std::nullopt);
    // Now 31 minutes after the first fetch, past the limit, so the next check fetches again.
    now = now.addSecs(2 * 60);
    runTask(resumed.check());
    EXPECT_EQ(resumed.fetches(), 2);
}
