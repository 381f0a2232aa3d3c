#pragma once

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <optional>

// A release version: three numbers and whether the text carried a pre-release part.
// Pre-release labels and build metadata are not kept: 1.2.0-beta equals 1.2.0-rc.1, and
// both order below 1.2.0.
struct AppVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    bool preRelease = false;

    // "[v]1.2.3[-pre.release][+build]" with optional blanks around; none for anything else,
    // including numbers that do not fit 64 bits.
    static std::optional<AppVersion> tryParse(const QString& text);
    static std::optional<AppVersion> tryParse(const std::optional<QString>& text);

    // Negative, 0 or positive.
    int compareTo(const AppVersion& other) const;

    // "1.2.3", or "1.2.3-pre" for any pre-release.
    QString toString() const;

    friend bool operator==(const AppVersion&, const AppVersion&) = default;
    friend std::strong_ordering operator<=>(const AppVersion& a, const AppVersion& b)
    {
        return a.compareTo(b) <=> 0;
    }
};

inline size_t qHash(const AppVersion& version, size_t seed = 0)
{
    return qHashMulti(seed, version.major, version.minor, version.patch, version.preRelease);
}
