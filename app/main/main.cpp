// Program entry: sets up the toolkit and the media engine's requirements, decides the process's
// role, builds the main window's services once and shows the root view.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

#include "app/l10n/app_l10n_context.h"
#include "app/main/app_bootstrap.h"
#include "app/main/app_services.h"
#include "app/main/gallery_mode.h"
#include "app/main/main_window_program.h"
#include "app/main/player_harness_mode.h"
#include "app/main/preview_harness_mode.h"
#include "app/main/process_role.h"
#include "app/widgets/safe_image_network.h"
#include "core/util/console_log.h"

Q_IMPORT_QML_PLUGIN(VexiloPlugin)

int main(int argc, char* argv[])
{
    prepareGraphicsApi();
    QGuiApplication app(argc, argv);
    // libmpv parses numbers with the C library: it refuses to start under a locale with a
    // decimal comma, and QGuiApplication has just applied the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    configureApplication(app);
    app.setApplicationVersion(QStringLiteral(VEXILO_VERSION_TEXT));

    // A pop-out window shows one stream in a process of its own. This build has no pop-out
    // window yet: the request is left untouched and the process ends, rather than opening a
    // second main window on the same data.
    if (processRoleOf(app.arguments()) == ProcessRole::popOut) {
        consoleLine(QStringLiteral("No se pudo abrir la ventana emergente: esta versión no la tiene"));
        return 2;
    }

    QQmlApplicationEngine engine;
    installSafeImageNetwork(engine);
    AppL10nContext l10n(engine);
    const GalleryOptions gallery = parseGalleryOptions(app.arguments());
    if (gallery.requested) {
        if (!startGallery(engine, gallery)) return 1;
        return app.exec();
    }
    const PlayerHarnessOptions harness = parsePlayerHarnessOptions(app.arguments());
    if (harness.requested) {
        if (!startPlayerHarness(engine, l10n, harness)) return 1;
        return app.exec();
    }

    const PreviewHarnessOptions preview = parsePreviewHarnessOptions(app.arguments());
    if (preview.requested) {
        if (!startPreviewHarness(engine, l10n, preview)) return 1;
        return app.exec();
    }

    MainWindowProgram program(engine, l10n);
    program.start();
    const int status = app.exec();
    program.finish();
    return status;
}
