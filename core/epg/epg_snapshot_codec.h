#pragma once

#include "core/epg/epg_snapshot.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ByteSink;
class JsonByteSource;

// The guide cache's stored form of a snapshot: {"v":2,"t":"<fetch time, ISO-8601 UTC>",
// "u":[<URL digests>],"g":<the guide's JSON form>}, gzip-compressed. Synchronous, for workers.
namespace epg_snapshot_codec {

inline constexpr int formatVersion = 2;

// The JSON text, in pieces.
void writeJson(const EpgSnapshot& snapshot, ByteSink& sink);
// The snapshot of the JSON text, read as it streams in and built as it goes, or nothing when
// anything is wrong (another version, a time that does not parse, a guide that cannot be read,
// text that is not JSON).
std::optional<EpgSnapshot> readJson(JsonByteSource& source);
std::optional<EpgSnapshot> tryParse(const QByteArray& json);

// Streams the gzip file (level 4, in members of at most 1 MiB of text) to `path` and flushes it;
// false on any failure.
bool writeFile(const EpgSnapshot& snapshot, const QString& path);
// The whole file's bytes (for tests and benchmarks).
QByteArray encode(const EpgSnapshot& snapshot);
// Inflates piece by piece (bounded, whatever the gzip size fields claim) and parses as it goes;
// nothing on any failure. Files of one gzip member, as older versions wrote them, read too.
std::optional<EpgSnapshot> decode(const QByteArray& fileBytes);
// The same straight from the file, which is never held whole.
std::optional<EpgSnapshot> readFile(const QString& path);

} // namespace epg_snapshot_codec
