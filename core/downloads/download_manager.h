#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/downloads/conversion_job.h"
#include "core/downloads/download_record.h"
#include "core/downloads/download_support.h"
#include "core/downloads/download_transfer.h"

// The download queue: owns every record, runs at most two transfers at a time, converts
// finished MP4-format downloads one after another in the order they finished, saves the list
// at every status change and rebuilds it after a restart (where nothing resumes by itself).
// Change notices (`changed`) are queued: listeners hear them after the step that caused them,
// progress at most once per 250 ms, everything else at once. UI thread only.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<QString()> folder;              // asked once per new download
        std::function<std::optional<QString>()> load; // the stored list
        std::function<void(QString)> save;            // not awaited; failures ignored
        DownloadTransfer transfer;
        DownloadConverter converter;
        std::function<qint64()> monotonicMs; // empty: the steady clock
    };

    explicit DownloadManager(Services services, QObject* parent = nullptr);
    // Stops what runs (transfers keep their parts); nothing is saved.
    ~DownloadManager() override;

    void restore();
    DownloadSupport enqueue(const QString& sourceId, const ChannelPtr& item, DownloadFormat format);
    void pause(const QString& id);
    void resume(const QString& id);
    void skipConversion(const QString& id);
    void remove(const QString& id);

    std::shared_ptr<const DownloadRecord> recordOf(const QString& sourceId, const QString& key) const;
    // Newest first.
    QList<std::shared_ptr<const DownloadRecord>> records() const;
    int activeCount() const;
    // The finished file when the record is done and the file is there.
    std::optional<QString> pathOf(const DownloadRecord& record) const;

    // The stored text of the list as it stands.
    QString storedText() const;

    static constexpr int maxTransfers = 2;
    static constexpr qint64 noticeIntervalMs = 250;

signals:
    void changed();

private:
    using RecordPtr = std::shared_ptr<DownloadRecord>;

    void notify(bool forced);
    void persist();
    void pump();
    QCoro::Task<void> run(RecordPtr record);
    void finishTransfer(DownloadRecord& record, const HttpDownloadResult& result);
    void scheduleConversion(const RecordPtr& record);
    QCoro::Task<void> runConversions();
    QCoro::Task<void> convert(RecordPtr record);
    // uniqueFileName against the folder's files, their parts and every record but `except`.
    QString uniqueNameIn(const QString& folder, const QString& name, const DownloadRecord* except) const;
    // Moves `from` to `name` in the record's folder, or the next free name: never over a file
    // that is not the record's own. Gives the name used; throws IoError.
    QString placeWithoutReplacing(const QString& from, const DownloadRecord& record,
                                  const QString& name) const;
    bool contains(const RecordPtr& record) const;
    void eraseRecord(const QString& id);

    Services services_;
    QList<RecordPtr> records_; // queue and stored order
    QHash<QString, RecordPtr> byId_;
    QHash<QString, std::shared_ptr<DownloadAbort>> transfers_;
    QHash<QString, std::shared_ptr<ConvertAbort>> conversions_;
    QList<RecordPtr> conversionQueue_;
    bool converting_ = false;
    std::optional<qint64> lastNoticeMs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
