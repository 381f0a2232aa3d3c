/*
 * Reads the coordinator's diagnostics asynchronously and answers permissionOff from the last map
 * stored. A new coordinator and a return to the active state both start a load, and each load that
 * completes replaces the whole map and emits loaded.
 */
#include "app/screens/settings/pip_system_info.h"

#include <QGuiApplication>

#include "core/util/start_detached.h"

namespace {

QString pipInfoLoadFailure()
{
    return QStringLiteral("No se pudo leer el estado de la ventana flotante");
}

} // namespace

PipSystemInfo::PipSystemInfo(QObject* parent) : QObject(parent)
{
    // Giving this as the context ends the connection with the object, so the lambda cannot run on
    // a destroyed one.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && coordinator_) startDetached(load(), pipInfoLoadFailure());
    });
}

void PipSystemInfo::setCoordinator(PipCoordinator* coordinator)
{
    if (coordinator_ == coordinator) return;
    coordinator_ = coordinator;
    emit coordinatorChanged();
    if (coordinator_) startDetached(load(), pipInfoLoadFailure());
}

bool PipSystemInfo::permissionOff() const
{
    // An invalid QVariant also gives false from toBool(), so without the type test an empty map
    // would read as permission off.
    const QVariant permission = diagnostics_.value(QStringLiteral("permission"));
    return permission.typeId() == QMetaType::Bool && !permission.toBool();
}

QCoro::Task<void> PipSystemInfo::load()
{
    const QPointer<PipSystemInfo> self(this);
    const QPointer<PipCoordinator> coordinator = coordinator_;
    if (!coordinator) co_return;
    QCoro::Task<QVariantMap> reading = coordinator->diagnostics();
    QVariantMap map = co_await std::move(reading);
    // The object may have been destroyed during the await; the result is then dropped.
    if (!self) co_return;
    self->diagnostics_ = std::move(map);
    emit self->loaded();
}

void PipSystemInfo::openSystemSettings()
{
    if (coordinator_)
        startDetached(coordinator_->openSystemSettings(),
                      QStringLiteral("No se pudo abrir la configuración"));
}
