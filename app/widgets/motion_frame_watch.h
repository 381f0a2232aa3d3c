#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class FrameTimingWatcher;
class QuickWindowFrameTimings;

// Put inside a decorative, repeating animation: while `running`, the window's frames are timed
// for the process's motion policy, which stops such animations once it finds them too slow.
// Each element has its own watcher, made on first run.
class MotionFrameWatch : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool watching READ watching NOTIFY runningChanged)

public:
    explicit MotionFrameWatch(QQuickItem* parent = nullptr);
    ~MotionFrameWatch() override;

    bool running() const { return running_; }
    void setRunning(bool running);
    // Frames are being timed now.
    bool watching() const;

signals:
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void follow();

    bool running_ = false;
    std::unique_ptr<QuickWindowFrameTimings> timings_;
    std::unique_ptr<FrameTimingWatcher> watcher_;
};
