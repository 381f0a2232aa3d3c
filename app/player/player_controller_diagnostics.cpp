/*
 * Passes the statistics request to the current engine and turns a missing engine or an exception
 * into an empty list.
 */
#include "app/player/player_controller.h"

QCoro::Task<QList<DiagnosticLine>> PlayerController::diagnostics()
{
    QPointer<PlaybackEngine> engine = engine_.get();
    if (!engine) co_return {};
    try {
        QCoro::Task<QList<DiagnosticLine>> reading = engine->diagnostics();
        co_return co_await std::move(reading);
    } catch (...) {
        co_return {};
    }
}
