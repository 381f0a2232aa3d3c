#pragma once

// Snapshot files put together by zlib itself from their logical bytes (no gtest here: the
// fuzz target uses these too).

#include <QByteArray>
#include <zlib.h>

namespace snapshot_test {

inline QByteArray le64(qint64 value)
{
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char(quint64(value) >> (8 * i));
    return out;
}

// The logical stream cut into 256 KiB blocks, each deflated by zlib.
inline QByteArray zlibBlocks(const QByteArray& logical, int level = 6)
{
    QByteArray out;
    for (qsizetype at = 0; at < logical.size(); at += 262144) {
        const QByteArray piece = logical.mid(at, 262144);
        QByteArray packed(qsizetype(compressBound(uLong(piece.size()))), '\0');
        uLongf size = uLongf(packed.size());
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(piece.constData()), uLong(piece.size()), level);
        for (int i = 0; i < 4; ++i)
            out += char(quint32(size) >> (8 * i));
        out += packed.left(qsizetype(size));
    }
    return out;
}

// A version 4 file of three logical parts with its trailer.
inline QByteArray assembleV4(const QByteArray& entries, const QByteArray& header, const QByteArray& catalog,
                             int level = 6)
{
    QByteArray file = zlibBlocks(entries, level);
    const qint64 headerStart = file.size();
    file += zlibBlocks(header, level);
    const qint64 catalogStart = file.size();
    file += zlibBlocks(catalog, level);
    return file + le64(headerStart) + le64(catalogStart);
}

} // namespace snapshot_test
