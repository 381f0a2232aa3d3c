#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "app/downloads/conversion_engine.h"
#include "app/platform/reveal_in_folder.h"
#include "app/stores/key_value_store.h"
#include "core/downloads/download_manager.h"
#include "core/util/async_result.h"

// What the controller is built on besides its settings; empty members take the program's own.
struct DownloadControllerOptions {
    DownloadTransfer transfer;   // the HTTP download
    DownloadConverter converter; // empty: the installed converter (EngineConverter)
    RevealLauncher* revealLauncher = nullptr;
    QString os; // the system revealInFolder is told; empty: this one
    std::function<qint64()> monotonicMs;
};

// The one way in to downloads: wraps the download manager, keeps the download settings
// ("downloads_v1", "downloads_folder", "downloads_format") and the converter's install state,
// and notifies (`changed`) on every change of its own and every notice of the manager. The list
// is restored when it is made; nothing resumes by itself.
class DownloadController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    // The converter's install, for its progress dialog.
    Q_PROPERTY(bool installing READ installing NOTIFY changed)
    Q_PROPERTY(double installProgress READ installProgress NOTIFY changed)
public:
    DownloadController(QString defaultFolder, std::shared_ptr<ConversionEngine> engine,
                       std::shared_ptr<KeyValueStore> store, DownloadControllerOptions options = {},
                       QObject* parent = nullptr);

    // The chosen folder, else the default one.
    QString folder() const;
    // Empty (or spaces) returns to the default. Otherwise "~" stands for the home folder, the
    // path must be absolute, and the folder is made and a file written and deleted in it before
    // it is kept: false when any of that fails, and nothing changes.
    QCoro::Task<bool> setFolder(QString text);
    DownloadFormat format() const;
    QCoro::Task<void> setFormat(DownloadFormat format);

    ConversionEngine& engine() const { return *engine_; }
    KeyValueStore& store() const { return *store_; }
    bool engineInstalled() const { return engineInstalled_; }
    // False when the converter is the system's own: the remove action is not offered.
    bool engineRemovable() const { return engine_->removable(); }
    bool installing() const { return installing_; }
    double installProgress() const { return installProgress_; }
    QCoro::Task<void> refreshEngine();
    // The engine's answer, its EngineException included.
    QCoro::Task<EngineRelease> peekEngineRelease();
    // None when installed (or when an install already runs), else the problem.
    QCoro::Task<std::optional<EngineProblem>> installEngine();
    Q_INVOKABLE void cancelEngineInstall();
    // Also returns the default format to original.
    QCoro::Task<void> removeEngine();

    DownloadSupport request(const QString& sourceId, const ChannelPtr& item, DownloadFormat format);
    std::shared_ptr<const DownloadRecord> recordOf(const QString& sourceId, const Channel& item) const;
    QList<std::shared_ptr<const DownloadRecord>> records() const { return manager_.records(); }
    int activeCount() const { return manager_.activeCount(); }
    // Cancel and delete alike.
    void remove(const DownloadRecord& record) { manager_.remove(record.id); }
    void pause(const DownloadRecord& record) { manager_.pause(record.id); }
    void resume(const DownloadRecord& record) { manager_.resume(record.id); }
    void skipConversion(const DownloadRecord& record) { manager_.skipConversion(record.id); }
    // Shows a done download's file in the file manager; false when there is none to show.
    QCoro::Task<bool> reveal(DownloadRecord record);

    DownloadManager& manager() { return manager_; }

    // The converter's questions, shown by the window's host that listens to their requests.
    // Whether to download the converter of this size: yes, no, or none when closed without an
    // answer or when no host listens.
    QCoro::Task<std::optional<bool>> askEngineInstall(QString sizeText);
    Q_INVOKABLE void answerEngineAsk(const QVariant& answer);
    // Opens and closes the install's progress dialog.
    void showEngineInstalling() { emit engineInstallingRequested(); }
    void closeEngineInstalling() { emit engineInstallingEnded(); }

signals:
    void changed();
    void engineAskRequested(const QString& sizeText);
    void engineInstallingRequested();
    void engineInstallingEnded();

private:
    QString defaultFolder_;
    std::shared_ptr<ConversionEngine> engine_;
    std::shared_ptr<KeyValueStore> store_;
    DownloadControllerOptions options_;
    DownloadManager manager_;
    bool engineInstalled_ = false;
    bool installing_ = false;
    double installProgress_ = 0;
    std::shared_ptr<ConvertAbort> installToken_;
    std::shared_ptr<AsyncResult<QVariant>> engineAnswer_;
};
