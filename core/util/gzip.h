#pragma once

#include <QByteArray>

#include <optional>

// Whole-buffer gzip (RFC 1952), for cache files.
QByteArray gzipCompress(const QByteArray& plain, int level = 6);

// The inflated bytes, or nothing when the data is not a whole gzip stream or would inflate to
// more than `maxSize` bytes.
std::optional<QByteArray> gzipDecompress(const QByteArray& compressed, qint64 maxSize = qint64(1) << 31);
