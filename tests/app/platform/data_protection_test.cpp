#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/platform/aes_gcm_data_protection.h"
#include "app/platform/desktop_user_key_store.h"
#include "app/platform/key_file_key_store.h"
#include "app/platform/secret_service_key_store.h"
#include "core/util/io_error.h"
#include "tests/support/fake_key_store.h"
#include "tests/support/temp_dir.h"

namespace {
const QByteArray associated = "vexilo-secure-store-entropy-v1";

QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IoError& e) {
        return e.text();
    }
    return {};
}
} // namespace

TEST(AesGcmDataProtection, SealsForTheUserKeyOnly)
{
    auto keys = std::make_shared<FakeKeyStore>();
    AesGcmDataProtection protection(keys);
    const QByteArray plain = R"({"sources":"[{\"password\":\"pw\"}]"})";

    // Opening before any key exists fails and makes no key.
    EXPECT_EQ(errorOf([&] { protection.unprotect(QByteArray(40, 'x'), associated); }),
              QStringLiteral("No hay clave para abrir los datos protegidos"));
    EXPECT_FALSE(keys->key.has_value());

    const QByteArray sealed = protection.protect(plain, associated);
    ASSERT_TRUE(keys->key.has_value());
    EXPECT_EQ(keys->key->size(), AesGcmDataProtection::keySize);
    EXPECT_FALSE(sealed.contains("pw"));
    EXPECT_NE(protection.protect(plain, associated), sealed); // a fresh nonce every time
    EXPECT_EQ(keys->stores, 1);
    EXPECT_EQ(AesGcmDataProtection(keys).unprotect(sealed, associated), plain);

    QByteArray tampered = sealed;
    tampered[20] = char(tampered[20] ^ 1);
    auto otherKeys = std::make_shared<FakeKeyStore>();
    otherKeys->key = QByteArray(32, 'k');
    const QList<std::function<void()>> refused = {
        [&] { protection.unprotect(tampered, associated); },
        [&] { protection.unprotect(sealed.left(sealed.size() - 1), associated); },
        [&] { protection.unprotect(sealed.left(27), associated); },
        [&] { protection.unprotect(sealed, "another associated text......."); },
        [&] { AesGcmDataProtection(otherKeys).unprotect(sealed, associated); },
    };
    for (const auto& call : refused)
        EXPECT_EQ(errorOf(call), QStringLiteral("No se pudieron descifrar los datos protegidos"));

    auto damaged = std::make_shared<FakeKeyStore>();
    damaged->key = QByteArray(31, 'k');
    EXPECT_EQ(errorOf([&] { AesGcmDataProtection(damaged).protect(plain, associated); }),
              QStringLiteral("La clave de los datos protegidos está dañada"));
}

class KeyFileTest : public TempDirTest {
protected:
    QString keyPath() const { return path("config/secrets.key"); }
};

TEST_F(KeyFileTest, IsCreatedReadableByItsOwnerOnlyAndNeverReplaced)
{
    KeyFileKeyStore store(keyPath());
    EXPECT_EQ(store.load(), std::nullopt);
    const QByteArray key(32, '\x07');
    store.store(key);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(store.load(), key);
    EXPECT_THROW(store.store(QByteArray(32, '\x08')), IoError);
    EXPECT_EQ(KeyFileKeyStore(keyPath()).load(), key);
    EXPECT_FALSE(exists("config/secrets.key.tmp"));
}

TEST_F(KeyFileTest, AFileOthersCouldReadOrThatIsALinkIsRefused)
{
    KeyFileKeyStore store(keyPath());
    store.store(QByteArray(32, 'k'));
    const QByteArray name = QFile::encodeName(keyPath());
    for (mode_t mode : {0644, 0640, 0604, 0660, 0602, 0620}) {
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
        EXPECT_TRUE(errorOf([&] { store.load(); }).contains(QStringLiteral("permisos inseguros"))) << mode;
    }
    ASSERT_EQ(::chmod(name.constData(), 0400), 0);
    EXPECT_EQ(store.load(), QByteArray(32, 'k'));

    QFile::link(keyPath(), path("config/link.key"));
    EXPECT_THROW(KeyFileKeyStore(path("config/link.key")).load(), IoError);
    // A key protection keeps refusing: it never makes a new key over a refused one.
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);
    AesGcmDataProtection protection(std::make_shared<KeyFileKeyStore>(keyPath()));
    EXPECT_THROW(protection.protect("{}", associated), KeyUnavailableError);
    EXPECT_EQ(readFile("config/secrets.key"), QByteArray(32, 'k'));
    ::chmod(name.constData(), 0600);
}

TEST_F(KeyFileTest, AServiceThatDoesNotAnswerInTimeIsAskedAgainAndNeverReplacedByAKeyFile)
{
    auto keyFile = std::make_shared<KeyFileKeyStore>(keyPath());
    auto service = std::make_shared<FakeKeyStore>();
    service->key = QByteArray(32, 's');
    service->answering = false;
    auto desktop = std::make_shared<DesktopUserKeyStore>(keyFile, service);
    AesGcmDataProtection protection(desktop);

    // Its key may be there: no new key anywhere, and the failure says the key is out of reach.
    EXPECT_THROW(desktop->load(), KeyUnavailableError);
    EXPECT_THROW(protection.protect("{}", associated), KeyUnavailableError);
    EXPECT_THROW(protection.unprotect(QByteArray(40, 'x'), associated), KeyUnavailableError);
    EXPECT_FALSE(exists("config/secrets.key"));
    EXPECT_EQ(service->key, QByteArray(32, 's'));

    // Asked again once it answers: the key it held all along serves.
    service->answering = true;
    const QByteArray sealed = protection.protect("{}", associated);
    auto sameKey = std::make_shared<FakeKeyStore>();
    sameKey->key = service->key;
    EXPECT_EQ(AesGcmDataProtection(sameKey).unprotect(sealed, associated), "{}");
    EXPECT_FALSE(exists("config/secrets.key"));
    EXPECT_EQ(service->stores, 0);

    // A locked keyring: the same, with or without a key in it.
    auto locked = std::make_shared<FakeKeyStore>();
    locked->failing = true;
    AesGcmDataProtection lockedProtection(std::make_shared<DesktopUserKeyStore>(keyFile, locked));
    EXPECT_THROW(lockedProtection.protect("{}", associated), KeyUnavailableError);
    EXPECT_FALSE(exists("config/secrets.key"));
}

TEST_F(KeyFileTest, TheKeyFileWinsOnceItExistsElseTheSecretService)
{
    auto keyFile = std::make_shared<KeyFileKeyStore>(keyPath());
    auto service = std::make_shared<FakeKeyStore>();
    DesktopUserKeyStore desktop(keyFile, service);

    // A session with a Secret Service: the key goes there.
    desktop.store(QByteArray(32, 's'));
    EXPECT_EQ(service->key, QByteArray(32, 's'));
    EXPECT_FALSE(exists("config/secrets.key"));
    EXPECT_EQ(desktop.load(), QByteArray(32, 's'));

    // Without one: nothing to load, and a new key goes to the file.
    auto absent = std::make_shared<FakeKeyStore>();
    absent->offered = false;
    DesktopUserKeyStore bare(keyFile, absent);
    EXPECT_EQ(bare.load(), std::nullopt);
    bare.store(QByteArray(32, 'f'));
    EXPECT_EQ(readFile("config/secrets.key"), QByteArray(32, 'f'));

    // From then on the file serves, with or without the service.
    EXPECT_EQ(desktop.load(), QByteArray(32, 'f'));

    // A service that refuses to store leaves the key to the file.
    QFile::remove(keyPath());
    auto refusing = std::make_shared<FakeKeyStore>();
    refusing->refusing = true;
    DesktopUserKeyStore fallback(keyFile, refusing);
    fallback.store(QByteArray(32, 'g'));
    EXPECT_EQ(readFile("config/secrets.key"), QByteArray(32, 'g'));
}

TEST(SecretServiceKeyStore, IsUnavailableWithoutASessionBus)
{
    // Only this process's first bus connection reads the address: nothing else here uses the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexilo-test-bus");
    SecretServiceKeyStore store;
    EXPECT_FALSE(store.available());
}
