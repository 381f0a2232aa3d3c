#include "app/player/mpv_playback_engine.h"
#include "app/player/player_controller.h"

QCoro::Task<QList<DiagnosticLine>> PlayerController::diagnostics()
{
    QPointer<MpvPlaybackEngine> engine = qobject_cast<MpvPlaybackEngine*>(engine_.get());
    if (!engine) co_return {};
    try {
        QCoro::Task<QList<DiagnosticLine>> reading = engine->diagnostics();
        co_return co_await std::move(reading);
    } catch (...) {
        co_return {};
    }
}
