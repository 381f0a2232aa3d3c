#pragma once

#include <QObject>
#include <QtGlobal>

// What the program may keep of decoded images. Qt Quick's own image cache has no public
// limit, so in lite mode this is the budget that the program's image loading keeps to (and
// QPixmapCache gets the byte limit); clearing it empties what the program caches and lets the
// windows drop graphics resources they do not need.
class ImageCacheBudget : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 liteMaxBytes = 25'165'824; // 24 MiB
    static constexpr int liteMaxImages = 120;

    static ImageCacheBudget& instance();

    // 0 means no limit.
    qint64 maxBytes() const { return maxBytes_; }
    int maxImages() const { return maxImages_; }
    void setLimits(qint64 maxBytes, int maxImages);
    void applyLiteLimits() { setLimits(liteMaxBytes, liteMaxImages); }

    void clear();

signals:
    void limitsChanged();
    // Image caches of the program drop everything they hold, shown images included.
    void cleared();

private:
    using QObject::QObject;

    qint64 maxBytes_ = 0;
    int maxImages_ = 0;
};
