/*
 * Maps each folder role to one QStandardPaths location, looked up afresh at every call, so a name
 * the application sets later still counts. The paths are only returned; nothing here creates the
 * folders.
 */
#include "platform_folders.h"

#include <QStandardPaths>

namespace {
class XdgFolders final : public PlatformFolders {
public:
    QString applicationSupport() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QString applicationCache() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    }
    QString userConfig() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    }
};
} // namespace

const PlatformFolders& systemFolders()
{
    static const XdgFolders folders;
    return folders;
}
