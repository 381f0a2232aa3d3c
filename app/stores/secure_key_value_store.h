#pragma once

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/platform/data_protection.h"
#include "app/stores/key_value_store.h"
#include "app/stores/secret_box.h"
#include "app/stores/string_map.h"

// Keeps a fixed set of keys (the playlist sources, which hold provider credentials) in the
// protected secrets file and passes every other key to the plain store it wraps. A protected
// value never goes to the plain store: when the protected file cannot be written the value stays
// in memory and the write is tried again with the next change of any key.
// When the file could not be opened at start (the user's key was out of reach), each protected
// write first reads it again. While the key stays out of reach the write fails
// (KeyUnavailableError) and changes nothing; once the file opens, the values this run has not
// changed are taken from it. A write whose key thereby shows a value its caller could not see
// fails too (IoError), so that no decision made on an empty view replaces stored values.
class SecureKeyValueStore final : public KeyValueStore,
                                  public std::enable_shared_from_this<SecureKeyValueStore> {
public:
    // Reads the secrets file, then moves protected keys that an older installation left in the
    // plain store into it.
    static QCoro::Task<std::shared_ptr<SecureKeyValueStore>>
    open(std::shared_ptr<KeyValueStore> inner, std::shared_ptr<SecretBox> box,
         QStringList protectedKeys = defaultProtectedKeys());

    // The sources and the download records: both hold provider links with the user name and
    // password.
    static QStringList defaultProtectedKeys() { return {QStringLiteral("sources"), QStringLiteral("downloads_v1")}; }

    std::optional<QString> getString(const QString& key) const override;
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool valueKnown(const QString& key) const override;
    QCoro::Task<bool> readAgain() override;

    SecureKeyValueStore(std::shared_ptr<KeyValueStore> inner, std::shared_ptr<SecretBox> box,
                        QStringList protectedKeys);

private:
    bool isProtected(const QString& key) const { return protectedKeys_.contains(key); }
    // Writes the secrets as they stand; a failure writes the console line and leaves them unsaved.
    QCoro::Task<bool> saveSecrets(QString failureLine);
    QCoro::Task<void> retryUnsaved();
    // Reads the file again when its content is not known yet (above).
    QCoro::Task<void> catchUp(QString key);

    std::shared_ptr<KeyValueStore> inner_;
    std::shared_ptr<SecretBox> box_;
    QStringList protectedKeys_;
    StringMap secrets_;
    // Protected keys whose newest value is the one in memory; older copies in the plain store
    // are removed after the next successful write.
    QSet<QString> current_;
    bool unsaved_ = false;
    // The file could not be opened for want of the user's key, and has not been read since.
    bool keyOutOfReach_ = false;
};

// The store every component receives: the plain store wrapped by the secure one. When the
// secure one cannot be built, the plain store serves every other key and the protected keys are
// kept in memory for this run only (the console and note say so); they never reach the plain
// store. The program's note writes the diagnostic log.
QCoro::Task<std::shared_ptr<KeyValueStore>>
openAppStore(std::shared_ptr<KeyValueStore> plain, QString dataFolder,
             std::shared_ptr<DataProtection> protection = systemDataProtection(),
             std::function<void(const QString&)> note = {});
