// Program entry: sets up the toolkit and the media engine's requirements, decides the process's
// role, builds the main window's services once and shows the root view.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

#include "app/l10n/app_l10n_context.h"
#include "app/main/app_bootstrap.h"
#include "app/main/app_services.h"
#include "app/main/main_window_program.h"
#include "app/main/pop_out_program.h"
#include "app/main/process_role.h"
#include "app/tv/television_scope.h"
#include "app/widgets/safe_image_network.h"
#include "core/util/startup_marks.h"

Q_IMPORT_QML_PLUGIN(VexiloPlugin)

int main(int argc, char* argv[])
{
    startupMark("main");
    prepareGraphicsApi();
    QGuiApplication app(argc, argv);
    // libmpv parses numbers with the C library: it refuses to start under a locale with a
    // decimal comma, and QGuiApplication has just applied the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    configureApplication(app);
    app.setApplicationVersion(QStringLiteral(VEXILO_VERSION_TEXT));
    // Names the installed desktop entry, which gives the window its name and icon in the shell.
    app.setDesktopFileName(QStringLiteral(VEXILO_APP_ID));

    // A pop-out window shows one stream in a process of its own, and touches none of the main
    // window's data.
    if (processRoleOf(app.arguments()) == ProcessRole::popOut) return runPopOutProcess(app);

    QQmlApplicationEngine engine;
    // Pictures (logos, posters) are kept on disk between starts, within a bound.
    installSafeImageNetwork(engine, QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                        .filePath(QStringLiteral("pictures")));
    AppL10nContext l10n(engine);
    StartupOptions options;
    options.television = TelevisionScope::detectTelevision(app.arguments());
    MainWindowProgram program(engine, l10n, std::move(options));
    program.start();
    const int status = app.exec();
    program.finish();
    return status;
}
