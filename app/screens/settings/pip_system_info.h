#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/player/pip/pip_coordinator.h"

// The picture-in-picture coordinator's diagnostics as the playback settings read them: loaded
// when a coordinator is given and again whenever the application returns to the foreground (the
// user may have changed the permission in the system's settings meanwhile). Empty until the
// first load ends.
class PipSystemInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PipCoordinator* coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(bool permissionOff READ permissionOff NOTIFY loaded)

public:
    explicit PipSystemInfo(QObject* parent = nullptr);

    PipCoordinator* coordinator() const { return coordinator_; }
    void setCoordinator(PipCoordinator* coordinator);
    const QVariantMap& diagnostics() const { return diagnostics_; }
    // Only an explicit false counts: an absent entry or any other value says nothing.
    bool permissionOff() const;

    QCoro::Task<void> load();
    Q_INVOKABLE void openSystemSettings();

signals:
    void coordinatorChanged();
    void loaded();

private:
    QPointer<PipCoordinator> coordinator_;
    QVariantMap diagnostics_;
};
