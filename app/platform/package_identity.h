#pragma once

#include <QString>

#include <optional>

// Whether the program runs as a packaged installation with a folder of its own.
class PackageIdentity {
public:
    virtual ~PackageIdentity() = default;

    // The package family name, or none when the program is not a packaged installation.
    virtual std::optional<QString> packageFamilyName() const = 0;
    // The root of the per-user local application data, under which packages keep their state;
    // empty when unknown.
    virtual QString localAppData() const = 0;
};

// This desktop has no package identity: always none.
const PackageIdentity& systemPackageIdentity();
