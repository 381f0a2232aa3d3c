/*
 * Reports that the program has no package identity; the local data folder comes from LOCALAPPDATA,
 * empty when unset.
 */
#include "package_identity.h"

namespace {
class NoPackageIdentity final : public PackageIdentity {
public:
    std::optional<QString> packageFamilyName() const override { return std::nullopt; }
    QString localAppData() const override { return qEnvironmentVariable("LOCALAPPDATA"); }
};
} // namespace

const PackageIdentity& systemPackageIdentity()
{
    static const NoPackageIdentity identity;
    return identity;
}
