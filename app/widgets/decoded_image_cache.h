#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <list>
#include <optional>

// Decoded pictures kept for reuse, least recently used first out, bounded by their bytes and
// (when `maxImages` is not 0) their number. Safe to use from any thread: the picture loader's
// thread looks up, decoding workers insert, the UI thread changes limits and clears.
class DecodedImageCache {
public:
    DecodedImageCache(qint64 maxBytes, int maxImages) : maxBytes_(maxBytes), maxImages_(maxImages) {}

    // A hit becomes the most recently used.
    std::optional<QImage> find(const QString& key);
    // A picture bigger than the whole budget is not kept.
    void insert(const QString& key, const QImage& image);
    void setLimits(qint64 maxBytes, int maxImages);
    void clear();

    qint64 bytes() const;
    int count() const;

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 bytes = 0;
    };
    void trimLocked();

    mutable QMutex mutex_;
    qint64 maxBytes_;
    int maxImages_;
    qint64 bytes_ = 0;
    std::list<Entry> order_; // most recent at the front
    QHash<QString, std::list<Entry>::iterator> index_;
};
