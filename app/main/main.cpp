// Program entry: sets up the toolkit and the media engine's requirements, then shows the
// main window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

#include "app/l10n/app_l10n_context.h"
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

    QQmlApplicationEngine engine;
    AppL10nContext l10n(engine);
    const GalleryOptions gallery = parseGalleryOptions(app.arguments());
    if (gallery.requested) {
        if (!startGallery(engine, gallery)) return 1;
        return app.exec();
    }
    if (!loadMainWindow(engine)) return 1;
    return app.exec();
}
