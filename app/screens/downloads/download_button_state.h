#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/downloads/download_controller.h"
#include "app/screens/downloads/download_record_view.h"

// The download control of one movie or episode: whether it is shown, the start control while
// the entry has no download, otherwise the status indicator, its tooltip and its menu. Follows
// every notice of the controller.
class DownloadButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadController* controller READ controller WRITE setController NOTIFY inputsChanged)
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY inputsChanged)
    // The entry: a channelRef (or the entry itself); anything else is no entry.
    Q_PROPERTY(QVariant entry READ entry WRITE setEntry NOTIFY inputsChanged)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY inputsChanged)

    // A button exists: a controller, a source and an entry, and no compact button for an entry
    // that cannot be downloaded.
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY stateChanged)
    // "download-<key>" when compact, "download-info-<key>" otherwise; the menu's "-format-" key.
    Q_PROPERTY(QString key READ key NOTIFY stateChanged)
    Q_PROPERTY(QString formatKey READ formatKey NOTIFY stateChanged)
    Q_PROPERTY(QString indicator READ indicator NOTIFY stateChanged)
    Q_PROPERTY(double indicatorValue READ indicatorValue NOTIFY stateChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY stateChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY stateChanged)
    // The status menu: {action, text} in menu order.
    Q_PROPERTY(QVariantList menuItems READ menuItems NOTIFY stateChanged)

public:
    explicit DownloadButtonState(QObject* parent = nullptr);

    DownloadController* controller() const { return controller_; }
    void setController(DownloadController* controller);
    QString sourceId() const { return sourceId_; }
    void setSourceId(const QString& sourceId);
    QVariant entry() const { return entry_; }
    void setEntry(const QVariant& entry);
    bool compact() const { return compact_; }
    void setCompact(bool compact);

    bool shown() const { return shown_; }
    bool hasRecord() const { return record_ != nullptr; }
    QString key() const { return key_; }
    QString formatKey() const
    {
        return key_.isEmpty() || compact_ ? QString() : QStringLiteral("download-info-format-") + contentKey_;
    }
    QString indicator() const { return view_.indicator; }
    double indicatorValue() const { return view_.indicatorValue; }
    QString statusLabel() const { return view_.statusLabel; }
    QString tooltip() const { return view_.tooltip; }
    QVariantList menuItems() const;

    // Starts a download: "" in the default format, "original" or "mp4Compatible" as chosen
    // from the menu. MP4 asks for the converter first; declined, a chosen MP4 does nothing and
    // the default goes on as original. A blocked entry shows why in a short message.
    Q_INVOKABLE void start(const QString& chosenFormat = QString());
    Q_INVOKABLE void act(const QString& action);
    // The language changed.
    Q_INVOKABLE void retranslate();

    // The same start, awaitable; gives the block message shown, or "" when none.
    QCoro::Task<QString> startDownload(std::optional<DownloadFormat> chosen);

signals:
    void inputsChanged();
    void stateChanged();

private:
    void update(bool texts = false);

    QPointer<DownloadController> controller_;
    QMetaObject::Connection connection_;
    QString sourceId_;
    QVariant entry_;
    ChannelPtr item_;
    bool compact_ = true;

    bool shown_ = false;
    QString contentKey_;
    QString key_;
    std::shared_ptr<const DownloadRecord> record_;
    DownloadStatus status_ = DownloadStatus::queued;
    DownloadRecordView view_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
