#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <memory>
#include <optional>

#include "app/update/update_settings.h"
#include "app/stores/key_value_store.h"
#include "core/update/app_version.h"
#include "core/update/update_release.h"

// Checks the maker's release manifest for a newer version and, on request, downloads the signed
// release file, checks its size and digest and hands it to the user: a distribution package
// cannot replace itself, so the verified file goes to the user's download folder, executable,
// and is shown in the file manager. All on the UI thread; failures are kept in `status` and the
// console, never thrown.
class UpdateController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
    Q_PROPERTY(int status READ statusValue NOTIFY changed)
    Q_PROPERTY(QString statusName READ statusName NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)
    Q_PROPERTY(bool installable READ installable NOTIFY changed)
    Q_PROPERTY(QString installedFile READ installedFile NOTIFY changed)

public:
    enum class Status { idle, checking, upToDate, available, downloading, installing, installFailed, failed };
    Q_ENUM(Status)

    UpdateController(std::shared_ptr<KeyValueStore> store, std::optional<AppVersion> running,
                     UpdateSettings settings, QObject* parent = nullptr);

    // Checks unless the last successful check is less than a day old (and not in the future).
    QCoro::Task<void> checkIfDue();
    // A check the user asked for: a failure shows as `failed`.
    QCoro::Task<void> checkNow();
    // Downloads and verifies the signed release, then hands it to the user.
    QCoro::Task<void> install();
    // For QML: starts install() without waiting for it.
    Q_INVOKABLE void startInstall();

    Status status() const { return status_; }
    int statusValue() const { return int(status_); }
    QString statusName() const;
    bool working() const { return status_ == Status::downloading || status_ == Status::installing; }
    double progress() const { return progress_; }
    std::optional<AppVersion> latest() const { return latest_; }
    QString latestVersion() const { return latest_ ? latest_->toString() : QString(); }
    const std::optional<UpdateRelease>& release() const { return release_; }
    // A newer version is known and either its signed release is, or no manifest was read yet.
    bool installable() const { return latest_ && (release_ || !manifestFetched_); }
    // The verified release file handed to the user by the last install.
    const QString& installedFile() const { return installedFile_; }
    // The reason of the last failed install.
    const QString& failure() const { return failure_; }

    static bool isBusy(Status status)
    {
        return status == Status::checking || status == Status::downloading || status == Status::installing;
    }

signals:
    void changed();

private:
    QCoro::Task<void> check(bool asked);
    QCoro::Task<void> download(UpdateRelease release);
    void failInstall(const QString& reason);
    void setStatus(Status status);

    std::shared_ptr<KeyValueStore> store_;
    std::optional<AppVersion> running_;
    UpdateSettings settings_;
    Status status_ = Status::idle;
    std::optional<AppVersion> latest_;
    std::optional<UpdateRelease> release_;
    bool manifestFetched_ = false;
    double progress_ = 0;
    QString installedFile_;
    QString failure_;
};
