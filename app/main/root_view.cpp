#include "app/main/root_view.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include "app/ads/ad_presenter.h"
#include "app/app/app_controller.h"
#include "app/downloads/download_controller.h"
#include "app/update/forced_update_controller.h"
#include "app/library/library_controller.h"
#include "app/media_info/media_info_controller.h"
#include "app/parental/parental_controller.h"
#include "app/app/site_links.h"
#include "app/update/update_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/main/app_services.h"
#include "app/tv_lists/tv_lists_pairings.h"
#include "app/main/home_fullscreen_route.h"
#include "app/platform/qt_window_shell.h"
#include "app/player/pip/pip_coordinator.h"
#include "app/screens/home/home_controller.h"
#include "app/player/player_preferences.h"
#include "app/player/process_pop_out_launcher.h"
#include "app/widgets/player/player_route.h"
#include "app/widgets/short_message.h"
#include "app/tv/television_scope.h"
#include "app/window/button_enter_keys.h"
#include "app/window/dialog_wheel.h"
#include "app/window/window_manager_frame.h"
#include "core/util/console_log.h"
#include "core/util/start_detached.h"

RootViewState::RootViewState(AppServices& services, SiteOpener openSite, AppL10nContext* l10n, QObject* parent)
    : QObject(parent), services_(services), openSite_(std::move(openSite)), l10n_(l10n)
{
}

HomeController* RootViewState::createHomeController(QQuickItem* screen)
{
    HomeServices home;
    home.controller = services_.controller.get();
    home.library = services_.library.get();
    home.parental = services_.parental.get();
    home.mediaInfo = services_.mediaInfo.get();
    home.downloads = services_.downloads.get();
    home.preferences = services_.preferences.get();
    home.popOut = popOutLauncher();
    home.lite = services_.lite;
    // The page opens on the root navigator the window registers with PlayerRoute.
    home.fullscreenRoute = &openHomeFullscreenRoute;
    home.makePlayer = [lite = services_.lite, preferences = services_.preferences.get()] {
        return createWatchedPlayer(nullptr, lite, preferences);
    };
    if (l10n_) home.l10n = [l10n = l10n_]() -> const AppLocalizations& { return l10n->l10n(); };
    QPointer<RootViewState> self(this);
    home.updateNow = [self] {
        if (self) self->updateNow();
    };
    auto* controller = new HomeController(std::move(home), screen);
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    if (l10n_)
        connect(l10n_, &AppL10nContext::localeChanged, controller, &HomeController::languageChanged);
    // A change of home view closes the home's fullscreen player; a failed pop-out says so.
    connect(controller, &HomeController::fullscreenCloseRequested, PlayerRoute::instance(),
            &PlayerRoute::closePlayerFullscreen);
    connect(&controller->selection(), &SelectionRoutine::messageShown, ShortMessage::instance(),
            &ShortMessage::show);
    controller->start();
    homes_.append(controller);
    return controller;
}

void RootViewState::setWindowMade(bool made)
{
    if (std::exchange(windowMade_, made) != made) emit windowMadeChanged();
}

void RootViewState::closeHomes()
{
    for (const QPointer<HomeController>& home : std::as_const(homes_))
        if (home) home->dispose();
    homes_.clear();
}

RootViewState::~RootViewState()
{
    if (popOut_) popOut_->dispose();
}

PopOutLauncher* RootViewState::popOutLauncher()
{
    if (!popOut_) {
        ProcessPopOutLauncher::Options options;
        options.program = services_.popOutProgram;
        popOut_ = std::make_unique<ProcessPopOutLauncher>(std::move(options));
    }
    return popOut_.get();
}

QCoro::Task<void> RootViewState::updateNowTask()
{
    UpdateController& updates = *services_.updates;
    if (updates.installable()) {
        QCoro::Task<void> installing = updates.install();
        co_await std::move(installing);
        if (updates.status() != UpdateController::Status::installFailed) co_return;
    }
    const QUrl page = SiteLinks::download();
    if (openSite_)
        openSite_(page);
    else if (page.isValid())
        QDesktopServices::openUrl(page);
}

void RootViewState::updateNow()
{
    startDetached(updateNowTask(), QStringLiteral("No se pudo actualizar"));
}

RootView::RootView(QQmlApplicationEngine& engine, AppL10nContext& l10n, AppServices& services,
                   QObject* parent)
    : QObject(parent), engine_(engine), l10n_(l10n), services_(services),
      state_(services,
             [controller = services.controller.get()](const QUrl& page) { controller->openSiteLink(page); },
             &l10n)
{
    followLanguage();
    connect(services_.preferences.get(), &PlayerPreferences::changed, this, &RootView::followLanguage);
}

RootView::~RootView()
{
    if (frame_) setWindowFrame(nullptr);
    adPresenter_.reset();
    frame_.reset();
    shell_.reset();
    root_.reset();
}

void RootView::followLanguage()
{
    // The same language again changes nothing; another one re-evaluates every text.
    const std::optional<AppLocale> wanted = services_.preferences->appLocale();
    if (wanted != l10n_.fixedLocale()) l10n_.setFixedLocale(wanted);
}

namespace {

// Runs the engine's asynchronous creations for a while at each call, for the root window's load.
class RootViewIncubation : public QQmlIncubationController {
public:
    using QQmlIncubationController::incubateFor;
};

// How long one slice of the window's creation holds the UI thread: well under a frame.
constexpr int rootViewSliceMs = 6;

// The window's making sets up the OpenGL driver on the UI thread, a tenth of a second with a
// software driver. A context made and dropped on a worker beforehand does that part there; the
// window's own contexts are made as before. Only where the window draws with OpenGL on X.
QFuture<void> rootViewReadyOpenGl()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL ||
        QQuickWindow::sceneGraphBackend() == QLatin1String("software"))
        return {};
    return QtConcurrent::run([] {
        QOpenGLContext context;
        context.create();
    });
}

} // namespace

QCoro::Task<bool> RootView::load()
{
    const auto cppOwned = [](QObject* object) {
        if (object) QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return QVariant::fromValue(object);
    };
    const QVariantMap properties{
        {QStringLiteral("controller"), cppOwned(services_.controller.get())},
        {QStringLiteral("updates"), cppOwned(services_.updates.get())},
        {QStringLiteral("forcedUpdate"), cppOwned(services_.forcedUpdate.get())},
        {QStringLiteral("library"), cppOwned(services_.library.get())},
        {QStringLiteral("downloads"), cppOwned(services_.downloads.get())},
        {QStringLiteral("parental"), cppOwned(services_.parental.get())},
        {QStringLiteral("mediaInfo"), cppOwned(services_.mediaInfo.get())},
        {QStringLiteral("preferences"), cppOwned(services_.preferences.get())},
        {QStringLiteral("tvListsPairings"), cppOwned(services_.tvListsPairings.get())},
        {QStringLiteral("rootState"), cppOwned(&state_)},
        {QStringLiteral("lite"), services_.lite},
        {QStringLiteral("television"), services_.television},
        {QStringLiteral("versionLabel"), services_.versionLabel},
    };
    // The window's creation would hold the UI thread for a tenth of a second or more, while the
    // list is still read on a worker: it is made in slices, with the event loop running between.
    // Meanwhile the OpenGL driver is set up on a worker, done before the window is made.
    QFuture<void> readyingOpenGl = rootViewReadyOpenGl();
    QPointer<QQmlComponent> component =
        new QQmlComponent(&engine_, QUrl(QStringLiteral("qrc:/Vexilo/VexiloTvApp.qml")), QQmlComponent::Asynchronous, this);
    while (component && component->isLoading())
        co_await qCoro(component.data(), &QQmlComponent::statusChanged);
    if (readyingOpenGl.isValid()) co_await readyingOpenGl;
    if (!component) co_return false;
    const auto failed = [&component] {
        for (const QQmlError& error : component->errors())
            consoleLine(QStringLiteral("Ventana principal: ") + error.toString());
        component->deleteLater();
        return false;
    };
    if (!component->isReady()) co_return failed();
    QQmlIncubator incubator(QQmlIncubator::Asynchronous);
    incubator.setInitialProperties(properties);
    RootViewIncubation slices;
    QQmlIncubationController* previous = engine_.incubationController();
    engine_.setIncubationController(&slices);
    state_.setWindowMade(false);
    component->create(incubator);
    while (incubator.isLoading()) {
        slices.incubateFor(rootViewSliceMs);
        if (!incubator.isLoading()) break;
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(turn);
    }
    root_.reset(incubator.object());
    state_.setWindowMade(true);
    window_ = qobject_cast<QQuickWindow*>(root_.get());
    // Later creations (the lists' rows made ahead) go back to the window's own pace.
    engine_.setIncubationController(previous ? previous : window_ ? window_->incubationController() : nullptr);
    if (!window_) {
        for (const QQmlError& error : incubator.errors())
            consoleLine(QStringLiteral("Ventana principal: ") + error.toString());
        root_.reset();
        component->deleteLater();
        co_return false;
    }
    component->deleteLater();
    lifecycle_.watch(window_);
    // A remote's OK has its own route to the focused button.
    new ButtonEnterKeys(window_, [] { return !TelevisionScope::of(); });
    new DialogWheel(window_);
    // Ad pages go on the window's ad navigator (none is ever shown: ads are not enabled).
    adPresenter_ = std::make_unique<AdPresenter>(window_->findChild<QObject*>(QStringLiteral("ad-navigator")));
    co_return true;
}

void RootView::reveal()
{
    if (!window_ || std::exchange(revealed_, true)) return;

    // The program draws its own title bar; when the window manager will not let it, the system's
    // frame stays and the window shows as it is.
    try {
        shell_ = std::make_unique<QtWindowShell>(window_);
        frame_ = WindowManagerFrame::create(*shell_, window_->title());
        setWindowFrame(frame_.get());
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo quitar la barra del sistema: ") +
                    QString::fromUtf8(error.what()));
        frame_.reset();
        window_->show();
    }
}
