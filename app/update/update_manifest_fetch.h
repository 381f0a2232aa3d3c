#pragma once

#include <QCoro/QCoroTask>

#include "app/update/update_settings.h"
#include "core/update/app_version.h"
#include "core/update/update_manifest.h"

// Fetches "/latest.json" from the service: a trusted origin only, a bounded body, UTF-8 JSON.
// None when the service answered with JSON that is not a manifest. Throws UpdateError for
// everything else.
QCoro::Task<std::optional<UpdateManifest>> fetchUpdateManifest(UpdateSettings settings, AppVersion running,
                                                               std::chrono::milliseconds limit);
