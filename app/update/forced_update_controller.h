#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "app/update/update_settings.h"
#include "app/stores/key_value_store.h"
#include "core/update/app_version.h"

// The minimum version the maker's manifest asks for. While the running version is below it the
// program is `blocked` (the forced-update gate covers it). The floor is kept in the store, so a
// program that was blocked stays blocked offline and across restarts.
class ForcedUpdateController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    Q_PROPERTY(QString floorVersion READ floorVersion NOTIFY blockedChanged)
    Q_PROPERTY(QString runningVersion READ runningVersion CONSTANT)

public:
    // Fetches at most this often, except when forced.
    static constexpr qint64 spacingSeconds = 1800;

    ForcedUpdateController(std::shared_ptr<KeyValueStore> store, std::optional<AppVersion> running,
                           UpdateSettings settings, QObject* parent = nullptr);

    QCoro::Task<void> check(bool force = false);
    // For QML: starts check() without waiting for it.
    Q_INVOKABLE void startCheck(bool force = false);

    bool blocked() const { return blocked_; }
    std::optional<AppVersion> floor() const { return floor_; }
    QString floorVersion() const { return floor_ ? floor_->toString() : QString(); }
    QString runningVersion() const { return running_ ? running_->toString() : QString(); }
    // How many manifest requests were sent.
    int fetches() const { return fetches_; }

signals:
    void blockedChanged();

private:
    std::shared_ptr<KeyValueStore> store_;
    std::optional<AppVersion> running_;
    UpdateSettings settings_;
    std::optional<AppVersion> floor_;
    bool blocked_ = false;
    std::optional<QDateTime> lastCheck_;
    int fetches_ = 0;
};
