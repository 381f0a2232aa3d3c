#pragma once

#include <QString>

#include <functional>
#include <memory>

// Names and housekeeping of the files in the snapshot folder:
//   playlist_<safe id>_<12 hex digits>.vlist        the snapshot
//   playlist_<safe id>_<12 hex digits>.json.gz      its legacy copy
//   playlist_<safe id>_<12 hex digits>.vlist.<random>.tmp   a snapshot being written
//                                                           (temporaryPathFor)
namespace snapshot_files {

QString fileNameForKey(const QString& cacheKey);

// The legacy copy that belongs to a snapshot path (".vlist" replaced by ".json.gz").
QString legacyPathOf(const QString& snapshotPath);

// True when the file name is one of the source's snapshot files (any digest, any of the kinds
// above). Matches the whole shape, so the source "a" never claims the files of "a_b".
bool belongsToSource(const QString& fileName, const QString& sourceId);

// After a snapshot was put in place: deletes the same source's snapshots and legacy copies
// under other digests. Temporary files of other writers are left alone. Failures are ignored.
void deleteOtherCopies(const QString& snapshotPath);

// Moves `source` over `target` in one step (an existing target is replaced atomically) and
// flushes the folder; false on failure.
bool replaceFile(const QString& source, const QString& target);

// One writer of a snapshot path. Writers never wait for each other; they are ordered when they
// put their file in place:
//  - a download (`fresh`) is superseded by a download of the same path that started later and
//    has already been put in place: the older content never replaces the newer;
//  - a rewrite of the snapshot in place (`rewrite`: panel categories, the legacy conversion) is
//    put in place only when nothing was put in place since it began, since it would bring the
//    content it read back over a newer one.
class WriterTicket {
public:
    enum class Kind { fresh, rewrite };
    WriterTicket() = default;
    bool isValid() const { return !m_path.isEmpty(); }

private:
    friend WriterTicket registerWriter(const QString&, WriterTicket::Kind);
    friend bool putInPlace(const WriterTicket&, const std::function<bool()>&);
    QString m_path; // absolute
    Kind m_kind = Kind::fresh;
    quint64 m_sequence = 0;
    quint64 m_baseCommits = 0;
};

WriterTicket registerWriter(const QString& snapshotPath, WriterTicket::Kind kind);

// Runs `replace` (the rename and the clean-up after it) when the ticket's writer is still
// entitled to put its file in place, with the other writers of the path held back meanwhile.
// False when superseded, or when `replace` gave false.
bool putInPlace(const WriterTicket& ticket, const std::function<bool()>& replace);

} // namespace snapshot_files
