// Fuzz target for the playlist snapshot reader and scanner (libFuzzer).
//
// The first input byte picks how the rest becomes a file: 0 as the file itself; 1 as a logical
// stream cut into zlib blocks; 2 as a version 4 file whose three parts (entries, header,
// catalog) are split at the fractions given by the next two bytes. Modes 1 and 2 let the fuzzer
// reach the decoder past the block checksums.
#include "core/models/playlist_binary_reader.h"
#include "core/models/playlist_binary_scanner.h"
#include "core/models/playlist_binary_writer.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/core/models/playlist_binary_blocks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>

namespace {

QByteArray fileOf(const uint8_t* data, size_t size)
{
    if (size == 0) return {};
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 1:
        return snapshot_test::zlibBlocks(rest, 1);
    case 2: {
        if (rest.size() < 2) return rest;
        const QByteArray body = rest.mid(2);
        const qsizetype a = body.size() * quint8(rest[0]) / 256;
        const qsizetype b = a + (body.size() - a) * quint8(rest[1]) / 256;
        return snapshot_test::assembleV4(body.left(a), body.mid(a, b - a), body.mid(b), 1);
    }
    default:
        return rest;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray file = fileOf(data, size);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    if (const PlaylistPtr p = readPlaylistBinarySync(buffer)) {
        size_t n = 0;
        for (const auto& c : p->catalog().seriesCategories)
            n += size_t(c.items.size());
        (void)n;
    }
    if (auto scanner = PlaylistBinaryScanner::open(buffer)) {
        try {
            while (scanner->next()) {
            }
        } catch (const PlaylistBinaryFormatError&) {
        }
    }
    return 0;
}

// Seed inputs in all three modes from a small varied playlist.
namespace {

QByteArray inflate(const QByteArray& file, qsizetype start, qsizetype end)
{
    QByteArray logical;
    QByteArray block(262144, '\0');
    for (qsizetype pos = start; end - pos >= 4;) {
        quint32 length = 0;
        for (int i = 3; i >= 0; --i)
            length = length << 8 | quint8(file[pos + i]);
        uLongf produced = uLongf(block.size());
        uncompress(reinterpret_cast<Bytef*>(block.data()), &produced,
                   reinterpret_cast<const Bytef*>(file.constData() + pos + 4), uLong(length));
        logical += block.left(qsizetype(produced));
        pos += 4 + length;
    }
    return logical;
}

ChannelFields fieldsOf(const char* name, const char* url, const char* group)
{
    ChannelFields c;
    c.name = QString::fromUtf8(name);
    c.url = QString::fromUtf8(url);
    if (group) c.group = QString::fromUtf8(group);
    return c;
}

QList<QByteArray> seedFiles()
{
    QList<ChannelPtr> list;
    for (const ChannelFields& f : {fieldsOf("Uno HD", "http://h/live/u/p/1.ts", "Noticias"),
                                   fieldsOf("Film (2001)", "http://h/movie/u/p/2.mkv", "Acción"),
                                   fieldsOf("Dark S01E02", "http://h/series/u/p/3.mkv", "Drama"),
                                   fieldsOf("Dark S01E01", "http://h/series/u/p/4.mkv", nullptr),
                                   fieldsOf("Otro", "rtmp://x", nullptr)})
        list.append(Channel::create(f));
    ChannelFields full = fieldsOf("Uno HD", "http://h/live/u/p/1.ts", "Noticias");
    full.tvgName = full.name;
    full.tvgId = QStringLiteral("uno.es");
    full.number = 7;
    full.catchup = std::make_shared<CatchupInfo>(CatchupInfo{QStringLiteral("xc"), 3, QStringLiteral("s")});
    full.headers.insert(QStringLiteral("User-Agent"), QStringLiteral("UA"));
    full.country = QStringLiteral("ES");
    full.language = QStringLiteral("es");
    list.append(Channel::create(full));
    const Playlist playlist(list, 1, {QStringLiteral("http://g")},
                            {{QStringLiteral("k"), QStringLiteral("v")}}, {QStringLiteral("Drama")});

    QBuffer v4;
    v4.open(QIODevice::WriteOnly);
    PlaylistBinaryWriter writer(v4);
    for (const ChannelPtr& c : list)
        writer.add(*c);
    writer.finish(playlist.attributes(), playlist.categoryOrder(), playlist.epgUrls(), playlist.omitted());
    QBuffer v3;
    v3.open(QIODevice::WriteOnly);
    writePlaylistBinarySync(v3, playlist);

    const QByteArray f4 = v4.data();
    const QByteArray f3 = v3.data();
    qint64 p1 = 0, p2 = 0;
    for (int i = 7; i >= 0; --i) {
        p1 = p1 << 8 | quint8(f4[f4.size() - 16 + i]);
        p2 = p2 << 8 | quint8(f4[f4.size() - 8 + i]);
    }
    const QByteArray entries = inflate(f4, 0, p1);
    const QByteArray header = inflate(f4, p1, p2);
    const QByteArray catalog = inflate(f4, p2, f4.size() - 16);
    // Mode 2 splits at fractions of 1/256, so the seed's parts fall near, not exactly at, their
    // true boundaries; the fuzzer takes it from there.
    const qsizetype body = entries.size() + header.size() + catalog.size();
    const char f0 = char(std::min<qsizetype>(255, (entries.size() * 256 + body - 1) / body));
    const qsizetype rest = body - body * quint8(f0) / 256;
    const char f1 =
        char(std::min<qsizetype>(255, (header.size() * 256 + rest - 1) / std::max<qsizetype>(rest, 1)));

    return {QByteArray(1, '\0') + f4, QByteArray(1, '\0') + f3, QByteArray(1, '\1') + inflate(f3, 0, f3.size()),
            QByteArray(1, '\2') + f0 + f1 + entries + header + catalog};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_seeds::writeIfEmpty(*argc, *argv, seedFiles());
    return 0;
}
