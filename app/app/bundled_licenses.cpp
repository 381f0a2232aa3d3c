/*
 * Serves the licence texts bundled as program resources through one process-wide registry.
 * Registering stores just the function, so the texts are read anew on each `entries()` call and
 * not at start-up.
 */
#include "app/app/bundled_licenses.h"

#include <QFile>

namespace {
QString asset(const char* name)
{
    QFile file(QStringLiteral(":/Vexilo/assets/licenses/") + QLatin1String(name));
    // A resource that can't be opened gives an empty text; its entry is still listed, with the
    // package names.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

LicenseRegistry& LicenseRegistry::instance()
{
    static LicenseRegistry registry;
    return registry;
}

QList<LicenseEntry> LicenseRegistry::entries() const
{
    QList<LicenseEntry> all;
    for (const Collector& collector : collectors_)
        all.append(collector());
    return all;
}

QList<LicenseEntry> bundledLicenseEntries()
{
    const QString notices = asset("THIRD_PARTY_NOTICES.txt");
    const QString lgpl = asset("LGPL-3.0.txt");
    const QString gpl = asset("GPL-3.0.txt");
    return {
        {{QStringLiteral("libmpv (mpv)"), QStringLiteral("FFmpeg")},
         notices + QStringLiteral("\n\n") + QString(70, QLatin1Char('=')) + QStringLiteral("\n\n") + lgpl},
        {{QStringLiteral("GNU General Public License v3 (incorporated by the LGPL-3.0)")}, gpl},
    };
}

void registerBundledLicenses(LicenseRegistry& registry)
{
    // Duplicates aren't checked: a second call would list both entries twice.
    registry.addCollector(bundledLicenseEntries);
}
