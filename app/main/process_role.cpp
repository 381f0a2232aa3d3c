/*
 * Picks the process's role: an argument starting with the request prefix, at any place, means a
 * pop-out.
 */
#include "app/main/process_role.h"

#include "app/player/pop_out_request.h"

ProcessRole processRoleOf(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String(PopOutRequest::requestArgument))) return ProcessRole::popOut;
    }
    return ProcessRole::mainWindow;
}
