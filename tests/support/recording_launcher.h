#pragma once

#include <QStringList>

#include "app/platform/reveal_in_folder.h"

// Remembers what would have been started or shown in the file manager; both always succeed.
class RecordingLauncher final : public RevealLauncher {
public:
    QCoro::Task<bool> run(QString program, QStringList arguments) override
    {
        runs.append(program + u' ' + arguments.join(u' '));
        co_return true;
    }
    QCoro::Task<bool> showItem(QString fileUri) override
    {
        shown.append(fileUri);
        co_return true;
    }
    bool called() const { return !runs.isEmpty() || !shown.isEmpty(); }

    QStringList runs;
    QStringList shown;
};
