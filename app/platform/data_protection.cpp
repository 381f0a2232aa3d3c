/*
 * Assembles the process-wide data protection from the AES-GCM sealer and its two key stores.
 */
#include "data_protection.h"

#include <QDir>

#include "app/platform/aes_gcm_data_protection.h"
#include "app/platform/desktop_user_key_store.h"
#include "app/platform/key_file_key_store.h"
#include "app/platform/platform_folders.h"
#include "app/platform/secret_service_key_store.h"

std::shared_ptr<DataProtection> systemDataProtection()
{
    // Built once, so callers share one cached key and its mutex. Both stores have the same pointer
    // type: the key file must come first.
    static const std::shared_ptr<DataProtection> protection =
        std::make_shared<AesGcmDataProtection>(std::make_shared<DesktopUserKeyStore>(
            std::make_shared<KeyFileKeyStore>(
                QDir(systemFolders().userConfig()).filePath(QStringLiteral("secrets.key"))),
            std::make_shared<SecretServiceKeyStore>()));
    return protection;
}
