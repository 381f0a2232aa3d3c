/*
 * Streams an existing snapshot through the category rules into a replacement for the same path.
 * Entries go from the scanner through recategorizedEntry() straight into a PlaylistSnapshotStream,
 * whose commit() decides with the ticket whether the result may take the old file's place.
 */
#include "recategorize_snapshot.h"

#include <QFile>

#include "core/lists/recategorize.h"
#include "core/lists/xtream_categories.h"
#include "core/models/playlist_binary_scanner.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "core/snapshots/snapshot_files.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"

bool recategorizeSnapshotSync(const QString& path, const XtreamCategories& categories, qint64 expectedCount,
                              const QStringList& epgUrls, const QMap<QString, QString>& attributes,
                              const QStringList& categoryOrder, qint64 omitted)
{
    // Taken before the read: when a download of the same source puts its snapshot in place in
    // between, this rewrite of the older content is not put in place.
    snapshot_files::WriterTicket ticket =
        snapshot_files::registerWriter(path, snapshot_files::WriterTicket::Kind::rewrite);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    std::optional<PlaylistBinaryScanner> scanner = PlaylistBinaryScanner::open(file);
    if (!scanner || scanner->count() != expectedCount) return false;

    std::unique_ptr<PlaylistSnapshotStream> stream = PlaylistSnapshotStream::open(path, std::move(ticket));
    if (!stream) return false;
    try {
        XtreamCategories::CategoryMemo memo;
        // The catch below is for errors while reading or regrouping. A write error does not end
        // the loop: add() latches it, the remaining entries are ignored, and commit() gives false.
        for (const ChannelPtr& entry : scanner->channels()) stream->add(*recategorizedEntry(entry, categories, memo));
    } catch (const std::exception& error) {
        stream->abort();
        consoleLine(QStringLiteral("No se pudo reagrupar la copia de la lista: ") + errorTypeName(error));
        return false;
    }
    // The old snapshot must be closed before commit() renames over it, since Windows can refuse to
    // replace an open file.
    file.close();
    const QStringList order = categories.isEmpty() ? categoryOrder : categories.order();
    return stream->commit(attributes, order, epgUrls, omitted);
}
