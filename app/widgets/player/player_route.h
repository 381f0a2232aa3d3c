#pragma once

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;

// The fullscreen player route: pushes the page "player-fullscreen" on the application's root
// navigator (a StackView the root view registers; tests and the harness register their own),
// switches the window to full screen while it is open and back once it is gone. One object per
// process; QML sees it as the singleton PlayerRoute.
class PlayerRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)

public:
    static constexpr const char* pageName = "player-fullscreen";

    static PlayerRoute* instance();
    static PlayerRoute* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QObject* navigator() const { return m_navigator.data(); }
    void setNavigator(QObject* navigator);

    // Opens the page with the player view's inputs (player, item, host, enhanced, showTitle) and
    // completes once it is gone: whether the player was left in a parked
    // picture-in-picture session, which nothing here does, so always false.
    QCoro::Task<bool> openPlayerFullscreen(QVariantMap inputs);
    Q_INVOKABLE QCoro::QmlTask open(const QVariantMap& inputs);
    // Pops the page while it is the top page; a dialog or menu above it leaves both.
    Q_INVOKABLE void closePlayerFullscreen();
    // The view's close: pops the top page when it is the player page; refused while the
    // picture-in-picture back action is armed, which then decides.
    Q_INVOKABLE void maybePop();

    // Compiles the page ahead, in the navigator's QML engine and off the UI thread where Qt can:
    // the first open otherwise loads every type of the player view while the click waits.
    void preparePage();
    // Whether the page is compiled ahead and ready.
    bool pagePrepared() const;

    // Never fail: a failure is written to the console.
    QCoro::Task<void> enterNativeFullscreen();
    QCoro::Task<void> exitNativeFullscreen();
    Q_INVOKABLE void requestNativeFullscreen(bool on);

    // The window the switches act on (tests); none: the navigator's window.
    void setWindowForTests(QWindow* window) { m_window = window; }

signals:
    void navigatorChanged();

private:
    explicit PlayerRoute(QObject* parent = nullptr);
    QCoro::Task<void> switchNative(bool on);
    QQuickItem* topPage() const;
    void popPlayerPages();
    QWindow* window() const;

    QPointer<QObject> m_navigator;
    QPointer<QWindow> m_window;
    QPointer<QQmlComponent> m_page;
};
