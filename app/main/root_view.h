#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

#include "app/diagnostics/lifecycle_log.h"
#include "app/player/player_controller.h"
#include "app/screens/home/home_controller.h"

class AdPresenter;
class AppL10nContext;
class HomeController;
class PopOutLauncher;
class QQuickItem;
class QQmlApplicationEngine;
#include <QQuickItem>
#include <QQuickWindow>
class QtWindowShell;
class WindowManagerFrame;
struct AppServices;

// What the root view's screens ask of the shell itself: the install action of the forced-update
// screen, and the pop-out launcher, made the first time a screen asks for it.
class RootViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
    // False while the window is still being made (in slices): its screens hold their dialogs.
    Q_PROPERTY(bool windowMade READ windowMade NOTIFY windowMadeChanged)

public:
    using SiteOpener = std::function<void(const QUrl&)>;

    RootViewState(AppServices& services, SiteOpener openSite, AppL10nContext* l10n = nullptr,
                  QObject* parent = nullptr);
    ~RootViewState() override;

    // The home screen's state, owned by the screen element and started at once; it lives as long
    // as the router shows the home screen.
    Q_INVOKABLE HomeController* createHomeController(QQuickItem* screen);
    bool windowMade() const { return windowMade_; }
    void setWindowMade(bool made);

    // Disposes the home screens still shown: their last progress record and flush start their
    // writes now, while the closing program still waits for writes.
    void closeHomes();

    PopOutLauncher* popOutLauncher();

    // Installs the newer version when it can be installed; otherwise, or when the install fails,
    // opens the site's download page in the browser.
    QCoro::Task<void> updateNowTask();
    Q_INVOKABLE void updateNow();

signals:
    void windowMadeChanged();

private:
    AppServices& services_;
    SiteOpener openSite_;
    AppL10nContext* l10n_ = nullptr;
    std::unique_ptr<PopOutLauncher> popOut_;
    QList<QPointer<HomeController>> homes_;
    bool windowMade_ = true;
};

// The root view of the main window: the window with the shell around every screen and the router,
// given every service; its language follows the player preferences. The window is made hidden and
// shown once, with its frame.
class RootView : public QObject {
    Q_OBJECT
public:
    RootView(QQmlApplicationEngine& engine, AppL10nContext& l10n, AppServices& services,
             QObject* parent = nullptr);
    ~RootView() override;

    // Makes the window, not shown yet, in slices of the UI thread with the event loop running
    // between them (its files are read on Qt's loader thread). False when it could not be made.
    QCoro::Task<bool> load();
    // Sets up the program's own frame (the system's frame stays when that fails, with a console
    // line) and shows the window; once, later calls do nothing.
    void reveal();

    QQuickWindow* window() const { return window_; }
    RootViewState& state() { return state_; }
    // Whether the program draws its own frame.
    bool hasCustomFrame() const { return frame_ != nullptr; }

private:
    void followLanguage();

    QQmlApplicationEngine& engine_;
    AppL10nContext& l10n_;
    AppServices& services_;
    RootViewState state_;
    LifecycleLog lifecycle_;
    QPointer<QQuickWindow> window_;
    // The window's object, deleted with the view.
    std::unique_ptr<QObject> root_;
    std::unique_ptr<QtWindowShell> shell_;
    bool revealed_ = false;
    std::unique_ptr<WindowManagerFrame> frame_;
    std::unique_ptr<AdPresenter> adPresenter_;
};
