/*
 * Builds and recognises snapshot file names, and decides which of several writers of one path may
 * put its file in place. A writer calls registerWriter() before its work and putInPlace() at the
 * end. Both use one process-wide registry of counters, keyed by absolute path and guarded by a
 * single mutex.
 */
#include "snapshot_files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <QFile>

#include <mutex>

#include <cstdio>

#include "core/util/io_error.h"
#include "core/util/safe_name.h"
#include "core/util/whole_file.h"

namespace snapshot_files {
namespace {

const QString snapshotSuffix = QStringLiteral(".vlist");
const QString legacySuffix = QStringLiteral(".json.gz");

// "playlist_" + safe id + "_" + digest + one of the known endings.
QRegularExpression fileShapeFor(const QString& safeId)
{
    // The id is escaped because it is matched as plain text. Group 1 is the digest, which
    // deleteOtherCopies() compares with its own.
    return QRegularExpression(QStringLiteral("^playlist_%1_([0-9a-f]{12})(\\.vlist|\\.json\\.gz|"
                                             "\\.vlist\\.tmp|\\.vlist\\.[0-9A-Za-z]+\\.tmp)$")
                                  .arg(QRegularExpression::escape(safeId)));
}

} // namespace

QString fileNameForKey(const QString& cacheKey)
{
    return QStringLiteral("playlist_") + cacheKey + snapshotSuffix;
}

QString legacyPathOf(const QString& snapshotPath)
{
    QString path = snapshotPath;
    if (path.endsWith(snapshotSuffix)) path.chop(snapshotSuffix.size());
    return path + legacySuffix;
}


bool belongsToSource(const QString& fileName, const QString& sourceId)
{
    return fileShapeFor(safeName(sourceId)).match(fileName).hasMatch();
}

void deleteOtherCopies(const QString& snapshotPath)
{
    const QFileInfo snapshot(snapshotPath);
    const QString name = snapshot.fileName();
    // The first group is greedy, so an id may hold underscores: "playlist_a_b_0123456789ab.vlist"
    // gives the id "a_b" and the digest "0123456789ab". The id is already in its safe form here
    // and goes to fileShapeFor() as it is.
    static const QRegularExpression ownShape(QStringLiteral("^playlist_(.*)_([0-9a-f]{12})\\.vlist$"));
    const auto own = ownShape.match(name);
    if (!own.hasMatch()) return;
    const QRegularExpression sameSource = fileShapeFor(own.captured(1));
    const QString ownDigest = own.captured(2);
    QDir folder = snapshot.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& other : names) {
        const auto match = sameSource.match(other);
        if (!match.hasMatch() || match.captured(1) == ownDigest) continue;
        if (other.endsWith(QStringLiteral(".tmp"))) continue;
        folder.remove(other);
    }
}

bool replaceFile(const QString& source, const QString& target)
{
    // The "::" picks the global function that raises IoError; without it this function would call
    // itself.
    try {
        ::replaceFile(source, target);
        return true;
    } catch (const IoError&) {
        return false;
    }
}

namespace {

struct PathWriters {
    quint64 nextSequence = 0;
    quint64 newestFreshInPlace = 0; // sequence of the newest download put in place
    quint64 commits = 0;            // files put in place so far
};

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One entry per snapshot path for the life of the process (a handful of integers per source).
QHash<QString, PathWriters>& registry()
{
    // Touched only with registryMutex() held, as both users lock before they look up their path.
    static QHash<QString, PathWriters> writers;
    return writers;
}

} // namespace

WriterTicket registerWriter(const QString& snapshotPath, WriterTicket::Kind kind)
{
    WriterTicket ticket;
    ticket.m_path = QFileInfo(snapshotPath).absoluteFilePath();
    ticket.m_kind = kind;
    std::lock_guard guard(registryMutex());
    PathWriters& writers = registry()[ticket.m_path];
    ticket.m_sequence = ++writers.nextSequence;
    ticket.m_baseCommits = writers.commits;
    return ticket;
}

bool putInPlace(const WriterTicket& ticket, const std::function<bool()>& replace)
{
    if (!ticket.isValid()) return false;
    std::lock_guard guard(registryMutex());
    PathWriters& writers = registry()[ticket.m_path];
    // Downloads numbered 1 and 2: if 2 lands first, newestFreshInPlace is 2 and 1 is refused; if 1
    // lands first, both go in. A rewrite that began at 3 commits is refused once the count is 4,
    // whichever kind of writer raised it.
    const bool entitled = ticket.m_kind == WriterTicket::Kind::fresh
                              ? ticket.m_sequence > writers.newestFreshInPlace
                              : writers.commits == ticket.m_baseCommits;
    // The counters move only after `replace` succeeded, so a failed rename does not supersede
    // other writers. `replace` runs with the mutex held and must not register or commit a writer
    // itself.
    if (!entitled || !replace()) return false;
    ++writers.commits;
    if (ticket.m_kind == WriterTicket::Kind::fresh) writers.newestFreshInPlace = ticket.m_sequence;
    return true;
}

} // namespace snapshot_files
