// Program entry: sets up the toolkit and the media engine's requirements, then shows the
// main window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

#include "app/l10n/app_l10n_context.h"
#include "app/platform/qt_window_shell.h"
#include "app/window/window_manager_frame.h"
#include "core/util/console_log.h"
#include "app_bootstrap.h"
#include "gallery_mode.h"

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

    QQmlApplicationEngine engine;
    AppL10nContext l10n(engine);
    const GalleryOptions gallery = parseGalleryOptions(app.arguments());
    if (gallery.requested) {
        if (!startGallery(engine, gallery)) return 1;
        return app.exec();
    }
    if (!loadMainWindow(engine)) return 1;

    // The program draws its own title bar; when the window manager will not let it, the
    // system's frame stays and the window shows as it is.
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    std::unique_ptr<QtWindowShell> shell;
    std::unique_ptr<WindowManagerFrame> frame;
    try {
        if (!window) throw std::runtime_error("no window");
        shell = std::make_unique<QtWindowShell>(window);
        frame = WindowManagerFrame::create(*shell, window->title());
        setWindowFrame(frame.get());
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo quitar la barra del sistema: ") + QString::fromUtf8(error.what()));
        if (window) window->show();
    }
    const int status = app.exec();
    setWindowFrame(nullptr);
    return status;
}
