#pragma once

#include "core/models/channel.h"
#include "core/models/playlist.h"

#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// Writes a playlist snapshot (version 4) while the playlist is being parsed: each entry goes to
// the file as it comes, and the header and the catalog follow in finish(), found by a 16-byte
// trailer. Only integer lists are kept, never the entries.
//
// Write failures raise PlaylistBinaryWriteError. One thread at a time.
class PlaylistBinaryWriter {
public:
    // `file` is open for writing and empty; it must outlive the writer. Nothing is written to it
    // before the first block is full or finish() runs.
    explicit PlaylistBinaryWriter(QIODevice& file);
    ~PlaylistBinaryWriter();
    PlaylistBinaryWriter(const PlaylistBinaryWriter&) = delete;
    PlaylistBinaryWriter& operator=(const PlaylistBinaryWriter&) = delete;

    // Entries in playlist order. Negative numbers and catch-up days are written as absent.
    void add(const Channel& channel);

    // Writes header, catalog and trailer. The caller then flushes and closes the file.
    void finish(const QMap<QString, QString>& attributes, const QStringList& categoryOrder,
                const QStringList& epgUrls, qint64 omitted);

    // Entries added so far.
    qint64 count() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Writes a whole playlist as a version 3 snapshot (header first), building its catalog if it
// has none yet. Raises PlaylistBinaryWriteError, or PlaylistBinaryStateError when the catalog
// holds an entry or series that the playlist does not.
void writePlaylistBinarySync(QIODevice& file, const Playlist& playlist);
