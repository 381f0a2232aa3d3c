#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

#include "app/main/app_services.h"
#include "app/main/root_view.h"

class AppL10nContext;
class QQmlApplicationEngine;

// The main window's whole life: the start-up of its services, the root view, and at the end the
// wait for the store's pending writes. Owns every service until the process ends.
class MainWindowProgram {
public:
    // Closing waits this long at most for writes still running.
    static constexpr std::chrono::milliseconds saveWaitLimit{5000};

    MainWindowProgram(QQmlApplicationEngine& engine, AppL10nContext& l10n, StartupOptions options = {});
    ~MainWindowProgram();

    // A stored list's home shows in the window's first frame when it is built by then: the window
    // waits this long at most after it is made (a list still downloading shows its progress).
    static constexpr std::chrono::milliseconds revealLimit{500};

    // Starts the start-up in the event loop; the window shows when it is done. When the window
    // cannot be made, the event loop ends with status 1.
    void start();
    // The start-up alone, for callers that await it; true once the window is made (it shows
    // with the home, or by revealLimit).
    QCoro::Task<bool> run();
    // After the event loop: closes the home screens, then waits for the pending writes.
    void finish();

    AppServices* services() const { return services_.get(); }
    RootView* rootView() const { return rootView_.get(); }

private:
    void revealOnceHomeBuilt();
    void prepareEngineOnceHomeShown();

    QQmlApplicationEngine& engine_;
    AppL10nContext& l10n_;
    StartupOptions options_;
    std::unique_ptr<AppServices> services_;
    std::unique_ptr<RootView> rootView_;
    std::unique_ptr<QCoro::Task<bool>> running_;
};
