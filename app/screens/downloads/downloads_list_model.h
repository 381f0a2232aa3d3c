#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "app/downloads/download_controller.h"
#include "app/screens/downloads/download_record_view.h"

// The downloads dialog's list: one row per record, newest first, with the row's texts, bar and
// buttons. A notice of the controller changes only the rows whose record changed (and inserts
// or removes rows for records that came or went); it never resets the list.
class DownloadsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        LogoRole,
        StatusRole,
        IndicatorRole,
        IndicatorValueRole,
        SizeLineRole,
        FailureRole,
        ConversionRole,
        ConversionWarnsRole,
        BarRole,
        BarValueRole,
        ActionsRole,
    };

    explicit DownloadsListModel(QObject* parent = nullptr);

    DownloadController* controller() const { return controller_; }
    void setController(DownloadController* controller);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The action of a row's button on the record with that id; an id that is gone does nothing.
    Q_INVOKABLE void act(const QString& id, const QString& action);
    // The language changed: every row's texts again.
    Q_INVOKABLE void retranslate();
    // Reads the controller's records; called on each of its notices.
    void refresh();

signals:
    void controllerChanged();
    void countChanged();

private:
    // The fields a row shows; a row is rebuilt only when they differ.
    struct Facts {
        DownloadStatus status = DownloadStatus::queued;
        qint64 bytesDone = 0;
        std::optional<qint64> bytesTotal;
        std::optional<DownloadFailure> failure;
        std::optional<int> httpStatus;
        ConversionState conversion = ConversionState::notRequested;
        std::optional<QString> conversionDetail;
        std::optional<double> conversionProgress;
        bool operator==(const Facts&) const = default;
    };
    struct Row {
        std::shared_ptr<const DownloadRecord> record;
        Facts facts;
        DownloadRecordView view;
    };
    static Facts factsOf(const DownloadRecord& record);
    Row rowOf(std::shared_ptr<const DownloadRecord> record) const;

    QPointer<DownloadController> controller_;
    QMetaObject::Connection connection_;
    QList<Row> rows_;
};
