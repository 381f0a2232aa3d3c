#pragma once

#include <QString>

#include "core/update/update_public_keys.h"

// Installs and runs the converter program: fetches the converter manifest ("ffmpeg.json")
// and the build for `platformKey` from `downloadPath` on the maker's web service, checks the
// manifest's Ed25519 signature with the key its key id selects from `publicKeys`, and records
// the installed converter in "engine.json" inside `folder`. The downloads issue gives it its
// work; for now it holds what it is built with.
class ConversionEngine {
public:
    ConversionEngine(QString folder, UpdatePublicKeys publicKeys, QString platformKey, QString downloadPath)
        : folder_(std::move(folder)), publicKeys_(std::move(publicKeys)),
          platformKey_(std::move(platformKey)), downloadPath_(std::move(downloadPath))
    {
    }

    const QString& folder() const { return folder_; }
    const UpdatePublicKeys& publicKeys() const { return publicKeys_; }
    const QString& platformKey() const { return platformKey_; }
    const QString& downloadPath() const { return downloadPath_; }

private:
    QString folder_;
    UpdatePublicKeys publicKeys_;
    QString platformKey_;
    QString downloadPath_;
};
