#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/platform/app_version_info.h"

using VersionQuery = std::function<AppVersionInfo()>;

// "v1.4.0 (12)", "v1.4.0" without a build number; none without a version or when the query
// fails. The title bar's label and the diagnostic log's first line.
std::optional<QString> loadVersionLabel(const VersionQuery& query = platformVersionInfo);
// "1.4.0+12", "1.4.0" without a build number; none without a version or when the query fails.
// What AppVersion::tryParse reads.
std::optional<QString> loadVersionCode(const VersionQuery& query = platformVersionInfo);
