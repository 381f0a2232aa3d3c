/*
 * Reads the gallery's command line and opens its window over sample controllers backed by a memory
 * store. startGallery() seeds the store, creates the controllers and passes them to the page as
 * initial properties, all before loading it. With a screenshot path, a timer then watches the
 * window's "settled" property and ends the program through the shared screenshot helper.
 */
#include "app/dev/gallery_mode.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include "app/app/app_controller.h"
#include "app/update/forced_update_controller.h"
#include "app/update/update_controller.h"
#include "app/dev/harness_screenshot.h"
#include "app/stores/memory_store.h"
#include "app/tv/television_scope.h"

GalleryOptions parseGalleryOptions(const QStringList& arguments)
{
    GalleryOptions options;
    // Unknown arguments are skipped and a repeated one overrides the earlier. section() from field
    // 1 keeps later equals signs, so a path such as "a=b.png" stays whole.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--gallery"))
            options.requested = true;
        else if (argument == QLatin1String("--television"))
            options.television = true;
        else if (argument.startsWith(QLatin1String("--gallery-dialog=")))
            options.openDialog = argument.section(QLatin1Char('='), 1);
        else if (argument.startsWith(QLatin1String("--gallery-size=")))
            options.size = harnessWindowSize(argument.section(QLatin1Char('='), 1));
        else if (argument.startsWith(QLatin1String("--screenshot=")))
            options.screenshotPath = argument.section(QLatin1Char('='), 1);
    }
    return options;
}

bool startGallery(QQmlApplicationEngine& engine, const GalleryOptions& options)
{
    TelevisionScope::instance()->setActive(options.television);
    // The forced-update gate's samples: a kept floor above the running version blocks it, and
    // without an origin its checks never leave the machine.
    auto store = std::make_shared<MemoryStore>();
    // Written before the controllers get the store. The floor 2.0.0 lies above the 1.4.2 they are
    // told is running.
    QCoro::Task<void> seeding = store->setString(QStringLiteral("forced_update_floor"), QStringLiteral("2.0.0"));
    UpdateSettings settings;
    settings.origin = QUrl();
    // The engine is the parent of the three controllers, so they last as long as the page it
    // loads.
    auto* forced = new ForcedUpdateController(store, AppVersion{1, 4, 2, false}, settings, &engine);
    auto* updates = new UpdateController(store, AppVersion{1, 4, 2, false}, settings, &engine);
    // The view picker's sample: a controller with no sources, so it never loads anything.
    AppControllerServices appServices;
    appServices.store = store;
    auto* app = new AppController(std::move(appServices), &engine);
    // Must come before load(): initial properties apply to root objects created afterwards.
    engine.setInitialProperties({{QStringLiteral("openOnStart"), options.openDialog},
                                 {QStringLiteral("forcedUpdateSample"), QVariant::fromValue(forced)},
                                 {QStringLiteral("updateSample"), QVariant::fromValue(updates)},
                                 {QStringLiteral("appSample"), QVariant::fromValue(app)}});
    engine.load(QUrl(QStringLiteral("qrc:/VexiloDev/ThemeGallery.qml")));
    // load() returns nothing; an empty root list is how a failure shows.
    if (engine.rootObjects().isEmpty()) return false;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return false;
    // Both tests count: QSize() is invalid, while 0 by 0 is valid yet empty.
    if (options.size.isValid() && !options.size.isEmpty()) window->resize(options.size);
    if (options.screenshotPath.isEmpty()) return true;

    // Save once the first frames are out and a requested dialog has finished opening (software
    // OpenGL makes both slow); give up after 20 s.
    const QString path = options.screenshotPath;
    auto* poll = new QTimer(window);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, window, [window, path, poll, clock] {
        const bool settled = window->property("settled").toBool();
        // A page settled after 300 ms still waits for the first tick past one second. One that has
        // not settled by 20 s goes on with false, which ends in exit code 1.
        if (clock->elapsed() < 1000 || (!settled && clock->elapsed() < 20000)) return;
        poll->stop();
        // Freed by the last tick; the timer is stopped first, so no later one reads it.
        delete clock;
        saveHarnessScreenshotAndQuit(window, path, settled);
    });
    poll->start(100);
    return true;
}
