#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

#include "core/models/channel.h"
#include "core/snapshots/snapshot_files.h"

class QFile;
class PlaylistBinaryWriter;

// One snapshot being written while its playlist is parsed: entries go to a temporary file of
// this writer's own, and commit() moves it over the snapshot with one rename. The snapshot in
// place stays untouched until then, so a failed or cancelled download keeps the saved copy.
// Used by one thread; never raises.
class PlaylistSnapshotStream {
public:
    // A stream for the snapshot path, or null when its folder or temporary file cannot be
    // made (the caller then parses without saving). Never waits for other writers of the
    // path: without a ticket the stream is a download, which a later download of the same
    // path supersedes (see snapshot_files::WriterTicket).
    static std::unique_ptr<PlaylistSnapshotStream> open(const QString& path,
                                                        snapshot_files::WriterTicket ticket = {});
    ~PlaylistSnapshotStream();

    // Passes one entry, in playlist order; ignored once the stream has failed.
    void add(const Channel& channel);

    // Finishes the snapshot and puts it in place, then deletes the source's copies under other
    // links. False when anything failed or a newer writer superseded this one; the temporary
    // file is gone then.
    bool commit(const QMap<QString, QString>& attributes, const QStringList& categoryOrder,
                const QStringList& epgUrls, qint64 omitted);

    // Closes and deletes the temporary file, ignoring failures.
    void abort();

    bool failed() const { return m_failed; }
    qint64 count() const;
    const QString& path() const { return m_path; }

private:
    PlaylistSnapshotStream() = default;
    void fail(const std::exception& error);

    QString m_path;
    QString m_temporaryPath;
    snapshot_files::WriterTicket m_ticket;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<PlaylistBinaryWriter> m_writer;
    QElapsedTimer m_stopwatch;
    bool m_failed = false;
    bool m_finished = false;
};
