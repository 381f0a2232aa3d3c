/*
 * Writes playlist entries to a temporary file as they arrive, then swaps that file in for the old
 * snapshot. open() prepares the ticket, folder, file and writer, add() takes the entries, and
 * commit() or abort() ends the stream. Errors the writer raises are caught and latched in
 * m_failed, so the parsing caller meets them only through failed() or a false commit().
 */
#include "playlist_snapshot_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "core/models/playlist_binary_writer.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/whole_file.h"
#include "core/util/temporary_files.h"

std::unique_ptr<PlaylistSnapshotStream> PlaylistSnapshotStream::open(const QString& path,
                                                                     snapshot_files::WriterTicket ticket)
{
    std::unique_ptr<PlaylistSnapshotStream> stream(new PlaylistSnapshotStream);
    // A rewrite hands in the ticket it took before reading the old snapshot. A download registers
    // here, so its place among the writers is set when it opens, not when it commits.
    stream->m_ticket = ticket.isValid()
                           ? std::move(ticket)
                           : snapshot_files::registerWriter(path, snapshot_files::WriterTicket::Kind::fresh);
    stream->m_path = path;
    if (!tryMakePrivateFolder(QFileInfo(path).absolutePath())) return nullptr;
    stream->m_temporaryPath = temporaryPathFor(path);
    stream->m_file = std::make_unique<QFile>(stream->m_temporaryPath);
    // m_file is already set, so giving up here still lets the destructor's abort() remove whatever
    // was made at the temporary path.
    if (!openPrivateFile(*stream->m_file, QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    stream->m_writer = std::make_unique<PlaylistBinaryWriter>(*stream->m_file);
    stream->m_stopwatch.start();
    return stream;
}

PlaylistSnapshotStream::~PlaylistSnapshotStream()
{
    if (!m_finished) abort();
}

void PlaylistSnapshotStream::add(const Channel& channel)
{
    if (m_failed || m_finished) return;
    try {
        m_writer->add(channel);
    } catch (const std::exception& error) {
        fail(error);
    }
}

qint64 PlaylistSnapshotStream::count() const
{
    return m_writer ? m_writer->count() : 0;
}

bool PlaylistSnapshotStream::commit(const QMap<QString, QString>& attributes, const QStringList& categoryOrder,
                                    const QStringList& epgUrls, qint64 omitted)
{
    if (m_finished) return false;
    if (!m_failed) {
        try {
            m_writer->finish(attributes, categoryOrder, epgUrls, omitted);
            // On disk before the rename, or a power cut could leave an empty snapshot in place.
            if (!syncFile(*m_file)) throw std::runtime_error("flush");
            m_file->close();
            if (m_file->error() != QFileDevice::NoError) throw std::runtime_error("close");
            // The old copies go only after the rename has succeeded, so a failed rename loses
            // nothing. Both steps run under the registry's lock, which keeps another writer from
            // putting its file in place between them.
            const bool inPlace = snapshot_files::putInPlace(m_ticket, [this] {
                if (!snapshot_files::replaceFile(m_temporaryPath, m_path)) return false;
                QFile::remove(snapshot_files::legacyPathOf(m_path));
                snapshot_files::deleteOtherCopies(m_path);
                return true;
            });
            if (!inPlace) {
                // Superseded by a newer writer, or the rename failed: this content stays out.
                abort();
                return false;
            }
            m_finished = true;
            consoleLine(QStringLiteral("Copia de la lista guardada (en streaming): %1 KB, %2 entradas, %3 ms "
                                       "desde que empezó")
                            .arg(QFileInfo(m_path).size() / 1024)
                            .arg(m_writer->count())
                            .arg(m_stopwatch.elapsed()));
            return true;
        } catch (const std::exception& error) {
            fail(error);
        }
    }
    abort();
    return false;
}

void PlaylistSnapshotStream::abort()
{
    // m_file is null when open() stopped at the folder. After a commit the temporary name is gone,
    // so a late call leaves the snapshot alone.
    if (m_file) {
        m_file->close();
        QFile::remove(m_temporaryPath);
    }
    m_finished = true;
}

void PlaylistSnapshotStream::fail(const std::exception& error)
{
    // Only marks the stream; the temporary file stays until commit(), abort() or the destructor
    // removes it.
    m_failed = true;
    consoleLine(QStringLiteral("No se pudo guardar la copia de la lista: ") + errorTypeName(error));
}
