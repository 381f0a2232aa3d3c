#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/screens/home/favorite_toggle.h"
#include "core/library/up_next.h"
#include "core/lists/channel_index.h"
#include "core/models/channel.h"

class HomeController;
class PipCoordinator;
class PlayerController;

// What the home's fullscreen player route is given: the entry, the player, the home's own
// selection callbacks and the channel index kept for its up-next and favourite answers.
struct PlayerFullscreenRequest {
    ChannelPtr item;
    PlayerController* player = nullptr;
    std::function<void(const ChannelPtr&)> select;
    // Television mode only; none otherwise.
    std::function<void(int)> zap;
    std::function<ChannelPtr(const ChannelPtr&)> nextLive;
    std::function<ChannelPtr(const ChannelPtr&)> alternativeFor;
    std::function<void(int)> pipStep;
    std::function<bool()> canPipStep;
    std::function<bool()> pipBlocked;
    std::shared_ptr<ChannelIndex> index;
    // What follows an entry and its favourite star, over `index`; `library` tells when
    // favourites change.
    std::function<std::optional<UpNext>(const ChannelPtr&)> upNextFor;
    std::function<std::optional<FavoriteToggle>(const ChannelPtr&)> favoriteFor;
    QPointer<QObject> library;
    bool enhanced = false;
};

// Opens the "player-fullscreen" route and completes when it is closed: true when the player
// was parked in a picture-in-picture window on leaving (never on this platform).
using PlayerFullscreenRoute = std::function<QCoro::Task<bool>(PlayerFullscreenRequest)>;

// The home screen's road from an entry picked anywhere (a row, a card, the guide, a reminder,
// up-next, the error card's actions) to that entry playing: the parental check, the selection,
// the player with a resume point, the library and habit records and, without a preview pane,
// the fullscreen route. Around it: zapping, stepping from the picture-in-picture window, another
// copy of an organized channel after a failure, moving the entry to a pop-out window, and the
// organize dialog. Every path that plays goes through `select`. Lives as long as its home state.
class SelectionRoutine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(bool canOpenInWindow READ canOpenInWindow NOTIFY previewChanged)

public:
    SelectionRoutine(HomeController& home, PipCoordinator* pip, PlayerFullscreenRoute route,
                     QObject* parent = nullptr);
    ~SelectionRoutine() override;

    void select(const ChannelPtr& item);
    QCoro::Task<void> selectAfterPin(ChannelPtr item);
    // The entry plays in the preview pane (the classic view outside lite mode).
    bool hasPreview() const;
    std::chrono::milliseconds resumePoint(const Channel& item) const;
    void trackSourceTries(const ChannelPtr& previous, const ChannelPtr& next);
    // Another copy of the live channel's organized entry, not tried yet; none otherwise.
    ChannelPtr alternativeFor(const ChannelPtr& item) const;
    // The next live channel of the zap list after the item that may play here.
    ChannelPtr nextLive(const ChannelPtr& item) const;
    // The item's place in the list, or its organized channel's; -1 for none.
    int indexInZap(const QList<ChannelPtr>& list, const Channel& item) const;
    Q_INVOKABLE void zap(int step);
    Q_INVOKABLE bool canPipStep() const;
    Q_INVOKABLE void pipStep(int step);
    Q_INVOKABLE bool pipBlocked() const;
    QCoro::Task<void> openLiteFullscreen(ChannelPtr item);
    QCoro::Task<void> reopenFromPip();
    void pipWindowClosed();
    QCoro::Task<void> openInWindow();
    Q_INVOKABLE void requestOpenInWindow();
    bool canOpenInWindow() const;
    void organizeChannel(const ChannelPtr& channel, bool withFavorite = false);
    // The same for a channel handed through QML (a ChannelPtr in a QVariant); anything else
    // does nothing.
    Q_INVOKABLE void organizeEntry(const QVariant& entry, bool withFavorite = false);

    // Behind the PIN: the lock reads the entry's group as adult, or, while locked, the entry's
    // organized channel is adult.
    bool restricted(const Channel& entry) const;
    bool fullscreenRouteAvailable() const { return static_cast<bool>(route_); }
    // The callbacks a player view of the home is given (the fullscreen route's, the preview's),
    // over the home's index of now.
    PlayerFullscreenRequest callbacks(const ChannelPtr& item) { return fullscreenRequest(item); }

signals:
    // Television mode: the preview player goes to or from fullscreen.
    void previewFullscreenToggleRequested();
    // A passing notice for the snack bar.
    void messageShown(const QString& text);
    void previewChanged();

private:
    void selectChecked(const ChannelPtr& item, bool pinAccepted);
    bool mounted() const;
    PlayerFullscreenRequest fullscreenRequest(const ChannelPtr& item);
    static QCoro::Task<void> selectAfterPinTask(QPointer<SelectionRoutine> self, ChannelPtr item);
    static QCoro::Task<void> openLiteFullscreenTask(QPointer<SelectionRoutine> self, ChannelPtr item);
    static QCoro::Task<void> openInWindowTask(QPointer<SelectionRoutine> self);

    HomeController& home_;
    PipCoordinator* pip_;
    PlayerFullscreenRoute route_;
};
