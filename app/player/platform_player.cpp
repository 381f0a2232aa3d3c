#include "app/player/platform_player.h"

#include <QPointer>
#include <QQuickWindow>

#include "app/platform/display_keep_awake.h"
#include "app/player/mpv_player_reserve.h"

namespace {

PlatformEngineSettings& platformEngineSettings()
{
    static PlatformEngineSettings settings;
    return settings;
}

} // namespace

void setPlatformEngineSettings(PlatformEngineSettings settings)
{
    platformEngineSettings() = std::move(settings);
}

std::unique_ptr<PlaybackEngine> makePlatformEngine(EngineKind kind)
{
    // By position: the first kind is the platform's player.
    if (static_cast<int>(kind) == 0) return std::make_unique<NativePlaybackEngine>(platformEngineSettings().native);
    return std::make_unique<MpvPlaybackEngine>(platformEngineSettings().mpv);
}

void preparePlatformEngine(QQuickWindow* window, std::function<void()> afterLoad)
{
    const MpvEngineSettings settings = platformEngineSettings().mpv;
    MpvPlaybackEngine::prepareAhead(settings);
    // The UI thread's part waits until libmpv is loaded: the worker loading it holds the dynamic
    // loader's lock for a tenth of a second or more, and compiling a view or making an OpenGL
    // surface meanwhile would wait for that lock to resolve a symbol or open a plugin.
    MpvPlayerReserve& reserve = settings.reserve ? *settings.reserve : MpvPlayerReserve::instance();
    reserve.whenSettled([window = QPointer<QQuickWindow>(window), settings, afterLoad = std::move(afterLoad)] {
        MpvPlaybackEngine::prepareView(window, settings);
        if (afterLoad) afterLoad();
    });
}

std::unique_ptr<PlayerController> createPlatformPlayer(std::shared_ptr<AdGate> adGate, bool lite,
                                                       PlayerPreferences* preferences)
{
    PlayerControllerOptions options;
    options.adGate = std::move(adGate);
    options.lite = lite;
    options.preferences = preferences;
    // Fire and forget: a failure to keep the display on never reaches playback.
    options.onAwakeChanged = [](bool on) { DisplayKeepAwake::instance()->set(on); };
    return std::make_unique<PlayerController>(&makePlatformEngine, std::move(options));
}
