/*
 * Keeps the list of downloads and takes a record from queued through its transfer, and a
 * conversion if asked for, to done. enqueue and resume queue a record, pump starts runs while
 * there are free slots, and finishTransfer puts the received file in place and hands it to a queue
 * that converts one file at a time. `records_` keeps the order and `byId_` finds the same objects,
 * while `transfers_` and `conversions_` hold the cancel tokens. After an await, the coroutines
 * check `alive_` before they touch the manager, then `contains`, because the record may have been
 * removed meanwhile.
 */
#include "download_manager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/downloads/download_file_name.h"
#include "core/models/library_keys.h"
#include "core/util/io_error.h"

namespace {

QByteArray fileNameBytes(const QString& path)
{
    return QFile::encodeName(path);
}

// The length of a regular file (never through a link); 0 when there is none.
qint64 regularFileLength(const QString& path)
{
    struct stat info {};
    if (::lstat(fileNameBytes(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

bool pathExists(const QString& path)
{
    // lstat does not follow links, so a link to nowhere still counts as a taken name.
    struct stat info {};
    return ::lstat(fileNameBytes(path).constData(), &info) == 0;
}

bool isRegularFile(const QString& path)
{
    struct stat info {};
    return ::lstat(fileNameBytes(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Removes the name (a link itself, never what it points to); errors are ignored.
void deleteQuietly(const QString& path)
{
    ::unlink(fileNameBytes(path).constData());
}

void deleteRecordFiles(const DownloadRecord& record)
{
    deleteQuietly(record.filePath());
    deleteQuietly(record.partPath());
}

[[noreturn]] void throwSystemError(const char* what)
{
    // Reads errno, so it must be called right after the system call that failed.
    throw IoError(QString::fromLatin1(what) + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(errno)));
}

// rename(2) that fails with EEXIST instead of replacing; false when the name is taken.
bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = fileNameBytes(from);
    const QByteArray target = fileNameBytes(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) return false;
    // EINVAL comes from a file system that does not know the flag, ENOSYS from a kernel without
    // the call. Other errors are real failures and are thrown.
    if (errno != EINVAL && errno != ENOSYS) throwSystemError("No se pudo mover el archivo");
    // A file system without the flag: link(2) never replaces either.
    if (::link(source.constData(), target.constData()) != 0) {
        if (errno == EEXIST) return false;
        throwSystemError("No se pudo mover el archivo");
    }
    ::unlink(source.constData());
    // After the link both names lead to the same file, so removing the old one completes the move.
    return true;
}

bool isConversionSuccess(ConversionState state)
{
    return state == ConversionState::copied || state == ConversionState::audioConverted ||
           state == ConversionState::converted;
}

} // namespace

DownloadManager::DownloadManager(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    // Defaults let the rest of the class call these services without testing them. The steady
    // clock keeps the spacing of notices right when the system time is changed.
    if (!services_.monotonicMs)
        services_.monotonicMs = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    if (!services_.save) services_.save = [](QString) {};
    // Without a converter nothing can be converted.
    if (!services_.converter)
        services_.converter = [](QString, QString, std::function<void(double)>,
                                 std::shared_ptr<ConvertAbort>) -> QCoro::Task<ConvertOutcome> {
            co_return ConvertOutcome{ConversionState::engineMissing, {}};
        };
}

DownloadManager::~DownloadManager()
{
    *alive_ = false;
    // The loops run over copies because stopping a transfer or conversion may resume code that
    // changes the maps. `alive_` is already false here, so a coroutine resumed this way leaves
    // without using the manager.
    const auto transfers = transfers_;
    for (const auto& token : transfers)
        token->abort(true);
    const auto conversions = conversions_;
    for (const auto& token : conversions)
        token->cancel();
}

void DownloadManager::notify(bool forced)
{
    const qint64 now = services_.monotonicMs();
    // A notice that comes too soon is dropped, not postponed, so changes that must be seen pass
    // `forced`. Forced notices also restart the interval.
    if (!forced && lastNoticeMs_ && now - *lastNoticeMs_ < noticeIntervalMs) return;
    lastNoticeMs_ = now;
    // Queued, so listeners run later from the event loop and not in the middle of a change to the
    // list.
    QMetaObject::invokeMethod(this, &DownloadManager::changed, Qt::QueuedConnection);
}

QString DownloadManager::storedText() const
{
    QList<const DownloadRecord*> list;
    list.reserve(records_.size());
    for (const RecordPtr& record : records_)
        list.append(record.get());
    return downloadRecordsText(list);
}

void DownloadManager::persist()
{
    services_.save(storedText());
}

bool DownloadManager::contains(const RecordPtr& record) const
{
    // Compares the object, not just the id: when a download is removed and added again under the
    // same id, the old coroutine still finds that its own record is gone.
    return byId_.value(record->id) == record;
}

void DownloadManager::eraseRecord(const QString& id)
{
    const RecordPtr record = byId_.take(id);
    if (record) records_.removeOne(record);
}

namespace {

// Looks at many files of a few folders: each folder is opened and listed once, and only the
// names it holds are looked at further.
class FolderLookups {
public:
    ~FolderLookups()
    {
        for (const Folder& folder : std::as_const(folders_))
            if (folder.fd >= 0) ::close(folder.fd);
    }

    // The file's status, never through a link; false when there is none.
    bool status(const QString& folder, const QString& name, struct stat& info)
    {
        // The reference holds only until another folder is inserted into the hash, so it is used
        // at once and not kept.
        const Folder& entry = folderOf(folder);
        const QByteArray encoded = fileNameBytes(name);
        if (entry.fd < 0 || !entry.names.contains(encoded)) return false;
        return ::fstatat(entry.fd, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    qint64 regularLength(const QString& folder, const QString& name)
    {
        struct stat info {};
        return status(folder, name, info) && S_ISREG(info.st_mode) ? info.st_size : 0;
    }
    void remove(const QString& folder, const QString& name)
    {
        const Folder& entry = folderOf(folder);
        const QByteArray encoded = fileNameBytes(name);
        if (entry.fd >= 0 && entry.names.contains(encoded)) ::unlinkat(entry.fd, encoded.constData(), 0);
    }

private:
    struct Folder {
        int fd = -1;
        QSet<QByteArray> names;
    };

    const Folder& folderOf(const QString& path)
    {
        const auto it = folders_.constFind(path);
        if (it != folders_.constEnd()) return *it;
        // A folder that cannot be opened is stored too, with fd -1, so it is tried once and its
        // files count as absent.
        Folder folder;
        folder.fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder.fd >= 0) {
            // closedir closes the descriptor it was given, so the listing gets a duplicate and
            // `fd` stays open for fstatat and unlinkat.
            if (DIR* listing = ::fdopendir(::dup(folder.fd))) {
                while (const dirent* entry = ::readdir(listing))
                    folder.names.insert(QByteArray(entry->d_name));
                ::closedir(listing);
            }
        }
        return *folders_.insert(path, std::move(folder));
    }

    QHash<QString, Folder> folders_;
};

} // namespace

void DownloadManager::restore()
{
    // Cleared before anything is read: with no text, or text that is not a JSON array, the list
    // stays empty.
    records_.clear();
    byId_.clear();
    const std::optional<QString> text = services_.load ? services_.load() : std::nullopt;
    if (!text || text->isEmpty()) return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return;
    const QJsonArray list = document.array();
    FolderLookups files;
    for (const QJsonValue& element : list) {
        std::optional<DownloadRecord> read = DownloadRecord::fromJson(element);
        // One unreadable entry is skipped without losing the others.
        if (!read) continue;
        auto record = std::make_shared<DownloadRecord>(std::move(*read));
        const QString part = record->fileName + QLatin1String(".part");
        switch (record->status) {
        case DownloadStatus::converting:
            // Conversion starts only after the transfer is complete, so the downloaded file counts
            // as done and just the half-written output is removed.
            record->status = DownloadStatus::done;
            record->conversion = ConversionState::cancelled;
            files.remove(record->directory, record->fileName + QLatin1String(".convirtiendo"));
            break;
        case DownloadStatus::queued:
        case DownloadStatus::downloading:
            // No transfer survives a restart. The record waits as interrupted until resume is
            // called, then goes through the same disk check as the records stopped earlier.
            record->status = DownloadStatus::interrupted;
            [[fallthrough]];
        case DownloadStatus::interrupted:
        case DownloadStatus::failed: {
            struct stat info {};
            const bool hasPart = files.status(record->directory, part, info);
            // The finished file is looked for only when there is no part file, since a part file
            // means that the transfer was not put in place.
            const qint64 finished = hasPart ? 0 : files.regularLength(record->directory, record->fileName);
            if (!hasPart && finished > 0) {
                // Stopped between putting the file in place and saving the list.
                record->status = DownloadStatus::done;
                record->failure.reset();
                record->httpStatus.reset();
                record->bytesDone = finished;
                record->bytesTotal = finished;
                // The wanted conversion did not get to run, and it is recorded as cancelled.
                if (record->format == DownloadFormat::mp4Compatible)
                    record->conversion = ConversionState::cancelled;
            } else {
                // The count comes from the disk because progress is not saved while bytes arrive.
                // With 700 bytes in the part file, bytesDone is 700 whatever the list said.
                record->bytesDone = hasPart && S_ISREG(info.st_mode) ? info.st_size : 0;
            }
            break;
        }
        case DownloadStatus::done:
            break;
        }
        // For a repeated id the later entry wins but takes the earlier one's place, so `records_`
        // and `byId_` keep holding the same objects.
        if (const RecordPtr earlier = byId_.value(record->id))
            records_[records_.indexOf(earlier)] = record;
        else
            records_.append(record);
        byId_.insert(record->id, record);
    }
}

QString DownloadManager::uniqueNameIn(const QString& folder, const QString& name,
                                      const DownloadRecord* except) const
{
    return uniqueFileName(name, [&](const QString& candidate) {
        const QString path = folder + u'/' + candidate;
        // The part name must be free as well, or two downloads could write to the same part file.
        if (pathExists(path) || pathExists(path + QLatin1String(".part"))) return true;
        // A queued download has no file yet, so names held by other records count as taken too.
        // Case is ignored because some file systems treat "A.mp4" and "a.mp4" as one name.
        // `except` lets a record keep its own name.
        return std::any_of(records_.cbegin(), records_.cend(), [&](const RecordPtr& record) {
            return record.get() != except && record->directory == folder &&
                   record->fileName.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    });
}

DownloadSupport DownloadManager::enqueue(const QString& sourceId, const ChannelPtr& item,
                                         DownloadFormat format)
{
    if (!item) return {DownloadBlock::live};
    const DownloadSupport support = downloadSupportOf(*item);
    if (support.block) return support;
    const QString key = contentKey(*item);
    const QString id = DownloadRecord::idOf(sourceId, key);
    // The same content from the same source has one record. Asking again resumes it if it had
    // stopped and otherwise changes nothing; the new `format` is not applied.
    if (const RecordPtr existing = byId_.value(id)) {
        if (existing->status == DownloadStatus::interrupted || existing->status == DownloadStatus::failed)
            resume(id);
        return support;
    }
    auto record = std::make_shared<DownloadRecord>();
    record->id = id;
    record->sourceId = sourceId;
    record->key = key;
    record->item = item;
    record->directory = services_.folder();
    // There is no response yet, so the extension comes from the URL alone; finishTransfer corrects
    // it once the content type is known.
    record->fileName = uniqueNameIn(
        record->directory, downloadFileName(downloadExtensionFor(item->url(), std::nullopt), item->name()),
        nullptr);
    record->format = format;
    record->addedAt = DownloadRecord::wallClockNow();
    records_.append(record);
    byId_.insert(id, record);
    persist();
    notify(true);
    pump();
    return support;
}

void DownloadManager::pump()
{
    // run executes right here up to its first suspension and may change `records_`, so the loop
    // goes over a copy.
    const QList<RecordPtr> snapshot = records_;
    for (const RecordPtr& record : snapshot) {
        if (transfers_.size() >= maxTransfers) return;
        // When a download is removed and added again, the old transfer may still be stopping under
        // the same id. The new record then stays queued until that run ends and calls pump.
        if (record->status == DownloadStatus::queued && !transfers_.contains(record->id)) {
            // The task is not awaited: run goes on by itself after `running` is destroyed and
            // handles its own errors.
            QCoro::Task<void> running = run(record);
            Q_UNUSED(running);
        }
    }
}

QCoro::Task<void> DownloadManager::run(RecordPtr record)
{
    // A shared copy of the flag outlives the manager, so it can still be read after the manager is
    // gone. The `record` parameter likewise keeps the record alive after its removal.
    const std::shared_ptr<bool> alive = alive_;
    auto token = std::make_shared<DownloadAbort>();
    // Registered before the first await, so pump counts this slot as taken and pause and remove
    // can find the token.
    transfers_.insert(record->id, token);
    record->status = DownloadStatus::downloading;
    notify(true);

    std::optional<HttpDownloadResult> result;
    std::optional<DownloadAborted> aborted;
    std::optional<DownloadError> error;
    try {
        DownloadProgress onProgress = [this, record, alive](qint64 done, std::optional<qint64> total) {
            if (!*alive) return;
            record->bytesDone = done;
            record->bytesTotal = total;
            notify(false);
        };
        QCoro::Task<HttpDownloadResult> transfer =
            services_.transfer(record->item->url(), record->item->headers(), record->partPath(),
                               std::move(onProgress), token, record->bytesTotal);
        result = co_await std::move(transfer);
    } catch (const DownloadAborted& abort) {
        aborted = abort;
    } catch (const DownloadError& failure) {
        error = failure;
    } catch (...) {
        // An unknown exception is treated as a file system failure, so exactly one of result,
        // aborted and error is set below.
        error = DownloadError(DownloadFailure::fileSystem);
    }
    if (!*alive) co_return;

    if (result && !contains(record)) {
        // Deleted after its last byte had arrived.
        deleteRecordFiles(*record);
    } else if (result) {
        try {
            finishTransfer(*record, *result);
        } catch (const std::exception&) {
            // The file could not be put in place. The record becomes failed, and resume accepts it
            // for another try.
            record->failure = DownloadFailure::fileSystem;
            record->httpStatus.reset();
            record->status = DownloadStatus::failed;
        }
    } else if (aborted) {
        // pause aborts with true and keeps both record and part file; remove aborts with false,
        // and then both go.
        if (aborted->keepRecord() && contains(record)) {
            record->status = DownloadStatus::interrupted;
        } else {
            if (contains(record)) eraseRecord(record->id);
            deleteRecordFiles(*record);
        }
    } else if (error) {
        record->failure = error->failure();
        record->httpStatus = error->httpStatus();
        // These two failures leave the record interrupted, as if paused; the others mark it
        // failed. resume takes either state.
        const bool resumable = error->failure() == DownloadFailure::network ||
                               error->failure() == DownloadFailure::unconfirmedEnd;
        record->status = resumable ? DownloadStatus::interrupted : DownloadStatus::failed;
        // What arrived is no video, so its files are deleted, while the record stays to show the
        // failure.
        if (error->failure() == DownloadFailure::notVideo) deleteRecordFiles(*record);
    }
    // The token must go before pump runs, or this slot would still count against maxTransfers.
    transfers_.remove(record->id);
    persist();
    notify(true);
    pump();
}

QString DownloadManager::placeWithoutReplacing(const QString& from, const DownloadRecord& record,
                                               const QString& name) const
{
    QString candidate = name;
    // A file may appear between the name check and the move, so the move itself decides. If
    // "a.mp4" is taken, "a (2).mp4" is tried; if that is lost as well, "a (2) (2).mp4" follows.
    while (!renameWithoutReplacing(from, record.directory + u'/' + candidate))
        candidate = uniqueNameIn(record.directory, candidate, &record);
    return candidate;
}

void DownloadManager::finishTransfer(DownloadRecord& record, const HttpDownloadResult& result)
{
    // The URL's extension still comes first; the content type decides only when the path has none
    // of the known ones.
    const QString extension = downloadExtensionFor(record.item->url(), result.contentType);
    // Read before `fileName` changes, because the bytes were written under the path that belonged
    // to the old name.
    const QString part = record.partPath();
    QString name = record.fileName;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A URL without a known extension first gave "film.mp4"; with the type "video/x-matroska" the
    // name becomes "film.mkv".
    if (dot >= 1 && name.mid(dot) != extension)
        name = uniqueNameIn(record.directory, name.left(dot) + extension, &record);
    // This throws when the move fails, and the status and counts below are then still untouched.
    record.fileName = placeWithoutReplacing(part, record, name);
    record.status =
        record.format == DownloadFormat::mp4Compatible ? DownloadStatus::converting : DownloadStatus::done;
    record.bytesDone = result.bytes;
    record.bytesTotal = result.bytes;
    record.failure.reset();
    record.httpStatus.reset();
    // Comes last because the conversion may start inside this call and reads the name set above.
    if (record.status == DownloadStatus::converting) scheduleConversion(byId_.value(record.id));
}

void DownloadManager::scheduleConversion(const RecordPtr& record)
{
    conversionQueue_.append(record);
    // The running chain takes the new record from the queue itself; a second chain would convert
    // two files at once.
    if (converting_) return;
    QCoro::Task<void> chain = runConversions();
    Q_UNUSED(chain);
}

QCoro::Task<void> DownloadManager::runConversions()
{
    const std::shared_ptr<bool> alive = alive_;
    converting_ = true;
    while (!conversionQueue_.isEmpty()) {
        QCoro::Task<void> converting = convert(conversionQueue_.takeFirst());
        co_await std::move(converting);
        if (!*alive) co_return;
    }
    // There is no suspension between finding the queue empty and clearing the flag, so no record
    // can be queued in between and left waiting.
    converting_ = false;
}

QCoro::Task<void> DownloadManager::convert(RecordPtr record)
{
    if (!contains(record)) co_return;
    const std::shared_ptr<bool> alive = alive_;
    auto token = std::make_shared<ConvertAbort>();
    conversions_.insert(record->id, token);
    record->conversionProgress = 0.0;
    notify(true);

    // Both paths are fixed now, because `fileName` may change below while the original must still
    // be found.
    const QString input = record->filePath();
    const QString output = record->conversionPath();
    ConvertOutcome outcome;
    try {
        std::function<void(double)> onProgress = [this, record, alive](double fraction) {
            if (!*alive) return;
            record->conversionProgress = fraction;
            notify(false);
        };
        QCoro::Task<ConvertOutcome> converting =
            services_.converter(input, output, std::move(onProgress), token);
        outcome = co_await std::move(converting);
    } catch (const std::exception& error) {
        outcome = ConvertOutcome{ConversionState::failed, QString::fromLocal8Bit(error.what())};
    } catch (...) {
        outcome = ConvertOutcome{ConversionState::failed, QStringLiteral("error desconocido")};
    }
    // Nothing of the manager may be used past this point if it was destroyed during the await.
    if (!*alive) co_return;
    conversions_.remove(record->id);

    // remove left the files alone while the conversion ran, so they are deleted here, the output
    // as well as the download.
    if (!contains(record)) {
        deleteQuietly(output);
        deleteRecordFiles(*record);
        co_return;
    }
    if (isConversionSuccess(outcome.state)) {
        // The converted file is in place before the original goes.
        try {
            if (record->fileName.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive)) {
                // The name stays the same, and rename replaces the original in one step, so the
                // path leads to a complete file at any moment.
                if (::rename(fileNameBytes(output).constData(), fileNameBytes(input).constData()) != 0)
                    throwSystemError("No se pudo reemplazar el archivo");
            } else {
                const qsizetype dot = record->fileName.lastIndexOf(u'.');
                const QString base = dot >= 1 ? record->fileName.left(dot) : record->fileName;
                // "film.mkv" becomes "film.mp4", or "film (2).mp4" when that name is taken. The
                // original is deleted only after the new file is in place; if placing throws, it
                // is still there.
                const QString wanted =
                    uniqueNameIn(record->directory, base + QLatin1String(".mp4"), record.get());
                record->fileName = placeWithoutReplacing(output, *record, wanted);
                deleteQuietly(input);
            }
            // The converted file differs in length from the download, so the size is read from the
            // disk again.
            record->bytesDone = regularFileLength(record->filePath());
            record->bytesTotal = record->bytesDone;
        } catch (const IoError& error) {
            outcome = ConvertOutcome{ConversionState::failed, error.text()};
            // One copy of the video always stays.
            if (isRegularFile(input)) deleteQuietly(output);
        }
    } else {
        // A conversion that failed or was cancelled costs only its output; the original remains as
        // the download.
        deleteQuietly(output);
    }
    record->conversion = outcome.state;
    record->conversionDetail = outcome.detail;
    record->conversionProgress.reset();
    // The status is done whatever the outcome, since a playable file may remain either way;
    // `conversion` tells how it went.
    record->status = DownloadStatus::done;
    persist();
    notify(true);
}

void DownloadManager::pause(const QString& id)
{
    if (const auto token = transfers_.value(id)) {
        // Only signals the transfer. run sets the interrupted status, saves and notifies once the
        // transfer has stopped.
        token->abort(true);
        return;
    }
    const RecordPtr record = byId_.value(id);
    // Without a running transfer only a queued record can be paused; a converting or done one is
    // left as it is.
    if (!record || record->status != DownloadStatus::queued) return;
    record->status = DownloadStatus::interrupted;
    persist();
    notify(true);
}

void DownloadManager::resume(const QString& id)
{
    const RecordPtr record = byId_.value(id);
    if (!record ||
        (record->status != DownloadStatus::interrupted && record->status != DownloadStatus::failed))
        return;
    // bytesDone and bytesTotal are kept; run hands the old total to the next transfer.
    record->status = DownloadStatus::queued;
    record->failure.reset();
    record->httpStatus.reset();
    persist();
    notify(true);
    pump();
}

void DownloadManager::skipConversion(const QString& id)
{
    // The download itself is kept: convert drops the output and marks the record done. A record
    // still waiting in the queue has no token, so nothing happens.
    if (const auto token = conversions_.value(id)) token->cancel();
}

void DownloadManager::remove(const QString& id)
{
    const RecordPtr record = byId_.value(id);
    if (!record) return;
    // Erased before the tokens are used, because aborting may resume run or convert at once, and
    // there `contains` must already be false for the files to be deleted.
    eraseRecord(id);
    const auto transfer = transfers_.value(id);
    const auto conversion = conversions_.value(id);
    if (transfer) transfer->abort(false);
    if (conversion) conversion->cancel();
    // A record waiting for conversion has no token, so it is taken off the queue here and its
    // files are deleted below.
    conversionQueue_.removeAll(record);
    persist();
    notify(true);
    // A running transfer or conversion deletes the files when it stops.
    if (!transfer && !conversion) deleteRecordFiles(*record);
}

std::shared_ptr<const DownloadRecord> DownloadManager::recordOf(const QString& sourceId,
                                                                const QString& key) const
{
    return byId_.value(DownloadRecord::idOf(sourceId, key));
}

QList<std::shared_ptr<const DownloadRecord>> DownloadManager::records() const
{
    QList<std::shared_ptr<const DownloadRecord>> list(records_.cbegin(), records_.cend());
    // Newest first. The stable sort keeps records with the same time in list order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->addedAt > b->addedAt; });
    return list;
}

int DownloadManager::activeCount() const
{
    return int(
        std::count_if(records_.cbegin(), records_.cend(), [](const RecordPtr& r) { return r->isBusy(); }));
}

std::optional<QString> DownloadManager::pathOf(const DownloadRecord& record) const
{
    // The disk is checked at each call, because the file may have been deleted or moved since it
    // was finished. A link at that path gives none too.
    if (record.status != DownloadStatus::done || !isRegularFile(record.filePath())) return std::nullopt;
    return record.filePath();
}
