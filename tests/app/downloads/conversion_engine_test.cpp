#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <sys/stat.h>

#include "app/downloads/conversion_engine.h"
#include "core/update/update_release.h"
#include "tests/support/ed25519_test_key.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

const QString enginePlatform = QStringLiteral("linux-x64");

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A converter build: a script that answers the version query as ffmpeg does.
QByteArray fakeBuild(bool gpl, const QByteArray& version = "7.1")
{
    return "#!/bin/sh\n"
           "echo 'ffmpeg version " +
           version +
           " Copyright (c) the authors'\n"
           "echo 'configuration: --enable-shared" +
           QByteArray(gpl ? " --enable-gpl" : "") + "'\n";
}

int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 07777);
}

class ConversionEngineTest : public TempDirTest {
protected:
    ConversionEngineSettings settings() const
    {
        ConversionEngineSettings s;
        s.folder = path("support/engine");
        s.origin = server.url("/");
        s.keys = {{"k1", key.publicKey()}};
        s.platformKey = enginePlatform;
        s.systemSearchPath = {};
        return s;
    }

    // Publishes the file and a manifest with its signed entry; gives the entry.
    EngineRelease publish(const QByteArray& executable, bool gzip, const QString& file = {})
    {
        EngineRelease release;
        release.version = QStringLiteral("7.1");
        release.file =
            file.isEmpty() ? (gzip ? QStringLiteral("ffmpeg-7.1.gz") : QStringLiteral("ffmpeg-7.1")) : file;
        const QByteArray published = gzip ? gzipBytes(executable) : executable;
        release.sha256 = sha256Hex(published);
        release.size = published.size();
        release.license = QStringLiteral("LGPL-2.1-or-later");
        release.source = QStringLiteral("https://example.invalid/src");
        if (gzip) {
            release.encoding = QStringLiteral("gzip");
            release.binarySha256 = sha256Hex(executable);
            release.binarySize = executable.size();
        }
        release.kid = QStringLiteral("k1");
        release.sig = key.signBase64Url(release.message(enginePlatform));
        server.route("/download/" + release.file.toUtf8(), HttpResponse::text(published));
        publishManifest(release.toJson());
        return release;
    }

    void publishManifest(const QByteArray& entry)
    {
        server.route("/download/ffmpeg.json",
                     HttpResponse::text("{\"schema\":1,\"platforms\":{\"linux-x64\":" + entry + "}}"));
    }

    QStringList engineFiles() const { return QDir(path("support/engine")).entryList(QDir::Files); }

    LoopbackHttpServer server;
    Ed25519TestKey key;
};

EngineProblem problemOf(QCoro::Task<void> task, std::optional<QString>* detail = nullptr)
{
    try {
        runTask(std::move(task), 30s);
    } catch (const EngineException& error) {
        if (detail) *detail = error.detail();
        return error.problem();
    }
    ADD_FAILURE() << "no EngineException";
    return EngineProblem::io;
}

QCoro::Task<void> fetchOnly(ConversionEngine& engine)
{
    QCoro::Task<EngineRelease> fetching = engine.fetchRelease();
    co_await std::move(fetching);
}

} // namespace

TEST_F(ConversionEngineTest, TheManifestIsReadStrictly)
{
    const QByteArray executable = fakeBuild(false);
    const EngineRelease release = publish(executable, false);
    ConversionEngine engine(settings());
    EXPECT_EQ(runTask(engine.fetchRelease()), release);

    QJsonObject entry = QJsonDocument::fromJson(release.toJson()).object();
    const auto changed = [&entry](const char* key, const QJsonValue& value) {
        QJsonObject copy = entry;
        if (value.isUndefined())
            copy.remove(QLatin1String(key));
        else
            copy[QLatin1String(key)] = value;
        return QJsonDocument(copy).toJson(QJsonDocument::Compact);
    };
    UpdateRelease update;
    update.version = release.version;
    update.file = QStringLiteral("ffmpeg-7.1.AppImage");
    update.sha256 = release.sha256;
    update.size = release.size;
    update.kid = QStringLiteral("k1");
    update.sig = key.signBase64Url(update.message());

    const struct {
        const char* name;
        std::function<void()> serve;
        EngineProblem problem;
        std::optional<QString> detail;
    } cases[] = {
        {"manifest 404", [&] { server.route("/download/ffmpeg.json", HttpResponse::text("no", 404)); },
         EngineProblem::notPublished, std::nullopt},
        {"manifest 500", [&] { server.route("/download/ffmpeg.json", HttpResponse::text("no", 500)); },
         EngineProblem::network, "HTTP 500"},
        {"schema 2",
         [&] {
             server.route("/download/ffmpeg.json", HttpResponse::text("{\"schema\":2,\"platforms\":{}}"));
         },
         EngineProblem::notPublished, std::nullopt},
        {"no entry for this platform",
         [&] {
             server.route("/download/ffmpeg.json",
                          HttpResponse::text(
                              "{\"schema\":1,\"platforms\":{\"linux-arm64\":" + release.toJson() + "}}"));
         },
         EngineProblem::notPublished, std::nullopt},
        {"not JSON", [&] { server.route("/download/ffmpeg.json", HttpResponse::text("<html>")); },
         EngineProblem::network, "Manifiesto ilegible"},
        {"not UTF-8",
         [&] { server.route("/download/ffmpeg.json", HttpResponse::text("{\"schema\":\"\xff\"}")); },
         EngineProblem::network, "Manifiesto ilegible"},
        {"above 64 KiB",
         [&] {
             HttpResponse big = HttpResponse::text("{\"pad\":\"" + QByteArray(65536, 'x') + "\"}");
             big.chunkedEncoding = true;
             big.chunkSize = 8192;
             server.route("/download/ffmpeg.json", big);
         },
         EngineProblem::network, "Respuesta demasiado grande"},
        {"size 0", [&] { publishManifest(changed("size", 0)); }, EngineProblem::signature,
         "Entrada con forma sospechosa"},
        {"upper-case digest", [&] { publishManifest(changed("sha256", release.sha256.toUpper())); },
         EngineProblem::signature, "Entrada con forma sospechosa"},
        {"unknown key", [&] { publishManifest(changed("kid", "k9")); }, EngineProblem::signature,
         std::nullopt},
        {"changed version", [&] { publishManifest(changed("version", "7.2")); }, EngineProblem::signature,
         std::nullopt},
        {"program release signature replayed",
         [&] {
             entry["sig"] = update.sig;
             publishManifest(QJsonDocument(entry).toJson(QJsonDocument::Compact));
         },
         EngineProblem::signature, std::nullopt},
    };
    for (const auto& c : cases) {
        c.serve();
        std::optional<QString> detail;
        EXPECT_EQ(problemOf(fetchOnly(engine), &detail), c.problem) << c.name;
        EXPECT_EQ(detail, c.detail) << c.name;
    }

    // Exactly 64 KiB is still a manifest.
    const QByteArray exact = "{\"schema\":3,\"pad\":\"";
    server.route("/download/ffmpeg.json",
                 HttpResponse::text(exact + QByteArray(65536 - exact.size() - 2, 'x') + "\"}"));
    EXPECT_EQ(problemOf(fetchOnly(engine)), EngineProblem::notPublished);

    // Without a platform key or a service nothing is asked.
    const int asked = server.requests().size();
    ConversionEngineSettings noKey = settings();
    noKey.platformKey.reset();
    ConversionEngine unknownSystem(noKey);
    EXPECT_EQ(problemOf(fetchOnly(unknownSystem)), EngineProblem::notPublished);
    ConversionEngineSettings noService = settings();
    noService.origin = QUrl();
    ConversionEngine unpublished(noService);
    EXPECT_EQ(problemOf(fetchOnly(unpublished)), EngineProblem::notPublished);
    EXPECT_EQ(problemOf(unpublished.install(nullptr, {})), EngineProblem::notPublished);
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(ConversionEngineTest, InstallsPlainAndGzipBuildsPrivatelyAndRecordsThem)
{
    const QByteArray plain = fakeBuild(false, "7.0");
    const EngineRelease first = publish(plain, false);
    ConversionEngine engine(settings());
    QList<double> progress;
    runTask(engine.install(std::make_shared<ConvertAbort>(), [&](double f) { progress.append(f); }), 30s);
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_EQ(engineFiles(), (QStringList{"engine.json", "ffmpeg-7.1.exe"}));
    EXPECT_EQ(modeOf(path("support/engine")), 0700);
    EXPECT_EQ(modeOf(path("support/engine/ffmpeg-7.1.exe")), 0700);
    EXPECT_EQ(modeOf(path("support/engine/engine.json")), 0600);
    EXPECT_EQ(readFile("support/engine/engine.json"),
              "{\"version\":\"7.1\",\"file\":\"ffmpeg-7.1.exe\",\"sha256\":\"" + first.sha256.toLatin1() +
                  "\",\"size\":" + QByteArray::number(plain.size()) + ",\"license\":\"LGPL-2.1-or-later\"}");
    const auto runner = runTask(engine.runner());
    ASSERT_TRUE(runner);
    EXPECT_TRUE(runTask(runner->versionText()).contains("ffmpeg version 7.0"));

    // The same build again: nothing is downloaded.
    const int downloads = server.requestCount("/download/ffmpeg-7.1");
    runTask(engine.install(nullptr, {}), 30s);
    EXPECT_EQ(server.requestCount("/download/ffmpeg-7.1"), downloads);

    // A gzip build under another name replaces it; its download share ends at 0.95.
    const QByteArray newer = fakeBuild(false, "7.1") + QByteArray(300000, '#');
    const EngineRelease second = publish(newer, true, QStringLiteral("ffmpeg-7.1-linux.gz"));
    progress.clear();
    runTask(engine.install(std::make_shared<ConvertAbort>(), [&](double f) { progress.append(f); }), 30s);
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.last(), 1.0);
    for (qsizetype i = 0; i + 1 < progress.size(); ++i)
        EXPECT_LE(progress[i], 0.95);
    EXPECT_EQ(engineFiles(), (QStringList{"engine.json", "ffmpeg-7.1-linux.exe"}));
    EXPECT_EQ(readFile("support/engine/ffmpeg-7.1-linux.exe"), newer);
    EXPECT_EQ(runTask(engine.installed())->sha256, *second.binarySha256);

    // Removing it deletes the build and its record, and keeps the folder.
    runTask(engine.remove());
    EXPECT_TRUE(engineFiles().isEmpty());
    EXPECT_FALSE(runTask(engine.isInstalled()));
    EXPECT_TRUE(QFileInfo(path("support/engine")).isDir());
}

TEST_F(ConversionEngineTest, AFailedInstallLeavesThePreviousOneAndNoPartFile)
{
    const QByteArray good = fakeBuild(false);
    publish(good, false, QStringLiteral("ffmpeg-old"));
    ConversionEngine engine(settings());
    runTask(engine.install(nullptr, {}), 30s);
    const QByteArray record = readFile("support/engine/engine.json");

    const QByteArray other = fakeBuild(false, "8.0");
    const struct {
        const char* name;
        std::function<void()> serve;
        EngineProblem problem;
        std::optional<QString> detail;
    } cases[] = {
        {"declared length differs",
         [&] {
             const EngineRelease r = publish(other, false);
             server.route("/download/" + r.file.toUtf8(), HttpResponse::text(other + "x"));
         },
         EngineProblem::integrity, "Tamaño distinto al firmado"},
        {"longer than signed, no declared length",
         [&] {
             const EngineRelease r = publish(other, false);
             HttpResponse longer = HttpResponse::text(other + "x");
             longer.chunkedEncoding = true;
             server.route("/download/" + r.file.toUtf8(), longer);
         },
         EngineProblem::integrity, "Excede el tamaño firmado"},
        {"cut short",
         [&] {
             const EngineRelease r = publish(other, false);
             HttpResponse cut = HttpResponse::text(other);
             cut.chunkedEncoding = true;
             cut.closeAfterBytes = other.size() / 2;
             server.route("/download/" + r.file.toUtf8(), cut);
         },
         EngineProblem::integrity, "Descarga incompleta"},
        {"other bytes",
         [&] {
             const EngineRelease r = publish(other, false);
             QByteArray changed = other;
             changed[0] = '?';
             server.route("/download/" + r.file.toUtf8(), HttpResponse::text(changed));
         },
         EngineProblem::integrity, "La huella no coincide"},
        {"published file 404",
         [&] {
             const EngineRelease r = publish(other, false);
             server.route("/download/" + r.file.toUtf8(), HttpResponse::text("gone", 404));
         },
         EngineProblem::notPublished, std::nullopt},
        {"corrupt gzip",
         [&] {
             EngineRelease r = publish(other, true);
             QByteArray broken = gzipBytes(other);
             broken[broken.size() / 2] = char(broken[broken.size() / 2] ^ 0x55);
             r.sha256 = sha256Hex(broken);
             r.sig = key.signBase64Url(r.message(enginePlatform));
             server.route("/download/" + r.file.toUtf8(), HttpResponse::text(broken));
             publishManifest(r.toJson());
         },
         EngineProblem::integrity, std::nullopt},
        {"gzip of other bytes",
         [&] {
             EngineRelease r = publish(other, true);
             const QByteArray published = gzipBytes(fakeBuild(false, "8.1"));
             r.sha256 = sha256Hex(published);
             r.sig = key.signBase64Url(r.message(enginePlatform));
             server.route("/download/" + r.file.toUtf8(), HttpResponse::text(published));
             publishManifest(r.toJson());
         },
         EngineProblem::integrity, "La huella del ejecutable no coincide"},
        {"GPL build", [&] { publish(fakeBuild(true), false); }, EngineProblem::license, std::nullopt},
        {"redirect to plain http elsewhere",
         [&] {
             const EngineRelease r = publish(other, false);
             server.route(
                 "/download/" + r.file.toUtf8(),
                 HttpResponse::text("", 302).withHeader("Location", "http://example.invalid/ffmpeg-8.0"));
         },
         EngineProblem::network, "Redirección a un origen no seguro"},
    };
    for (const auto& c : cases) {
        c.serve();
        std::optional<QString> detail;
        EXPECT_EQ(problemOf(engine.install(std::make_shared<ConvertAbort>(), {}), &detail), c.problem)
            << c.name;
        if (c.detail) {
            EXPECT_EQ(detail, c.detail) << c.name;
        }
        EXPECT_EQ(engineFiles(), (QStringList{"engine.json", "ffmpeg-old.exe"})) << c.name;
        EXPECT_EQ(readFile("support/engine/engine.json"), record) << c.name;
        EXPECT_EQ(readFile("support/engine/ffmpeg-old.exe"), good) << c.name;
    }
    EXPECT_TRUE(runTask(engine.isInstalled()));
}

TEST_F(ConversionEngineTest, CancellingEndsAStalledDownloadAtOnce)
{
    const QByteArray build = fakeBuild(false) + QByteArray(200000, '#');
    const EngineRelease release = publish(build, false);
    HttpResponse stalling = HttpResponse::text(build);
    stalling.stallAfterBytes = 1000;
    server.route("/download/" + release.file.toUtf8(), stalling);
    ConversionEngineSettings slow = settings();
    slow.idleLimit = 600s; // only the cancel can end it
    ConversionEngine engine(slow);
    auto token = std::make_shared<ConvertAbort>();
    double seen = 0;
    QCoro::Task<void> installing = engine.install(token, [&](double f) {
        seen = f;
        if (f > 0) QTimer::singleShot(100, [token] { token->cancel(); });
    });
    EXPECT_EQ(problemOf(std::move(installing)), EngineProblem::cancelled);
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(engineFiles().isEmpty());
}

TEST_F(ConversionEngineTest, AnInstallIsTrustedOnlyWhileItsFileMatchesItsRecord)
{
    const QByteArray build = fakeBuild(false);
    publish(build, false);
    ConversionEngine engine(settings());
    runTask(engine.install(nullptr, {}), 30s);
    const QString executable = path("support/engine/ffmpeg-7.1.exe");

    // Changed after the install, same length: installed, but a new run of the program never runs it.
    QByteArray changed = build;
    changed.replace("7.1", "6.6");
    writeFile("support/engine/ffmpeg-7.1.exe", changed);
    QFile(executable).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ConversionEngine nextRun(settings());
    EXPECT_TRUE(runTask(nextRun.isInstalled()));
    EXPECT_EQ(runTask(nextRun.runner()), std::nullopt);

    // A record that does not describe the file: not installed.
    const QByteArray record = readFile("support/engine/engine.json");
    QByteArray sizeAsText = record;
    sizeAsText.replace("\"size\":" + QByteArray::number(build.size()),
                       "\"size\":\"" + QByteArray::number(build.size()) + "\"");
    writeFile("support/engine/engine.json", sizeAsText);
    EXPECT_FALSE(runTask(nextRun.isInstalled()));
    writeFile("support/engine/engine.json", record);
    writeFile("support/engine/ffmpeg-7.1.exe", build + "more");
    EXPECT_FALSE(runTask(nextRun.isInstalled()));
    writeFile("support/engine/engine.json",
              "{\"version\":\"1\",\"file\":\"../../escape\",\"sha256\":\"a\",\"size\":1,\"license\":\"x\"}");
    writeFile("escape", "x");
    EXPECT_FALSE(runTask(nextRun.isInstalled()));

    // Remove without a usable record deletes nothing but the record.
    runTask(nextRun.remove());
    EXPECT_EQ(engineFiles(), QStringList{"ffmpeg-7.1.exe"});
    EXPECT_TRUE(exists("escape"));
}

TEST_F(ConversionEngineTest, WithoutAServiceTheSystemConverterIsTheEngine)
{
    const QString bin = path("bin");
    writeFile("bin/ffmpeg", fakeBuild(true));
    QFile(path("bin/ffmpeg")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile("plain/ffmpeg", "not executable");

    ConversionEngineSettings system = settings();
    system.origin = QUrl();
    system.systemSearchPath = {QStringLiteral("relative"), path("plain"), path("empty"), bin};
    ConversionEngine engine(system);
    EXPECT_TRUE(engine.usesSystemConverter());
    EXPECT_FALSE(engine.removable());
    const auto found = runTask(engine.installed());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, path("bin/ffmpeg"));
    // The distribution's build is GPL: it is the user's package and runs as it is.
    const auto runner = runTask(engine.runner());
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->path(), path("bin/ffmpeg"));
    runTask(engine.remove());
    EXPECT_TRUE(exists("bin/ffmpeg"));
    EXPECT_EQ(problemOf(engine.install(nullptr, {})), EngineProblem::notPublished);
    EXPECT_TRUE(server.requests().isEmpty());

    // Looked for anew on every question.
    QFile::remove(path("bin/ffmpeg"));
    EXPECT_FALSE(runTask(engine.isInstalled()));
    system.systemSearchPath = {};
    EXPECT_FALSE(runTask(ConversionEngine(system).isInstalled()));

    EXPECT_EQ(absolutePathFolders().filter(QRegularExpression("^[^/]")), QStringList());
}
