/*
 * Carries out the named download actions on a controller and walks through the steps that make the
 * converter available. The second part is a coroutine that refreshes the converter's state, reads
 * the release size, asks, installs and reports. Its screen and controller can be destroyed during
 * any wait, so they are held weakly and tested again after each one.
 */
#include "app/screens/downloads/download_actions.h"

#include "app/downloads/download_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/widgets/short_message.h"
#include "core/util/format_bytes.h"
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

namespace {

void sayConverterProblem(EngineProblem problem)
{
    const AppLocalizations& l10n = currentL10n();
    if (ShortMessage* messages = ShortMessage::instance()) {
        messages->dismiss();
        messages->show(problem == EngineProblem::notPublished ? l10n.downloadEngineNotPublished()
                                                              : l10n.downloadEngineFailed());
    }
}

} // namespace

QCoro::Task<bool> ensureConversionReady(QPointer<QObject> screen, QPointer<DownloadController> controller)
{
    if (!controller) co_return false;
    QCoro::Task<void> refreshing = controller->refreshEngine();
    co_await std::move(refreshing);
    if (!controller) co_return false;
    if (controller->engineInstalled()) co_return true;
    if (!screen) co_return false;

    qint64 size = 0;
    // The size is needed before asking, since the question quotes it; a failed lookup ends here
    // without a question.
    try {
        QCoro::Task<EngineRelease> peeking = controller->peekEngineRelease();
        size = (co_await std::move(peeking)).size;
    } catch (const EngineException& error) {
        if (screen) sayConverterProblem(error.problem());
        co_return false;
    }
    if (!screen || !controller) co_return false;

    QCoro::Task<std::optional<bool>> asking = controller->askEngineInstall(formatBytes(size));
    const std::optional<bool> yes = co_await std::move(asking);
    // A question closed without an answer gives an empty optional and counts as a no.
    if (!yes.value_or(false) || !screen || !controller) co_return false;

    // A QCoro task starts running when it is called, so the install is under way before its dialog
    // opens.
    QCoro::Task<std::optional<EngineProblem>> installing = controller->installEngine();
    controller->showEngineInstalling();
    const std::optional<EngineProblem> problem = co_await std::move(installing);
    if (screen && controller) controller->closeEngineInstalling();
    // No problem means the install succeeded, which is reported even if the screen has gone
    // meanwhile.
    if (!problem) co_return true;
    // A cancelled install gets no message, as the user ended it.
    if (screen && *problem != EngineProblem::cancelled) sayConverterProblem(*problem);
    co_return false;
}
