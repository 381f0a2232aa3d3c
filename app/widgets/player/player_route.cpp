/*
 * Opens the fullscreen player page by calling the navigator's script methods, and switches the
 * window along with it. `openPlayerFullscreen` stays suspended until the page object is destroyed
 * and only then asks for the normal window, so the closing methods merely pop the page and leave
 * the window alone. `maybePop` lets the picture-in-picture coordinator decide first when it is
 * armed. Window switches are started without being awaited, and their failures end in the console.
 */
#include "app/widgets/player/player_route.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <optional>
#include <stdexcept>

#include "app/player/pip/pip_coordinator.h"
#include "app/tv/television_scope.h"
#include "app/window/window_frame.h"
#include "core/util/async_result.h"
#include "core/util/console_log.h"

namespace {

// StackView.Immediate: the page opens and closes without a transition.
constexpr int routeImmediate = 0;

QUrl routePageUrl()
{
    return QUrl(QStringLiteral("qrc:/Vexilo/PlayerFullscreenPage.qml"));
}

// Wraps the object in its own engine, so that its methods can be called as script. An object
// without an engine gives an undefined value.
QJSValue routeScriptOf(QObject* object)
{
    QJSEngine* engine = qjsEngine(object);
    return engine ? engine->toScriptValue(object) : QJSValue();
}

} // namespace

PlayerRoute::PlayerRoute(QObject* parent) : QObject(parent) {}

PlayerRoute* PlayerRoute::instance()
{
    // The application object becomes the parent, so the first call has to come after it has been
    // created.
    static PlayerRoute* route = new PlayerRoute(QCoreApplication::instance());
    return route;
}

PlayerRoute* PlayerRoute::create(QQmlEngine*, QJSEngine*)
{
    PlayerRoute* route = instance();
    // A QML engine takes ownership of a singleton handed to it unless told otherwise, and would
    // delete the process's one route along with itself.
    QJSEngine::setObjectOwnership(route, QJSEngine::CppOwnership);
    return route;
}

void PlayerRoute::preparePage()
{
    QQmlEngine* engine = m_navigator ? qmlEngine(m_navigator) : nullptr;
    // A component already made for this engine is kept, even while it is still compiling; one from
    // another engine is replaced.
    if (!engine || (m_page && m_page->engine() == engine)) return;
    delete m_page.data();
    // Goes with its engine.
    m_page = new QQmlComponent(engine, routePageUrl(), QQmlComponent::Asynchronous, engine);
}

bool PlayerRoute::pagePrepared() const
{
    return m_page && m_page->isReady();
}

// A page prepared for the former navigator stays in place. `openPlayerFullscreen` passes over it
// when the engines differ, and the next `preparePage` replaces it.
void PlayerRoute::setNavigator(QObject* navigator)
{
    if (navigator == m_navigator) return;
    m_navigator = navigator;
    emit navigatorChanged();
}

QWindow* PlayerRoute::window() const
{
    if (m_window) return m_window;
    if (auto* item = qobject_cast<QQuickItem*>(m_navigator.data())) return item->window();
    return nullptr;
}

QQuickItem* PlayerRoute::topPage() const
{
    if (!m_navigator) return nullptr;
    return qobject_cast<QQuickItem*>(m_navigator->property("currentItem").value<QObject*>());
}

QCoro::QmlTask PlayerRoute::open(const QVariantMap& inputs)
{
    return openPlayerFullscreen(inputs);
}

QCoro::Task<bool> PlayerRoute::openPlayerFullscreen(QVariantMap inputs)
{
    QPointer<QObject> navigator = m_navigator;
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) {
        consoleLine(QStringLiteral("no hay navegador para la pantalla completa del reproductor"));
        co_return false;
    }
    // Off a television, whatever holds the focus lets go and the on-screen keyboard goes away.
    if (!TelevisionScope::of()) {
        if (auto* quickWindow = qobject_cast<QQuickWindow*>(window()))
            if (QQuickItem* focused = quickWindow->activeFocusItem()) focused->setFocus(false);
        QGuiApplication::inputMethod()->hide();
    }
    // Requested before the page exists, so each failure below has to ask for the normal window
    // again before it returns.
    requestNativeFullscreen(true);

    // The page compiled ahead when it is ready; else compiled now.
    QQmlComponent* prepared = pagePrepared() && m_page->engine() == engine ? m_page.data() : nullptr;
    // Kept in the coroutine's frame, so a component compiled here outlives the page made from it.
    std::optional<QQmlComponent> compiled;
    QQmlComponent& component = prepared ? *prepared : compiled.emplace(engine, routePageUrl());
    if (component.isError()) {
        consoleLine(QStringLiteral("no se pudo abrir la pantalla completa: ") + component.errorString());
        requestNativeFullscreen(false);
        co_return false;
    }
    QJSValue push = routeScriptOf(navigator).property(QStringLiteral("push"));
    // The navigator goes in as `this`, and the inputs become the page's initial properties. An
    // error thrown by the script comes back as a value that holds no QObject, which the check
    // below catches.
    const QJSValue pushed = push.callWithInstance(
        routeScriptOf(navigator),
        {engine->toScriptValue(&component), engine->toScriptValue(inputs), QJSValue(routeImmediate)});
    QPointer<QObject> page = pushed.toQObject();
    if (!page) {
        consoleLine(QStringLiteral("no se pudo abrir la pantalla completa: ") + pushed.toString());
        requestNativeFullscreen(false);
        co_return false;
    }
    // Until the page is gone.
    auto gone = AsyncResult<bool>::make();
    // Destruction is the one signal waited for, so it does not matter whether the page was closed
    // from here, from QML or along with its navigator. The lambda holds its own copy of `gone`.
    QObject::connect(page, &QObject::destroyed, [gone] { gone->complete(true); });
    auto waiting = gone->wait();
    co_await waiting;
    requestNativeFullscreen(false);
    co_return false;
}

void PlayerRoute::popPlayerPages()
{
    QPointer<QObject> navigator = m_navigator;
    // The pop runs script that may destroy the navigator, hence the guarded pointer as the
    // condition. The top page is looked up again on each turn.
    while (navigator) {
        QQuickItem* top = topPage();
        if (!top || top->objectName() != QLatin1String(pageName)) return;
        const QJSValue pop = routeScriptOf(navigator).property(QStringLiteral("pop"));
        pop.callWithInstance(routeScriptOf(navigator),
                             {QJSValue(QJSValue::NullValue), QJSValue(routeImmediate)});
        // Without this check an unchanged top page would keep the loop running forever.
        if (topPage() == top) return; // the navigator would not pop it
    }
}

void PlayerRoute::closePlayerFullscreen()
{
    popPlayerPages();
}

void PlayerRoute::maybePop()
{
    // The back guard: while the picture-in-picture back action is armed it decides, and the
    // page closes only when it did not take the player.
    PipCoordinator* coordinator = PipCoordinator::instance();
    if (!coordinator->armed()) {
        popPlayerPages();
        return;
    }
    QCoro::Task<bool> entering = coordinator->enterFromBack();
    QPointer<PlayerRoute> self(this);
    // The answer may come later, when another page is on top; `popPlayerPages` looks at the top
    // page again before it closes anything.
    QCoro::connect(std::move(entering), this, [self](bool entered) {
        if (!entered && self) self->popPlayerPages();
    });
}

void PlayerRoute::requestNativeFullscreen(bool on)
{
    QCoro::Task<void> switching = on ? enterNativeFullscreen() : exitNativeFullscreen();
    // The caller goes on at once, possibly before the window has changed.
    QCoro::connect(std::move(switching), this, [] {});
}

QCoro::Task<void> PlayerRoute::enterNativeFullscreen()
{
    QCoro::Task<void> switching = switchNative(true);
    co_await std::move(switching);
}

QCoro::Task<void> PlayerRoute::exitNativeFullscreen()
{
    QCoro::Task<void> switching = switchNative(false);
    co_await std::move(switching);
}

QCoro::Task<void> PlayerRoute::switchNative(bool on)
{
    try {
        WindowFrame* frame = windowFrame();
        if (frame->isCustom()) {
            QCoro::Task<void> switching = frame->setFullscreen(on);
            co_await std::move(switching);
            co_return;
        }
        // The system's frame: the window itself (the video has no window of its own).
        QWindow* target = window();
        // Caught below, so a missing window ends as a console line like other failures.
        if (!target) throw std::runtime_error("sin ventana");
        if (on)
            target->showFullScreen();
        else
            target->showNormal();
    } catch (const std::exception& failure) {
        consoleLine((on ? QStringLiteral("No se pudo entrar en pantalla completa: ")
                        : QStringLiteral("No se pudo salir de pantalla completa: ")) +
                    QString::fromUtf8(failure.what()));
    }
}
