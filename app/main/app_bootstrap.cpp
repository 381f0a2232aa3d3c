#include "app_bootstrap.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "app/player/platform_player.h"
#include "app/stores/app_data.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void prepareGraphicsApi()
{
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (backend == "software" || platform == "offscreen") return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void configureApplication(QGuiApplication& app)
{
#if defined(__GLIBC__)
    // glibc raises its mmap threshold to the size of every large block freed, so buffers the scene
    // graph regrows each frame (a scrolling guide) end up in the heap, which then keeps tens of MB
    // it no longer uses. Held at its default, large blocks go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    app.setApplicationName(QStringLiteral("vexilotv"));
    app.setApplicationDisplayName(QStringLiteral("Vexilon"));
    app.setOrganizationName(QStringLiteral("Vexilo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_MATERIAL_THEME"))
        qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
    // libmpv keeps its disk cache (what lets a stream seek back) in the program's cache folder.
    PlatformEngineSettings engines;
    engines.mpv.cacheDirectory = appCacheDirectory();
    setPlatformEngineSettings(engines);
}
