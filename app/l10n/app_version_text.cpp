/*
 * Builds two spellings of the version from the same query, which runs again on each call; a failed
 * query and an empty version both end as no text.
 */
#include "app/l10n/app_version_text.h"

namespace {
std::optional<AppVersionInfo> ask(const VersionQuery& query)
{
    // An empty query throws std::bad_function_call, which is caught here as well.
    try {
        return query();
    } catch (...) {
        return std::nullopt;
    }
}
} // namespace

std::optional<QString> loadVersionLabel(const VersionQuery& query)
{
    const auto info = ask(query);
    if (!info || info->version.isEmpty()) return std::nullopt;
    QString label = QLatin1Char('v') + info->version;
    if (!info->buildNumber.isEmpty()) label += QStringLiteral(" (") + info->buildNumber + QLatin1Char(')');
    return label;
}

std::optional<QString> loadVersionCode(const VersionQuery& query)
{
    const auto info = ask(query);
    if (!info || info->version.isEmpty()) return std::nullopt;
    if (info->buildNumber.isEmpty()) return info->version;
    return info->version + QLatin1Char('+') + info->buildNumber;
}
