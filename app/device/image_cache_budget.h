#pragma once

#include <QObject>
#include <QtGlobal>

// What the program may keep of decoded images. Qt Quick's own image cache has no public
// limit, so pictures from outside the program load through the program's picture provider,
// whose cache keeps to this budget (the lite limits, or a normal byte cap when none is set);
// clearing it empties what the program caches and lets the windows drop graphics resources
// they do not need.
class ImageCacheBudget : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 liteMaxBytes = 25'165'824; // 24 MiB
    static constexpr int liteMaxImages = 120;
    static constexpr qint64 normalMaxBytes = 100'663'296; // 96 MiB

    static ImageCacheBudget& instance();

    // 0 means no limit.
    qint64 maxBytes() const { return maxBytes_; }
    int maxImages() const { return maxImages_; }
    // What the picture cache keeps to: the set limit, or the normal cap.
    qint64 effectiveMaxBytes() const { return maxBytes_ > 0 ? maxBytes_ : normalMaxBytes; }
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
