#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

#include "app/downloads/download_controller.h"

// The downloads dialog's format picker and folder editor over the controller: the chosen
// format, the converter's state, the folder and the editor's view state.
class DownloadsDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadController* controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(bool mp4 READ mp4 NOTIFY changed)
    Q_PROPERTY(bool engineInstalled READ engineInstalled NOTIFY changed)
    // False for the system's own converter: only a build this program installed is removed here.
    Q_PROPERTY(bool engineRemovable READ engineRemovable NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(bool editingFolder READ editingFolder NOTIFY editorChanged)
    Q_PROPERTY(bool folderInvalid READ folderInvalid NOTIFY editorChanged)
    // The folder field's text while editing; starts as the folder.
    Q_PROPERTY(QString folderText READ folderText WRITE setFolderText NOTIFY editorChanged)

public:
    explicit DownloadsDialogState(QObject* parent = nullptr);

    DownloadController* controller() const { return controller_; }
    void setController(DownloadController* controller);
    bool mp4() const;
    bool engineInstalled() const { return controller_ && controller_->engineInstalled(); }
    bool engineRemovable() const { return controller_ && controller_->engineRemovable(); }
    QString folder() const { return controller_ ? controller_->folder() : QString(); }
    bool editingFolder() const { return editing_; }
    bool folderInvalid() const { return invalid_; }
    QString folderText() const { return folderText_; }
    void setFolderText(const QString& text);

    // Reads the converter's state again (the picker does so when it is shown).
    Q_INVOKABLE void refreshEngine();
    // "original" or "mp4Compatible"; MP4 asks for the converter first and changes nothing when
    // it is declined.
    Q_INVOKABLE void chooseFormat(const QString& format);
    Q_INVOKABLE void removeEngine();
    Q_INVOKABLE void editFolder();
    Q_INVOKABLE void saveFolder();

    QCoro::Task<void> choose(DownloadFormat format);
    // True when the folder was taken.
    QCoro::Task<bool> save();

signals:
    void changed();
    void editorChanged();

private:
    QPointer<DownloadController> controller_;
    QMetaObject::Connection connection_;
    bool editing_ = false;
    bool invalid_ = false;
    QString folderText_;
    bool textTouched_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
