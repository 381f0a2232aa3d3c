/*
 * Turns the manifest's JSON into three maps keyed by platform and tells whether the entry for this
 * build's platform is newer than a given version. A malformed root yields no manifest at all,
 * while a malformed entry costs only itself. The lookup reads the version map alone, so an update
 * can be announced even when its release was refused.
 */
#include "core/update/update_manifest.h"

#include <QJsonObject>

namespace {

// Versions are texts; a number or anything else could never have the version's shape.
std::optional<AppVersion> versionOf(const QJsonValue& value)
{
    return value.isString() ? AppVersion::tryParse(value.toString()) : std::nullopt;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::tryParse(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject root = value.toObject();
    const QJsonValue schema = root.value(QLatin1String("schema"));
    // isDouble holds for whole JSON numbers too, so 1 and 1.0 both pass, while the text "1" does
    // not.
    if (!schema.isDouble() || schema.toDouble() != 1.0) return std::nullopt;
    const QJsonValue platforms = root.value(QLatin1String("platforms"));
    if (!platforms.isObject()) return std::nullopt;

    UpdateManifest manifest;
    const QJsonObject entries = platforms.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isObject()) continue;
        const std::optional<AppVersion> version =
            versionOf(it.value().toObject().value(QLatin1String("version")));
        if (!version) continue;
        // Stored before the release is tried, so an entry with a bad digest, say, still announces
        // its version.
        manifest.versions.insert(it.key(), *version);
        const std::optional<UpdateRelease> release = UpdateRelease::tryParse(it.value());
        if (release && AppVersion::tryParse(release->version) == version)
            manifest.releases.insert(it.key(), *release);
    }

    const QJsonValue minimum = root.value(QLatin1String("minimum"));
    if (minimum.isObject()) {
        const QJsonObject floors = minimum.toObject();
        for (auto it = floors.begin(); it != floors.end(); ++it) {
            if (const auto version = versionOf(it.value())) manifest.minimums.insert(it.key(), *version);
        }
    }
    return manifest;
}

std::optional<AppVersion> UpdateManifest::newerThan(const AppVersion& current) const
{
    const auto it = versions.constFind(QString::fromLatin1(updatePlatformKey));
    // The cend test must come first, since the iterator may be dereferenced only after it. An
    // equal version gives none.
    if (it == versions.cend() || !(*it > current)) return std::nullopt;
    return *it;
}
