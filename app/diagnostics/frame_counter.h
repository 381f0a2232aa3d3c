#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <vector>

class QQuickWindow;

// Counts the frames the UI draws. Frames are reported from the render thread, so the count is
// atomic; readers on the UI thread only compare two readings.
class FrameCounter {
public:
    quint64 count() const { return frames_.load(std::memory_order_relaxed); }
    void countFrame() { frames_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<quint64> frames_{0};
};

// The process-wide counter.
FrameCounter& frameCounter();

// Feeds a counter from the frames of Qt Quick windows: the ones attached by hand and, once
// watching the application, every Qt Quick window when it is first shown.
class QuickFrameSource : public QObject {
    Q_OBJECT
public:
    explicit QuickFrameSource(FrameCounter& counter, QObject* parent = nullptr);

    // Counts every frame the window swaps from now on; attaching twice counts once.
    void attach(QQuickWindow* window);
    void watchApplication();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameCounter& counter_;
    std::vector<QPointer<QQuickWindow>> windows_;
};

// Starts counting into frameCounter() for the rest of the process; later calls do nothing.
void startFrameCounting();
