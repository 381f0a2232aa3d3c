#pragma once

#include "core/epg/epg_snapshot.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ByteSink;

// The guide cache's stored form of a snapshot: {"v":2,"t":"<fetch time, ISO-8601 UTC>",
// "u":[<URL digests>],"g":<the guide's JSON form>}, gzip-compressed. Synchronous, for workers.
namespace epg_snapshot_codec {

inline constexpr int formatVersion = 2;

// The JSON text, in pieces.
void writeJson(const EpgSnapshot& snapshot, ByteSink& sink);
// The snapshot of the JSON text, or nothing when anything is wrong (another version, a time that
// does not parse, a guide that cannot be read).
std::optional<EpgSnapshot> tryParse(const QByteArray& json);

// Streams the gzip file (level 6) to `path` and flushes it; false on any failure.
bool writeFile(const EpgSnapshot& snapshot, const QString& path);
// The whole file's bytes (for tests and benchmarks).
QByteArray encode(const EpgSnapshot& snapshot);
// Inflates (bounded, whatever the gzip size field claims) and parses; nothing on any failure.
std::optional<EpgSnapshot> decode(const QByteArray& fileBytes);

} // namespace epg_snapshot_codec
