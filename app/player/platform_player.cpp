#include "app/player/platform_player.h"

#include "app/platform/display_keep_awake.h"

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

void preparePlatformEngine(QQuickWindow* window)
{
    MpvPlaybackEngine::prepareAhead(platformEngineSettings().mpv);
    MpvPlaybackEngine::prepareView(window, platformEngineSettings().mpv);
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
