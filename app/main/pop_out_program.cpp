/*
 * Carries a pop-out window from the command line to the exit status. runPopOutProcess() reads the
 * request and keeps a PopOutProgram for as long as the event loop runs; start() makes the page,
 * lends its controller to the QML window, fits the frame and then starts the page. The window only
 * borrows the controller, so teardown detaches it before the page goes.
 */
#include "app/main/pop_out_program.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngine>

#include "app/l10n/app_l10n_context.h"
#include "app/platform/qt_window_shell.h"
#include "app/platform/termination_signal.h"
#include "app/player/channel_ref.h"
#include "app/player/pip/pip_coordinator.h"
#include "app/widgets/player/player_route.h"
#include "app/widgets/safe_image_network.h"
#include "app/window/window_manager_frame.h"
#include "core/util/console_log.h"

// Starts from the entry's name and no position, then lets matching arguments replace them; when
// one is repeated, the last valid one wins. A title argument with nothing after its prefix gives
// an empty title.
PopOutProgram::Arguments PopOutProgram::parseArguments(const QStringList& arguments, const PopOutRequest& request)
{
    Arguments parsed;
    parsed.title = request.item->name();
    const QLatin1StringView title(PopOutRequest::titleArgument);
    const QLatin1StringView position(PopOutRequest::positionArgument);
    for (const QString& argument : arguments) {
        if (argument.startsWith(title)) {
            parsed.title = argument.mid(title.size());
        } else if (argument.startsWith(position)) {
            const QStringList parts = argument.mid(position.size()).split(u',');
            bool xOk = false;
            bool yOk = false;
            // value() gives an empty string for a missing part, so a lone "12" fails in toInt
            // instead of indexing past the list.
            const int x = parts.value(0).trimmed().toInt(&xOk);
            const int y = parts.value(1).trimmed().toInt(&yOk);
            // "12, 40" gives the point (12, 40), as the parts are trimmed; "12,40,5" has three
            // parts and is ignored, leaving the position as it was.
            if (parts.size() == 2 && xOk && yOk) parsed.position = QPoint(x, y);
        }
    }
    return parsed;
}

PopOutProgram::PopOutProgram(QQmlApplicationEngine& engine, AppL10nContext& l10n, PopOutRequest request,
                             std::optional<QString> presenceFile, Arguments arguments,
                             PopOutPlayer::ControllerFactory factory)
    : engine_(engine), l10n_(l10n), request_(std::move(request)), presenceFile_(std::move(presenceFile)),
      arguments_(std::move(arguments)), factory_(std::move(factory))
{
    if (!factory_) factory_ = [] { return createWatchedPlayer(); };
}

PopOutProgram::~PopOutProgram()
{
    // The views let go of the controller before it goes.
    if (window_) window_->setProperty("player", QVariant::fromValue<QObject*>(nullptr));
    page_.reset();
    // The registered frame pointer is cleared before the frame it refers to is deleted; the frame
    // in turn goes before the shell it was created on.
    if (frame_) setWindowFrame(nullptr);
    frame_.reset();
    shell_.reset();
}

bool PopOutProgram::start()
{
    // The main window's language when it sent one, else the system's, either way one of ours.
    l10n_.setFixedLocale(request_.locale);

    page_ = std::make_unique<PopOutPlayer>(request_, presenceFile_, factory_);
    QObject* player = page_->controller();
    // The page keeps the controller, so the QML engine must not collect it.
    QQmlEngine::setObjectOwnership(player, QQmlEngine::CppOwnership);
    // Initial properties apply to objects created afterwards, so they are set before load().
    engine_.setInitialProperties({
        {QStringLiteral("player"), QVariant::fromValue(player)},
        {QStringLiteral("item"), QVariant::fromValue(ChannelRef(request_.item))},
        {QStringLiteral("itemName"), request_.item->name()},
    });
    // load() returns nothing, so success shows as a longer root list: 0 before and still 0 after
    // means the window failed, and constLast() must not be called on an empty list.
    const int before = int(engine_.rootObjects().size());
    engine_.load(QUrl(QStringLiteral("qrc:/Vexilo/PopOutApp.qml")));
    if (engine_.rootObjects().size() <= before) return false;
    window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().constLast());
    if (!window_) return false;

    // Nothing else places or titles the window on this platform.
    window_->setTitle(arguments_.title);
    // Without a requested position, the placement is left to the window system.
    if (arguments_.position) window_->setPosition(*arguments_.position);
    try {
        shell_ = std::make_unique<QtWindowShell>(window_);
        frame_ = WindowManagerFrame::create(*shell_, arguments_.title);
        setWindowFrame(frame_.get());
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo quitar la barra del sistema: ") + QString::fromUtf8(error.what()));
        frame_.reset();
        // With no frame of the program's own, the window is shown here under the system's title
        // bar, and playing still starts.
        window_->show();
    }
    page_->start();
    return true;
}

int runPopOutProcess(QGuiApplication& app)
{
    const QStringList arguments = app.arguments();
    std::optional<PopOutRequest> request = PopOutRequest::fromArgs(arguments);
    if (!request) {
        consoleLine(QStringLiteral("No se pudo abrir la ventana emergente: no se pudo leer la solicitud"));
        return 2;
    }
    // Only a presence file in the launcher's own folder; without one the window runs untracked.
    const std::optional<QString> presenceFile = PopOutRequest::presenceFileFromArgs(arguments);
    // Read before the request is moved into the program, because the title falls back to the
    // entry's name.
    const PopOutProgram::Arguments windowArguments = PopOutProgram::parseArguments(arguments, *request);

    quitOnTerminationSignal(app);
    QQmlApplicationEngine engine;
    installSafeImageNetwork(engine);
    AppL10nContext l10n(engine);
    int status = 0;
    {
        // The inner scope ends the program, with its page and frame, while the engine and the
        // language context it refers to still exist.
        PopOutProgram program(engine, l10n, std::move(*request), presenceFile, windowArguments);
        if (!program.start()) return 1;
        status = app.exec();
    }
    // The route is a shared instance, so it drops its navigator before the local engine is
    // destroyed on return.
    PlayerRoute::instance()->setNavigator(nullptr);
    return status;
}
