#include "app/main/main_window_program.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <memory>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/platform_player.h"
#include "app/stores/save_tracking_store.h"
#include "app/widgets/player/player_route.h"
#include "app/widgets/short_message.h"
#include "core/util/console_log.h"
#include "core/util/startup_marks.h"

MainWindowProgram::MainWindowProgram(QQmlApplicationEngine& engine, AppL10nContext& l10n,
                                     StartupOptions options)
    : engine_(engine), l10n_(l10n), options_(std::move(options))
{
}

MainWindowProgram::~MainWindowProgram()
{
    // The window goes before the services its screens use, and its homes stop using them first
    // (items still alive while the services go must not reach them).
    if (rootView_) rootView_->state().closeHomes();
    rootView_.reset();
}

void MainWindowProgram::start()
{
    running_ = std::make_unique<QCoro::Task<bool>>(run());
}

QCoro::Task<bool> MainWindowProgram::run()
{
    try {
        QCoro::Task<std::unique_ptr<AppServices>> opening = openAppServices(options_);
        services_ = co_await std::move(opening);
        startupMark("services");
        rootView_ = std::make_unique<RootView>(engine_, l10n_, *services_);
        QCoro::Task<bool> loading = rootView_->load();
        const bool shown = co_await std::move(loading);
        startupMark("qml-loaded");
        if (shown) {
            revealOnceHomeBuilt();
            prepareEngineOnceHomeShown();
            // Said once, also for a failure before the window showed (a full disk at start).
            services_->store->onFirstFailure([folder = services_->dataDirectory] {
                consoleLine(QStringLiteral("No se puede escribir en la carpeta de datos: ") + folder);
                ShortMessage::instance()->show(currentL10n().dataFolderNotWritable(folder));
            });
            co_return true;
        }
        consoleLine(QStringLiteral("No se pudo crear la ventana principal"));
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo iniciar la ventana principal: ") +
                    QString::fromUtf8(error.what()));
    }
    QCoreApplication::exit(1);
    co_return false;
}

void MainWindowProgram::revealOnceHomeBuilt()
{
    // A window shown while the list is still read would draw its loading view and then freeze
    // while the home is built under the user's eyes, its frames taking the processor from the
    // read meanwhile. It shows once the list is shown and the home built with it (that is queued
    // at the list's change, so a turn later), or by the limit.
    RootView* view = rootView_.get();
    AppController* controller = services_->controller.get();
    if (controller->phase() != PlaylistPhase::loading) {
        view->reveal();
        return;
    }
    auto watching = std::make_shared<QMetaObject::Connection>();
    const auto reveal = [view, watching] {
        QObject::disconnect(*watching);
        view->reveal();
    };
    *watching = QObject::connect(controller, &AppController::phaseChanged, view, [view, controller, reveal] {
        if (controller->phase() != PlaylistPhase::loading) QTimer::singleShot(0, view, reveal);
    });
    QTimer::singleShot(revealLimit, view, reveal);
}

void MainWindowProgram::prepareEngineOnceHomeShown()
{
    // A while after the loaded list is shown (or after the window, for a home without one), so
    // the start does not share its time with libmpv's loading. Not at the next frame: loading
    // its ~150 libraries holds the dynamic loader's lock for 0.1-0.2 s, and the home's first
    // build and frame, which come a little after the list, wait on that lock for the symbols
    // and plugins they resolve. A click before then makes the player's core on a worker anyway.
    auto prepared = std::make_shared<bool>(false);
    QQuickWindow* window = rootView_->window();
    const auto prepare = [prepared, shown = QPointer<QQuickWindow>(window)] {
        if (std::exchange(*prepared, true)) return;
        preparePlatformEngine(shown, [] { PlayerRoute::instance()->preparePage(); });
    };
    AppController* controller = services_->controller.get();
    const auto afterTheHomeSettled = [window, prepare] {
        if (!window) return prepare();
        QTimer::singleShot(std::chrono::seconds(1), window, prepare);
    };
    const auto listShown = [controller] {
        return controller->phase() == PlaylistPhase::loaded || controller->phase() == PlaylistPhase::error;
    };
    if (listShown()) {
        afterTheHomeSettled();
    } else {
        QObject::connect(controller, &AppController::phaseChanged, controller, [listShown, afterTheHomeSettled] {
            if (listShown()) afterTheHomeSettled();
        });
    }
    QTimer::singleShot(std::chrono::seconds(3), controller, prepare);
}

void MainWindowProgram::finish()
{
    if (!services_ || !services_->store) return;
    // The home's closing records are writes too; the window goes only after the wait.
    if (rootView_) rootView_->state().closeHomes();
    if (!services_->store->waitForSaves(saveWaitLimit))
        consoleLine(QStringLiteral("Quedan ajustes sin guardar al cerrar"));
}
