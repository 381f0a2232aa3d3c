// The developer pages' program, built beside the shipped one and never shipped: the theme and
// dialog gallery (--gallery), the player's page (--player-harness=URL) and the preview pane's
// page (--preview-harness), for screenshots and for a look at one screen without the main window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

#include "app/dev/gallery_mode.h"
#include "app/dev/player_harness_mode.h"
#include "app/dev/preview_harness_mode.h"
#include "app/l10n/app_l10n_context.h"
#include "app/main/app_bootstrap.h"
#include "app/widgets/safe_image_network.h"
#include "core/util/console_log.h"

Q_IMPORT_QML_PLUGIN(VexiloPlugin)
Q_IMPORT_QML_PLUGIN(VexiloDevPlugin)

int main(int argc, char* argv[])
{
    prepareGraphicsApi();
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a locale with a decimal comma (see the program's main).
    std::setlocale(LC_NUMERIC, "C");
    configureApplication(app);

    QQmlApplicationEngine engine;
    // The pages live in a module of their own and import Vexilo from the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    installSafeImageNetwork(engine);
    AppL10nContext l10n(engine);

    const GalleryOptions gallery = parseGalleryOptions(app.arguments());
    const PlayerHarnessOptions harness = parsePlayerHarnessOptions(app.arguments());
    const PreviewHarnessOptions preview = parsePreviewHarnessOptions(app.arguments());
    bool started = false;
    if (gallery.requested)
        started = startGallery(engine, gallery);
    else if (harness.requested)
        started = startPlayerHarness(engine, l10n, harness);
    else if (preview.requested)
        started = startPreviewHarness(engine, l10n, preview);
    else {
        consoleLine(
            QStringLiteral("usage: vexilotv-dev --gallery | --player-harness=URL | --preview-harness[=URL]"));
        return 2;
    }
    return started ? app.exec() : 1;
}
