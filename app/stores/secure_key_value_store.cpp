#include "secure_key_value_store.h"

#include <QDir>

#include "app/platform/key_unavailable_error.h"
#include "core/util/console_log.h"
#include "core/util/io_error.h"

namespace {
const QString writeFailedLine = QStringLiteral("No se pudo escribir en el almacén seguro: ");
const QString updateFailedLine = QStringLiteral("No se pudo actualizar el almacén seguro: ");
const QString staleViewText =
    QStringLiteral("el almacén seguro acaba de abrirse con valores que no se habían leído");
} // namespace

SecureKeyValueStore::SecureKeyValueStore(std::shared_ptr<KeyValueStore> inner, std::shared_ptr<SecretBox> box,
                                         QStringList protectedKeys)
    : inner_(std::move(inner)), box_(std::move(box)), protectedKeys_(std::move(protectedKeys))
{
}

QCoro::Task<std::shared_ptr<SecureKeyValueStore>>
SecureKeyValueStore::open(std::shared_ptr<KeyValueStore> inner, std::shared_ptr<SecretBox> box,
                          QStringList protectedKeys)
{
    auto store = std::make_shared<SecureKeyValueStore>(inner, box, protectedKeys);
    try {
        QCoro::Task<StringMap> reading = box->read();
        store->secrets_ = co_await std::move(reading);
    } catch (const KeyUnavailableError& e) {
        consoleLine(QStringLiteral("No se pudo leer el almacén seguro: ") + e.text());
        store->keyOutOfReach_ = true;
    } catch (const IoError& e) {
        consoleLine(QStringLiteral("No se pudo leer el almacén seguro: ") + e.text());
    }

    QStringList legacy;
    for (const QString& key : protectedKeys) {
        if (inner->getString(key)) legacy.append(key);
    }
    if (legacy.isEmpty()) co_return store;
    const StringMap before = store->secrets_;
    for (const QString& key : legacy)
        store->secrets_.insert(key, *inner->getString(key));
    try {
        QCoro::Task<void> writing = box->write(store->secrets_);
        co_await std::move(writing);
    } catch (const IoError& e) {
        consoleLine(QStringLiteral("No se pudo migrar al almacén seguro: ") + e.text());
        store->secrets_ = before;
        co_return store;
    }
    // The file holds them now; a copy that cannot be removed yet goes with the next write.
    for (const QString& key : legacy)
        store->current_.insert(key);
    try {
        for (const QString& key : legacy) {
            QCoro::Task<void> removing = inner->remove(key);
            co_await std::move(removing);
        }
    } catch (const IoError& e) {
        consoleLine(QStringLiteral("No se pudo migrar al almacén seguro: ") + e.text());
    }
    co_return store;
}

std::optional<QString> SecureKeyValueStore::getString(const QString& key) const
{
    if (!isProtected(key)) return inner_->getString(key);
    if (current_.contains(key)) return secrets_.value(key);
    // A copy left in the plain store by an older installation is newer than the file.
    if (std::optional<QString> plain = inner_->getString(key)) return plain;
    return secrets_.value(key);
}

QCoro::Task<void> SecureKeyValueStore::setString(QString key, QString value)
{
    auto self = shared_from_this();
    if (!isProtected(key)) {
        QCoro::Task<void> writing = inner_->setString(key, value);
        QCoro::Task<void> retrying = retryUnsaved();
        co_await std::move(retrying);
        co_await std::move(writing);
        co_return;
    }
    if (!box_->contentKnown()) {
        QCoro::Task<void> catching = catchUp(key);
        co_await std::move(catching);
    }
    secrets_.insert(key, value);
    current_.insert(key);
    QCoro::Task<bool> saving = saveSecrets(writeFailedLine);
    co_await std::move(saving);
}

QCoro::Task<void> SecureKeyValueStore::catchUp(QString key)
{
    auto self = shared_from_this();
    const std::optional<QString> seen = getString(key);
    StringMap onDisk;
    try {
        QCoro::Task<StringMap> reading = box_->read();
        onDisk = co_await std::move(reading);
    } catch (const KeyUnavailableError& e) {
        // The file may hold values this run never saw: it must not be replaced by what memory
        // holds. The caller learns that nothing was saved.
        consoleLine(writeFailedLine + e.text());
        throw;
    } catch (const IoError& e) {
        // Not openable with the key at hand either: the write moves it aside.
        consoleLine(QStringLiteral("No se pudo leer el almacén seguro: ") + e.text());
        keyOutOfReach_ = false;
        co_return;
    }
    keyOutOfReach_ = false;
    for (const QString& name : onDisk.keys()) {
        if (!current_.contains(name)) secrets_.insert(name, *onDisk.value(name));
    }
    if (getString(key) != seen) {
        // The caller decided on a value it could not see; it can decide again on the one it
        // sees now.
        consoleLine(writeFailedLine + staleViewText);
        throw IoError(staleViewText);
    }
}

bool SecureKeyValueStore::valueKnown(const QString& key) const
{
    return !isProtected(key) || !keyOutOfReach_ || current_.contains(key);
}

QCoro::Task<bool> SecureKeyValueStore::readAgain()
{
    auto self = shared_from_this();
    if (!keyOutOfReach_) co_return true;
    StringMap onDisk;
    try {
        QCoro::Task<StringMap> reading = box_->read();
        onDisk = co_await std::move(reading);
    } catch (const KeyUnavailableError& e) {
        consoleLine(QStringLiteral("No se pudo leer el almacén seguro: ") + e.text());
        co_return false;
    } catch (const IoError& e) {
        // Damaged rather than locked: nothing more can be read from it.
        consoleLine(QStringLiteral("No se pudo leer el almacén seguro: ") + e.text());
        keyOutOfReach_ = false;
        co_return true;
    }
    keyOutOfReach_ = false;
    for (const QString& name : onDisk.keys()) {
        if (!current_.contains(name)) secrets_.insert(name, *onDisk.value(name));
    }
    co_return true;
}

QCoro::Task<void> SecureKeyValueStore::remove(QString key)
{
    auto self = shared_from_this();
    if (!isProtected(key)) {
        QCoro::Task<void> removing = inner_->remove(key);
        QCoro::Task<void> retrying = retryUnsaved();
        co_await std::move(retrying);
        co_await std::move(removing);
        co_return;
    }
    if (!box_->contentKnown()) {
        QCoro::Task<void> catching = catchUp(key);
        co_await std::move(catching);
    }
    current_.insert(key);
    const bool held = secrets_.remove(key);
    if (held || unsaved_) {
        QCoro::Task<bool> saving = saveSecrets(held ? updateFailedLine : writeFailedLine);
        co_await std::move(saving);
    }
    if (inner_->getString(key)) {
        QCoro::Task<void> removing = inner_->remove(key);
        co_await std::move(removing);
    }
}

QCoro::Task<void> SecureKeyValueStore::retryUnsaved()
{
    if (!unsaved_) co_return;
    QCoro::Task<bool> saving = saveSecrets(writeFailedLine);
    co_await std::move(saving);
}

QCoro::Task<bool> SecureKeyValueStore::saveSecrets(QString failureLine)
{
    auto self = shared_from_this();
    try {
        QCoro::Task<void> writing = box_->write(secrets_);
        co_await std::move(writing);
    } catch (const IoError& e) {
        // The error text never holds the values themselves.
        consoleLine(failureLine + e.text());
        unsaved_ = true;
        co_return false;
    }
    unsaved_ = false;
    const QSet<QString> written = current_; // may change while a removal is awaited
    for (const QString& key : written) {
        if (!inner_->getString(key)) continue;
        QCoro::Task<void> removing = inner_->remove(key);
        co_await std::move(removing);
    }
    co_return true;
}

namespace {
// What serves when the protected store cannot be built: protected keys live in memory for this
// run only (a copy an older installation left in the plain store is still read), every other
// key goes to the plain store.
class MemorySecretsStore final : public KeyValueStore {
public:
    MemorySecretsStore(std::shared_ptr<KeyValueStore> inner, QStringList protectedKeys)
        : inner_(std::move(inner)), protectedKeys_(std::move(protectedKeys))
    {
    }

    std::optional<QString> getString(const QString& key) const override
    {
        if (!protectedKeys_.contains(key) || !current_.contains(key)) return inner_->getString(key);
        return secrets_.value(key);
    }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        if (!protectedKeys_.contains(key)) return inner_->setString(std::move(key), std::move(value));
        secrets_.insert(key, value);
        current_.insert(key);
        return done();
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (protectedKeys_.contains(key)) {
            secrets_.remove(key);
            current_.insert(key);
        }
        // A plain copy of a protected key goes too: the user asked for it to be gone.
        return inner_->remove(std::move(key));
    }

private:
    static QCoro::Task<void> done() { co_return; }

    std::shared_ptr<KeyValueStore> inner_;
    QStringList protectedKeys_;
    StringMap secrets_;
    QSet<QString> current_;
};
} // namespace

QCoro::Task<std::shared_ptr<KeyValueStore>> openAppStore(std::shared_ptr<KeyValueStore> plain,
                                                         QString dataFolder,
                                                         std::shared_ptr<DataProtection> protection,
                                                         std::function<void(const QString&)> note)
{
    try {
        if (!protection) throw IoError(QStringLiteral("sin protección de datos"));
        auto box = std::make_shared<SecretBox>(QDir(dataFolder).filePath(QStringLiteral("secrets.bin")),
                                               std::move(protection));
        QCoro::Task<std::shared_ptr<SecureKeyValueStore>> opening = SecureKeyValueStore::open(plain, box);
        co_return co_await std::move(opening);
    } catch (const std::exception& e) {
        consoleLine(QStringLiteral("Sin almacén seguro, se usa el almacenamiento normal: ") +
                    QString::fromLocal8Bit(e.what()));
    }
    const QString memoryOnly =
        QStringLiteral("Las fuentes se guardan solo en memoria hasta que se cierre el programa");
    consoleLine(memoryOnly);
    if (note) note(memoryOnly);
    co_return std::make_shared<MemorySecretsStore>(plain, SecureKeyValueStore::defaultProtectedKeys());
}
