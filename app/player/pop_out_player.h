#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

#include "app/player/pop_out_beacon.h"
#include "app/player/pop_out_request.h"
#include "app/player/player_controller.h"

// The one page of a pop-out window: its own player controller, without stored preferences (its
// settings live in memory and are never saved) and without ads, playing the request's entry from
// the request's start; and, when the launcher follows the window, the beacon on its presence file.
class PopOutPlayer : public QObject {
    Q_OBJECT

public:
    using ControllerFactory = std::function<std::unique_ptr<PlayerController>()>;

    // Without a factory the controller comes from createPlatformPlayer (the program passes one).
    PopOutPlayer(PopOutRequest request, std::optional<QString> presenceFile, ControllerFactory factory = {},
                 QObject* parent = nullptr);
    // Stops the beacon (its presence file goes), then disposes the controller.
    ~PopOutPlayer() override;

    // Writes the first presence and starts playing.
    void start();

    PlayerController* controller() const { return controller_.get(); }
    PopOutBeacon* beacon() const { return beacon_.get(); }
    const PopOutRequest& request() const { return request_; }

private:
    PopOutRequest request_;
    std::unique_ptr<PlayerController> controller_;
    std::unique_ptr<PopOutBeacon> beacon_;
};
