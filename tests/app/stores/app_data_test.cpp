/*
 * Opens the application's data against fake platform folders and a fake package identity, all
 * inside a temporary directory, and checks which directory and store come back. Without a package
 * family the shared support folder serves; with one, a folder of its own is used and filled from
 * the shared one on first start. Tests write files first, open, then compare both the returned
 * object and the files on disk. Opening again with the same folders plays the part of a restart.
 */
#include <gtest/gtest.h>

#include "app/stores/app_data.h"
#include "app/stores/shared_preferences_store.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {
class FakeFolders : public PlatformFolders {
public:
    explicit FakeFolders(QString root) : root_(std::move(root)) {}
    QString applicationSupport() const override { return root_ + QStringLiteral("/support"); }
    QString applicationCache() const override { return root_ + QStringLiteral("/cache"); }
    QString userConfig() const override { return root_ + QStringLiteral("/config"); }

private:
    QString root_;
};

class FakePackage : public PackageIdentity {
public:
    // Empty by default, which means no package; tests set these fields directly before opening.
    std::optional<QString> family;
    QString root;
    std::optional<QString> packageFamilyName() const override { return family; }
    QString localAppData() const override { return root; }
};
} // namespace

class AppDataTest : public TempDirTest {
protected:
    FakeFolders folders{path()};
    FakePackage package;
    // Has to match what openPackaged() sets: the local root, "Packages", the family name, then the
    // fixed tail.
    const QString packaged = QStringLiteral("local/Packages/Vexilo.Tv_abc/LocalState/vexilotv");

    AppData openPackaged()
    {
        package.family = QStringLiteral("Vexilo.Tv_abc");
        package.root = path("local");
        return runTask(AppData::open(folders, package));
    }
};

TEST_F(AppDataTest, WithoutAPackageThePreferencesOfTheSupportFolderServe)
{
    // The second pass also reopens the store that the first one wrote, in the same folder.
    for (const QString& root : {QString(), path("local")}) {
        package.root = root; // a root without a family name is no package either
        AppData data = runTask(AppData::open(folders, package));
        EXPECT_EQ(data.directory, path("support"));
        EXPECT_EQ(data.supportDirectory, path("support"));
        EXPECT_NE(dynamic_cast<SharedPreferencesStore*>(data.store.get()), nullptr);
        runTask(data.store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    }
    EXPECT_EQ(runTask(AppData::open(folders, package)).store->getString(QStringLiteral("home_view")),
              QStringLiteral("classic"));
    // Having a root must not be enough to create anything under it.
    EXPECT_FALSE(exists("local"));
    EXPECT_EQ(appCacheDirectory(folders), path("cache"));
}

TEST_F(AppDataTest, APackagedFirstStartMovesThePrefixedTextsAndTheSecrets)
{
    // One entry for each outcome: the two prefixed texts move and lose the prefix, the prefixed
    // number is left behind, and so is the key without the prefix.
    writeFile("support/preferences.json",
              R"({"vexilo::home_view":"classic","vexilo::volume":5,"other":"x","vexilo::lite_mode":"on"})");
    writeFile("support/secrets.bin", "VXS1 shared");
    AppData data = openPackaged();

    EXPECT_EQ(data.directory, path(packaged));
    // The support directory stays the shared one even when the data has a folder of its own.
    EXPECT_EQ(data.supportDirectory, path("support"));
    EXPECT_EQ(readFile(packaged + "/store.json"), QByteArray(R"({"home_view":"classic","lite_mode":"on"})"));
    EXPECT_EQ(data.store->getString(QStringLiteral("home_view")), QStringLiteral("classic"));
    EXPECT_EQ(data.store->getString(QStringLiteral("volume")), std::nullopt);
    EXPECT_EQ(readFile(packaged + "/secrets.bin"), QByteArray("VXS1 shared"));
}

TEST_F(AppDataTest, APackagedFirstStartKeepsItsOwnSecretsAndWritesAnEmptyStore)
{
    writeFile("support/secrets.bin", "VXS1 shared");
    // Secrets already in the package's folder win over the shared ones; overwriting them would
    // lose what was stored there.
    writeFile(packaged + "/secrets.bin", "VXS1 own");
    openPackaged();
    EXPECT_EQ(readFile(packaged + "/secrets.bin"), QByteArray("VXS1 own"));
    EXPECT_EQ(readFile(packaged + "/store.json"), QByteArray("{}"));
}

TEST_F(AppDataTest, TheMigrationRunsOnlyOnce)
{
    writeFile("support/preferences.json", R"({"vexilo::home_view":"classic"})");
    AppData first = openPackaged();
    // Removing the value makes a repeated migration visible: copying the shared preferences again
    // would bring "classic" back.
    runTask(first.store->remove(QStringLiteral("home_view")));
    EXPECT_EQ(openPackaged().store->getString(QStringLiteral("home_view")), std::nullopt);
}

TEST_F(AppDataTest, UnreadablePreferencesAreSkippedWithAConsoleLine)
{
    writeFile("support/preferences.json", "not json");
    testing::internal::CaptureStderr();
    openPackaged();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[Vexilo] No se pudieron leer las preferencias de la carpeta compartida: "),
              std::string::npos)
        << console;
    // Broken preferences do not stop the start: the package's own folder is still used, with an
    // empty store.
    EXPECT_EQ(readFile(packaged + "/store.json"), QByteArray("{}"));
}

TEST_F(AppDataTest, AnUnusablePackagedFolderFallsBackToTheSharedOne)
{
    // An unreadable store, then a file where the folder should be.
    writeFile(packaged + "/store.json", "{broken");
    for (int attempt = 0; attempt < 2; ++attempt) {
        testing::internal::CaptureStderr();
        AppData data = openPackaged();
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find("[Vexilo] Sin carpeta propia de la Tienda, se usa la compartida: "),
                  std::string::npos)
            << console;
        EXPECT_EQ(data.directory, path("support"));
        EXPECT_NE(dynamic_cast<SharedPreferencesStore*>(data.store.get()), nullptr);
        // Prepares the second attempt: with a plain file named "Packages" in the way, the folders
        // below it cannot be created. The first attempt fails on the broken store.json instead,
        // and both have to end in the shared folder.
        QDir(path("local")).removeRecursively();
        writeFile("local/Packages", "a file");
    }
}
