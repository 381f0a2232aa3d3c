#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

#include "core/update/app_version.h"
#include "core/update/update_release.h"

// The maker's release manifest: newest version, signed release and minimum version per
// platform key. A platform can announce a version without an installable release.
struct UpdateManifest {
    QMap<QString, AppVersion> versions;
    // Only entries that are valid releases of exactly the announced version.
    QMap<QString, UpdateRelease> releases;
    QMap<QString, AppVersion> minimums;

    // None unless "schema" is 1 and "platforms" an object; malformed members are skipped.
    static std::optional<UpdateManifest> tryParse(const QJsonValue& value);

    // This build's platform version when it is above `current`.
    std::optional<AppVersion> newerThan(const AppVersion& current) const;
};
