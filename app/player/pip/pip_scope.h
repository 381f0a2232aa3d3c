#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "app/player/pip/pip_coordinator.h"
#include "app/player/pip/pip_steps.h"

// Wraps a player screen (shown unchanged) and makes it a session of the picture-in-picture
// coordinator while it exists: on top when created, off when it goes, and the source of the
// state the platform gets while it is on top.
class PipScope : public QQuickItem, public PipSession {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerController* player READ player WRITE setPlayer NOTIFY playerChanged)
    // The home screen's preview pane rather than the fullscreen page.
    Q_PROPERTY(bool inline READ isInline WRITE setInline NOTIFY inlineChanged)
    // Whether the page around the scope is the one in front (no dialog or page above it).
    Q_PROPERTY(bool routeCurrent READ routeCurrent WRITE setRouteCurrent NOTIFY routeCurrentChanged)
    // The screen's channel steps and parental block; none: no steps, never blocked.
    Q_PROPERTY(PipSteps* steps READ steps WRITE setSteps NOTIFY stepsChanged)
    // The process's coordinator unless given another (tests).
    Q_PROPERTY(PipCoordinator* coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)

public:
    explicit PipScope(QQuickItem* parent = nullptr);
    ~PipScope() override;

    PlayerController* player() const override { return player_; }
    void setPlayer(PlayerController* player);
    bool isInline() const override { return inline_; }
    void setInline(bool value);
    bool routeCurrent() const { return routeCurrent_; }
    void setRouteCurrent(bool value);
    PipSteps* steps() const { return steps_; }
    void setSteps(PipSteps* steps);
    PipCoordinator* coordinator() const;
    void setCoordinator(PipCoordinator* coordinator);

    void resync() override { sync(); }

signals:
    void playerChanged();
    void inlineChanged();
    void routeCurrentChanged();
    void stepsChanged();
    void coordinatorChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void mount();
    void sync();
    void listen();
    void leave();
    PipLabels labels() const;

    QPointer<PlayerController> player_;
    bool inline_ = false;
    bool routeCurrent_ = true;
    QPointer<PipSteps> steps_;
    QPointer<PipCoordinator> coordinator_;
    QPointer<PipCoordinator> attachedTo_;
    bool mounted_ = false;
    QList<QMetaObject::Connection> listening_;
};
