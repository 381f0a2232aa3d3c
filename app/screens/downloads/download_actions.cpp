#include "app/screens/downloads/download_actions.h"

#include "app/app/download_controller.h"
#include "core/util/start_detached.h"

void runDownloadAction(DownloadController& controller, const DownloadRecord& record, const QString& action)
{
    if (action == QLatin1String("pause")) {
        controller.pause(record);
    } else if (action == QLatin1String("resume") || action == QLatin1String("retry")) {
        controller.resume(record);
    } else if (action == QLatin1String("showFolder")) {
        startDetached(controller.reveal(record), QStringLiteral("No se pudo mostrar la descarga"));
    } else if (action == QLatin1String("skipConversion")) {
        controller.skipConversion(record);
    } else if (action == QLatin1String("cancel") || action == QLatin1String("delete")) {
        controller.remove(record);
    }
}

QCoro::Task<bool> ensureConversionReady(DownloadController& controller)
{
    co_await controller.refreshEngine();
    co_return controller.engineInstalled();
}
