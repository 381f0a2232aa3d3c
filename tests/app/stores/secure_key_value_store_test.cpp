/*
 * Checks the store that keeps protected keys, such as the sources, in an encrypted file and passes
 * other keys to a plain store. SecretBox seals a whole map into secrets.bin with a key from a fake
 * key store, and opening the secure store moves protected values out of the plain one. Tests make
 * the key store fail, swap keys or damage the file, then compare three places: what the store
 * answers, what the plain store holds and what a fresh box reads from disk. Console output is
 * captured because several failures are reported there and not thrown.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>

#include "app/platform/aes_gcm_data_protection.h"
#include "app/platform/key_unavailable_error.h"
#include "app/stores/file_key_value_store.h"
#include "app/stores/memory_store.h"
#include "app/stores/secret_box.h"
#include "app/stores/secure_key_value_store.h"
#include "core/util/io_error.h"
#include "tests/support/fake_key_store.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {
const QString sources = QStringLiteral("sources");
// Holds a recognisable password that the tests search for in files and console output.
const QString sourcesJson = QStringLiteral(R"([{"type":"xtream","username":"ana","password":"s3cr3t-pw"}])");
} // namespace

class SecureStoreTest : public TempDirTest {
protected:
    // Shared with the protection below, so a test can set failing or change the key after the
    // protection has been built.
    std::shared_ptr<FakeKeyStore> keys = std::make_shared<FakeKeyStore>();
    std::shared_ptr<DataProtection> protection = std::make_shared<AesGcmDataProtection>(keys);

    // Builds a new box on each call with whatever protection the fixture holds then, so a test
    // that replaces protection gets the new one here.
    std::shared_ptr<SecretBox> box() const
    {
        return std::make_shared<SecretBox>(path("secrets.bin"), protection);
    }
    // Goes to the file through a box of its own, independent of the store under test.
    StringMap readBox() const { return runTask(box()->read()); }

    std::shared_ptr<FileKeyValueStore> plainStore() const
    {
        return runTask(FileKeyValueStore::open(path("store.json")));
    }

    std::shared_ptr<KeyValueStore> openSecure(std::shared_ptr<KeyValueStore> plain) const
    {
        return runTask(openAppStore(plain, path(), protection));
    }
};

TEST_F(SecureStoreTest, TheSecretsFileRoundTripsAndHidesItsContent)
{
    StringMap map;
    map.insert(sources, sourcesJson);
    map.insert(QStringLiteral("ñ"), QStringLiteral("🎬"));
    runTask(box()->write(map));

    const QByteArray bytes = readFile("secrets.bin");
    // Only the four-byte header is in the clear; key names are hidden along with values.
    EXPECT_TRUE(bytes.startsWith("VXS1"));
    EXPECT_FALSE(bytes.contains("s3cr3t-pw"));
    EXPECT_FALSE(bytes.contains("sources"));
    EXPECT_FALSE(exists("secrets.bin.tmp"));
    EXPECT_EQ(readBox(), map);
    // A later run: a fresh protection reads the same user key again.
    auto later =
        std::make_shared<SecretBox>(path("secrets.bin"), std::make_shared<AesGcmDataProtection>(keys));
    EXPECT_EQ(runTask(later->read()), map);
    EXPECT_EQ(readBox().size(), 2);
    // An absent file reads as an empty map, while one that exists with no content is an error, as
    // the next test shows.
    EXPECT_TRUE(runTask(std::make_shared<SecretBox>(path("absent.bin"), protection)->read()).isEmpty());
}

TEST_F(SecureStoreTest, AFileThatIsNotASecretsFileFailsWithItsReason)
{
    runTask(box()->write(StringMap()));
    const QByteArray valid = readFile("secrets.bin");
    // Seals with the right key and associated data, so these contents pass decryption and reach
    // the checks on the text inside.
    const auto sealed = [this](const QByteArray& plain) {
        return "VXS1" + protection->protect(plain, SecretBox::associatedData());
    };
    struct Case {
        QByteArray content;
        QString error;
    };
    // The cases follow the order of the checks: header, decryption, then content. A bare header is
    // already an unknown format. Replacing only the first four bytes leaves the sealed part
    // intact, so the header alone causes that failure. Cutting three bytes off the end breaks the
    // authentication, so nothing of a damaged file is accepted.
    const Case cases[] = {
        {"VXS1", "Formato desconocido"},
        {"", "Formato desconocido"},
        {"XXXX" + valid.mid(4), "Formato desconocido"},
        {valid.left(valid.size() - 3), "No se pudieron descifrar los datos protegidos"},
        {"VXS1" + QByteArray(40, 'x'), "No se pudieron descifrar los datos protegidos"},
        {sealed(R"(["sources"])"), "Contenido inesperado"},
        {sealed(R"("text")"), "Contenido inesperado"},
        {sealed("{\"sources\":\"\xFF\"}"), "El texto no es UTF-8 válido"},
        {sealed("{\"sources\":"), "JSON no válido"},
    };
    for (const Case& c : cases) {
        writeFile("secrets.bin", c.content);
        try {
            readBox();
            // Reached only if the read did not throw; without this line a case that wrongly
            // succeeds would pass unnoticed.
            ADD_FAILURE() << "read succeeded: " << c.content.toStdString();
        } catch (const IoError& e) {
            // Compares only the beginning, which leaves room for details after the reason.
            EXPECT_TRUE(e.text().startsWith(c.error)) << e.text().toStdString();
        }
    }
    // Sealed with other associated data: also refused.
    writeFile("secrets.bin", "VXS1" + protection->protect("{}", "another-text"));
    // The key is right and the bytes are undamaged. AES-GCM authenticates the associated data too,
    // so a different text is enough to refuse the file.
    EXPECT_THROW(readBox(), IoError);
}

TEST_F(SecureStoreTest, OpeningMovesSourcesOutOfThePlainStore)
{
    auto plain = plainStore();
    // Written through the plain store before the secure one opens, which is the state a migration
    // starts from.
    runTask(plain->setString(sources, sourcesJson));
    runTask(plain->setString(QStringLiteral("selected_source"), QStringLiteral("A1")));

    auto store = openSecure(plain);
    EXPECT_EQ(store->getString(sources), sourcesJson);
    // The value must leave both the plain store's memory and its file, which the next check reads
    // from disk.
    EXPECT_EQ(plain->getString(sources), std::nullopt);
    EXPECT_FALSE(readFile("store.json").contains("s3cr3t-pw"));
    EXPECT_EQ(readBox().value(sources), sourcesJson);
    EXPECT_EQ(store->getString(QStringLiteral("selected_source")), QStringLiteral("A1"));
    // Only protected keys move; this one stays in the plain store and is still read through the
    // secure one.
    EXPECT_FALSE(readBox().contains(QStringLiteral("selected_source")));
}

TEST_F(SecureStoreTest, AFailedMigrationLeavesSourcesWhereTheyWere)
{
    auto plain = plainStore();
    runTask(plain->setString(sources, sourcesJson));
    // Set before opening, so the migration cannot obtain a key to seal the file with.
    keys->failing = true;
    testing::internal::CaptureStderr();
    auto store = openSecure(plain);
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[Vexilo] No se pudo migrar al almacén seguro: "), std::string::npos) << console;
    // The store still answers with the value although it never reached the secrets file, so a
    // failed migration is not seen as lost sources.
    EXPECT_EQ(store->getString(sources), sourcesJson);
    EXPECT_EQ(plain->getString(sources), sourcesJson);
    EXPECT_FALSE(exists("secrets.bin"));
}

TEST_F(SecureStoreTest, ProtectedWritesAndRemovalsReachOnlyTheSecretsFile)
{
    auto plain = plainStore();
    auto store = openSecure(plain);
    // Both writes start before either is awaited, so the outcome depends on the store keeping
    // their order.
    QCoro::Task<void> first = store->setString(sources, QStringLiteral("[1]"));
    QCoro::Task<void> second = store->setString(sources, sourcesJson);
    EXPECT_EQ(store->getString(sources), sourcesJson);
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));

    // The last write started is the one that remains.
    EXPECT_EQ(readBox().value(sources), sourcesJson);
    EXPECT_EQ(readBox().size(), 1);
    EXPECT_FALSE(exists("secrets.bin.tmp"));
    EXPECT_EQ(plain->getString(sources), std::nullopt);
    EXPECT_EQ(plain->getString(QStringLiteral("home_view")), QStringLiteral("classic"));
    // Both stores are opened anew, so the value has to come from disk.
    EXPECT_EQ(openSecure(plainStore())->getString(sources), sourcesJson);

    runTask(store->remove(sources));
    EXPECT_EQ(store->getString(sources), std::nullopt);
    // An absent file would read as empty too, so this shows that the value is gone, not that the
    // file remains.
    EXPECT_TRUE(readBox().isEmpty());
    EXPECT_EQ(openSecure(plainStore())->getString(sources), std::nullopt);
}

TEST_F(SecureStoreTest, AFailedProtectedWriteKeepsTheValueInMemoryOnlyAndRetriesWithTheNextWrite)
{
    auto plain = plainStore();
    // An older value left in the plain store by a migration that could not write the file.
    runTask(plain->setString(sources, QStringLiteral("[old]")));
    // The key store fails from the opening on, so the migration leaves "[old]" in the plain store.
    keys->failing = true;
    testing::internal::CaptureStderr();
    auto store = openSecure(plain);
    // Does not throw, unlike a write over a locked file in a later test: no secrets file exists
    // here that the new value could overwrite.
    runTask(store->setString(sources, sourcesJson));
    const std::string console = testing::internal::GetCapturedStderr();

    EXPECT_EQ(store->getString(sources), sourcesJson);
    EXPECT_NE(console.find("[Vexilo] No se pudo escribir en el almacén seguro: clave no disponible"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("s3cr3t-pw"), std::string::npos);
    // The plain store must not serve as a fallback, since that would put the password on disk in
    // the clear.
    EXPECT_FALSE(readFile("store.json").contains("s3cr3t-pw"));
    EXPECT_FALSE(exists("secrets.bin"));

    keys->failing = false;
    // The key written here is not protected, yet the write also retries the pending save of the
    // sources.
    runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    EXPECT_EQ(readBox().value(sources), sourcesJson);
    // Once the file holds the newest value, the older plain copy goes.
    EXPECT_EQ(plain->getString(sources), std::nullopt);
    EXPECT_EQ(openSecure(plainStore())->getString(sources), sourcesJson);
}

TEST_F(SecureStoreTest, AFileTheKeyAtHandCannotOpenIsKeptAsideBeforeItIsReplaced)
{
    StringMap other;
    other.insert(sources, QStringLiteral("[other]"));
    auto otherKeys = std::make_shared<FakeKeyStore>();
    // A 32-byte key that differs from the one set below, so this file is well formed and fails
    // only because of its key.
    otherKeys->key = QByteArray(32, 'o');
    const QByteArray wrongKey =
        "VXS1" + AesGcmDataProtection(otherKeys).protect(other.toJson(), SecretBox::associatedData());
    keys->key = QByteArray(32, 'k');
    QList<QByteArray> keptAside;
    for (const QByteArray& unreadable : {QByteArray("VXS1" + QByteArray(64, 'z')), wrongKey}) {
        // In the second round this replaces the valid file that the first round wrote.
        writeFile("secrets.bin", unreadable);
        testing::internal::CaptureStderr();
        // An empty plain store leaves nothing to migrate, so opening has no cause to write the
        // secrets file.
        auto store = openSecure(std::make_shared<MemoryStore>());
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find("[Vexilo] No se pudo leer el almacén seguro: "), std::string::npos) << console;
        EXPECT_EQ(store->getString(sources), std::nullopt);
        // Opening only reports the problem; the file is moved when a protected write needs its
        // place.
        EXPECT_EQ(readFile("secrets.bin"), unreadable);

        // Tried once more with the key at hand; it still does not open, so it is kept aside.
        testing::internal::CaptureStderr();
        runTask(store->setString(sources, sourcesJson));
        testing::internal::GetCapturedStderr();
        keptAside.append(unreadable);
        // Each under a name of its own: the second never replaces the first.
        QList<QByteArray> copies;
        // Listed by name, so the comparison also requires later copies to sort after earlier ones.
        for (const QString& name : QDir(path()).entryList({"secrets.bin.unreadable*"}, QDir::Files))
            copies.append(readFile(name));
        EXPECT_EQ(copies, keptAside);
        EXPECT_EQ(readBox().value(sources), sourcesJson);
    }
}

TEST_F(SecureStoreTest, ALockedKeyringNeverCostsTheStoredSources)
{
    StringMap saved;
    saved.insert(sources, sourcesJson);
    runTask(box()->write(saved));
    const QByteArray file = readFile("secrets.bin");

    // A later run starts with the keyring locked (or its unlock prompt cancelled).
    keys->failing = true;
    // A new protection has to ask the key store again; the one that sealed the file may already
    // hold the key, and failing would then have no effect.
    protection = std::make_shared<AesGcmDataProtection>(keys);
    auto plain = std::make_shared<MemoryStore>();
    testing::internal::CaptureStderr();
    // Opened directly and not through openSecure, to choose the protected keys: "pin" is needed
    // below as one the file does not hold.
    auto store = runTask(SecureKeyValueStore::open(plain, box(), {sources, QStringLiteral("pin")}));
    EXPECT_EQ(store->getString(sources), std::nullopt);
    // Protected writes fail visibly and change nothing; other keys are stored as usual.
    EXPECT_THROW(runTask(store->setString(sources, QStringLiteral("[new]"))), KeyUnavailableError);
    EXPECT_THROW(runTask(store->remove(sources)), KeyUnavailableError);
    runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[Vexilo] No se pudo leer el almacén seguro: clave no disponible"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("[Vexilo] No se pudo escribir en el almacén seguro: clave no disponible"),
              std::string::npos)
        << console;
    // The refused "[new]" is not kept in memory either, so the caller does not see a value that
    // was never saved.
    EXPECT_EQ(store->getString(sources), std::nullopt);
    EXPECT_EQ(plain->getString(sources), std::nullopt);
    EXPECT_EQ(readFile("secrets.bin"), file);
    // A missing key says nothing about the file, so it is not set aside as one that fails to
    // decrypt would be.
    EXPECT_TRUE(QDir(path()).entryList({"secrets.bin.unreadable*"}, QDir::Files).isEmpty());

    // Unlocked: the next protected write reads the file again and keeps what it held.
    keys->failing = false;
    // Writing only what the store had in memory would leave a file with "pin" alone; reading first
    // keeps the sources.
    runTask(store->setString(QStringLiteral("pin"), QStringLiteral("1234")));
    EXPECT_EQ(store->getString(sources), sourcesJson);
    EXPECT_EQ(readBox().value(sources), sourcesJson);
    EXPECT_EQ(readBox().value(QStringLiteral("pin")), QStringLiteral("1234"));
}

// Differs from the previous test in the key written. There "pin" was new to the file, so the write
// could be merged. Here the file turns out to hold a value for the same key, one the caller was
// told was absent, and accepting the write would replace a list nobody had seen.
TEST_F(SecureStoreTest, AWriteMadeOnAViewWithoutTheLockedValuesIsRefusedOnceTheyOpen)
{
    StringMap saved;
    saved.insert(sources, sourcesJson);
    runTask(box()->write(saved));
    keys->failing = true;
    protection = std::make_shared<AesGcmDataProtection>(keys);
    testing::internal::CaptureStderr();
    auto store = openSecure(std::make_shared<MemoryStore>());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(store->getString(sources), std::nullopt);

    // The caller read no sources and writes a list of one; meanwhile the keyring was unlocked.
    keys->failing = false;
    testing::internal::CaptureStderr();
    EXPECT_THROW(runTask(store->setString(sources, QStringLiteral("[one]"))), IoError);
    testing::internal::GetCapturedStderr();
    // The refused write still leaves the file's content loaded, so the caller can now read what it
    // would have replaced.
    EXPECT_EQ(store->getString(sources), sourcesJson);
    EXPECT_EQ(readBox().value(sources), sourcesJson);

    // Decided again on what it sees now, the write goes through.
    runTask(store->setString(sources, QStringLiteral("[one]")));
    EXPECT_EQ(readBox().value(sources), QStringLiteral("[one]"));
}

TEST_F(SecureStoreTest, WithoutAProtectedStoreSourcesStayInMemoryForThisRunOnly)
{
    auto plain = plainStore();
    testing::internal::CaptureStderr();
    // A null protection stands for a system without a protected store.
    auto store = runTask(openAppStore(plain, path(), nullptr));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[Vexilo] Sin almacén seguro, se usa el almacenamiento normal: "),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("solo en memoria"), std::string::npos) << console;

    runTask(store->setString(sources, sourcesJson));
    runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    EXPECT_EQ(store->getString(sources), sourcesJson);
    // Protected values do not fall back to the plain store even when there is nowhere else to save
    // them.
    EXPECT_EQ(plain->getString(sources), std::nullopt);
    EXPECT_EQ(plain->getString(QStringLiteral("home_view")), QStringLiteral("classic"));
    EXPECT_FALSE(readFile("store.json").contains("s3cr3t-pw"));
    EXPECT_FALSE(exists("secrets.bin"));
    runTask(store->remove(sources));
    EXPECT_EQ(store->getString(sources), std::nullopt);
}

TEST_F(SecureStoreTest, FilesOfOlderVersionsAreNarrowedToTheirOwnerWhenOpened)
{
    runTask(box()->write(StringMap()));
    writeFile("store.json", R"({"home_view":"classic"})");
    // Sets the modes explicitly so that the test does not depend on the modes the files were
    // created with.
    for (const char* name : {"secrets.bin", "store.json"})
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0755), 0);

    // The result is dropped because opening alone has to narrow the permissions, with no write to
    // trigger it.
    openSecure(plainStore());
    EXPECT_EQ(pathsNotPrivate(path()), QStringList());
}

TEST_F(SecureStoreTest, RemovingAProtectedKeyAlsoClearsAPlainCopy)
{
    auto plain = std::make_shared<MemoryStore>();
    auto store = openSecure(plain);
    runTask(store->setString(sources, sourcesJson));
    // Put there after the secure store was opened, so the migration has not seen it and only the
    // removal can clear it.
    runTask(plain->setString(sources, QStringLiteral("[stale]")));
    // A folder in the file's place makes the replacing rename fail.
    QFile::remove(path("secrets.bin"));
    QDir().mkdir(path("secrets.bin"));
    testing::internal::CaptureStderr();
    // Does not throw: the removal counts in memory and in the plain store, and the failed file
    // update is reported on the console.
    runTask(store->remove(sources));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[Vexilo] No se pudo actualizar el almacén seguro: "), std::string::npos)
        << console;
    EXPECT_EQ(store->getString(sources), std::nullopt);
    EXPECT_EQ(plain->getString(sources), std::nullopt);

    // The removal reaches the file with the next write that succeeds.
    QDir().rmdir(path("secrets.bin"));
    runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    EXPECT_TRUE(readBox().isEmpty());
}
