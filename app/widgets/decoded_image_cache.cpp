/*
 * Pairs a list in order of use with a hash from key to list position, so a hit or an eviction
 * needs no walk through the list; one mutex guards both and the byte total.
 */
#include "app/widgets/decoded_image_cache.h"

std::optional<QImage> DecodedImageCache::find(const QString& key)
{
    QMutexLocker lock(&mutex_);
    const auto found = index_.constFind(key);
    if (found == index_.cend()) return std::nullopt;
    // Splicing relinks the node in place, so the iterator stored in the index stays valid.
    order_.splice(order_.begin(), order_, found.value());
    return order_.front().image;
}

void DecodedImageCache::insert(const QString& key, const QImage& image)
{
    const qint64 size = image.sizeInBytes();
    QMutexLocker lock(&mutex_);
    // The old entry leaves first, so its bytes are not counted twice; a null or oversized
    // replacement still removes it.
    if (const auto found = index_.constFind(key); found != index_.cend()) {
        bytes_ -= found.value()->bytes;
        order_.erase(found.value());
        index_.remove(key);
    }
    if (image.isNull() || (maxBytes_ > 0 && size > maxBytes_)) return;
    order_.push_front(Entry{key, image, size});
    index_.insert(key, order_.begin());
    bytes_ += size;
    trimLocked();
}

void DecodedImageCache::setLimits(qint64 maxBytes, int maxImages)
{
    QMutexLocker lock(&mutex_);
    maxBytes_ = maxBytes;
    maxImages_ = maxImages;
    trimLocked();
}

void DecodedImageCache::clear()
{
    QMutexLocker lock(&mutex_);
    index_.clear();
    order_.clear();
    bytes_ = 0;
}

qint64 DecodedImageCache::bytes() const
{
    QMutexLocker lock(&mutex_);
    return bytes_;
}

int DecodedImageCache::count() const
{
    QMutexLocker lock(&mutex_);
    return int(order_.size());
}

void DecodedImageCache::trimLocked()
{
    // A limit of 0 or less is off. With a limit of 100 and 110 bytes held, dropping a 40-byte tail
    // leaves 70.
    while (!order_.empty() && ((maxBytes_ > 0 && bytes_ > maxBytes_) ||
                               (maxImages_ > 0 && int(order_.size()) > maxImages_))) {
        bytes_ -= order_.back().bytes;
        index_.remove(order_.back().key);
        order_.pop_back();
    }
}
