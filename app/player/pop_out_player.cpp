#include "app/player/pop_out_player.h"

#include "app/player/platform_player.h"
#include "core/util/start_detached.h"

PopOutPlayer::PopOutPlayer(PopOutRequest request, std::optional<QString> presenceFile, ControllerFactory factory,
                           QObject* parent)
    : QObject(parent), request_(std::move(request))
{
    controller_ = factory ? factory() : createPlatformPlayer(nullptr, false, nullptr);
    // Only a presence file the launcher named in its own folder: the beacon rewrites and deletes it.
    if (presenceFile) beacon_ = std::make_unique<PopOutBeacon>(*presenceFile, request_.item->url());
}

PopOutPlayer::~PopOutPlayer()
{
    if (beacon_) beacon_->stop();
    beacon_.reset();
    if (controller_) controller_->dispose();
}

void PopOutPlayer::start()
{
    // The first presence before the stream opens: the launcher counts the window as there.
    if (beacon_) beacon_->start();
    startDetached(controller_->play(request_.item,
                                    std::chrono::duration_cast<std::chrono::milliseconds>(request_.start)),
                  QStringLiteral("No se pudo reproducir"));
}
