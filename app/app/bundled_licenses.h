#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One entry of the licence page: the packages it covers and its text (line breaks kept).
struct LicenseEntry {
    QStringList packages;
    QString text;
};

// Qt has no licence registry of its own, so the program keeps one: collectors give their
// entries when the about section's licence page asks.
class LicenseRegistry {
public:
    using Collector = std::function<QList<LicenseEntry>()>;

    static LicenseRegistry& instance();

    void addCollector(Collector collector) { collectors_.append(std::move(collector)); }
    int collectorCount() const { return int(collectors_.size()); }
    // Every collector's entries, in the order they were added.
    QList<LicenseEntry> entries() const;

private:
    QList<Collector> collectors_;
};

// Registers the media engine's and the converter's notices with the licence texts bundled
// with the program. Called once at start-up.
void registerBundledLicenses(LicenseRegistry& registry = LicenseRegistry::instance());

// The two entries: "libmpv (mpv)" and "FFmpeg" with the notices and the LGPL-3.0, then the
// GPL-3.0 that the LGPL-3.0 incorporates. Texts come from the program's resources.
QList<LicenseEntry> bundledLicenseEntries();
