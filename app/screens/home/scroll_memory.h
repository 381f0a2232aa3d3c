#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/player/player_clock.h"

class ScrollMemory;
class ScrollMemoryAttached;

// A scrolling list as the memory sees it: offsets run from 0 to the list's maximum extent.
class ScrollTarget {
public:
    virtual ~ScrollTarget() = default;
    virtual double scrollOffset() const = 0;
    virtual double maxScrollExtent() const = 0;
    // The user drags or flings the list now; a move made by the program is not one.
    virtual bool userScrolling() const = 0;
    // Moves at once, without animation.
    virtual void jumpTo(double offset) = 0;
};

// The scroll controller of one list, handed out by the memory for a key. It starts the list it
// is attached to at the offset recorded when it was made, and reports the list's moves.
class ScrollPosition : public QObject {
    Q_OBJECT
public:
    const QString& key() const { return key_; }
    double initialOffset() const { return initialOffset_; }
    bool attached() const { return target_ != nullptr; }
    ScrollTarget* target() const { return target_; }

    // The list that now shows through this controller (one at a time).
    void attach(ScrollTarget* target);
    // The list goes; nothing when another list has taken its place.
    void detach(ScrollTarget* target);
    // The list moved.
    void notifyMoved();

private:
    friend class ScrollMemory;
    ScrollPosition(ScrollMemory& memory, QString key, double initialOffset);

    ScrollMemory* memory_;
    QString key_;
    double initialOffset_ = 0;
    ScrollTarget* target_ = nullptr;
};

// Remembers how far each long list of the home screen was scrolled, by key, and puts the lists
// back after the fullscreen player closed over them: frozen while the player covers the screen,
// then two jumps back, one after the next frame and one at the end of an 1800 ms window in which
// only the user's own scrolls count. Lists take their controller with `of` on every build; in
// QML a Flickable does it through the attached properties `ScrollMemory.memory` and
// `ScrollMemory.key`.
class ScrollMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen owns its scroll memory")
    QML_ATTACHED(ScrollMemoryAttached)

public:
    // Runs work after the next frame has been laid out.
    using FrameScheduler = std::function<void(std::function<void()>)>;

    static constexpr std::chrono::milliseconds restoreWindow{1800};
    // Offsets closer than this to the target are left alone.
    static constexpr double tolerance = 0.5;

    // `afterFrame` none: the next turn of the event loop, with the lists' layout brought up to
    // date before they are read.
    explicit ScrollMemory(std::shared_ptr<PlayerClock> clock, FrameScheduler afterFrame = {},
                          QObject* parent = nullptr);
    ~ScrollMemory() override;

    // The controller for the list with that key: the stored one while it is attached, otherwise
    // a new one starting at the recorded offset (0 when none).
    ScrollPosition* of(const QString& key);
    // The fullscreen player opens: nothing is recorded until restore.
    void freeze();
    // The fullscreen player closed (also by a failure): jump back twice.
    void restore();
    // The screen goes: controllers and the pending jump are dropped.
    void dispose();

    std::optional<double> recorded(const QString& key) const;
    bool frozen() const { return frozen_; }
    bool restoring() const { return restoring_; }
    bool userMoved() const { return userMoved_; }
    bool disposed() const { return disposed_; }

    static ScrollMemoryAttached* qmlAttachedProperties(QObject* object);

private:
    friend class ScrollPosition;
    void onMoved(ScrollPosition& position);
    void jumpBack();

    std::shared_ptr<PlayerClock> clock_;
    FrameScheduler afterFrame_;
    QHash<QString, double> offsets_;
    QHash<QString, ScrollPosition*> controllers_;
    bool frozen_ = false;
    bool restoring_ = false;
    bool userMoved_ = false;
    bool disposed_ = false;
    std::unique_ptr<PlayerTimer> restoreTimer_;
};

// `ScrollMemory.memory` and `ScrollMemory.key` on a Flickable: the list records its vertical
// offset under the key and is jumped back by the memory. Another key or memory takes a new
// controller; the Flickable going detaches it.
class ScrollMemoryAttached : public QObject, public ScrollTarget {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ScrollMemory* memory READ memory WRITE setMemory NOTIFY memoryChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit ScrollMemoryAttached(QObject* flickable);
    ~ScrollMemoryAttached() override;

    ScrollMemory* memory() const { return memory_; }
    void setMemory(ScrollMemory* memory);
    const QString& key() const { return key_; }
    void setKey(const QString& key);
    ScrollPosition* position() const { return position_; }

    double scrollOffset() const override;
    double maxScrollExtent() const override;
    bool userScrolling() const override;
    void jumpTo(double offset) override;

signals:
    void memoryChanged();
    void keyChanged();

private slots:
    void onContentYChanged();
    void onContentSizeChanged();

private:
    void rebind();
    void unbind();
    void layOut() const;
    // The extent as laid out now, without asking for a layout.
    double extent() const;
    double startY() const;

    QObject* flickable_;
    QPointer<ScrollMemory> memory_;
    QString key_;
    QPointer<ScrollPosition> position_;
    // The recorded offset to reach once the list has grown far enough; dropped by a user move.
    std::optional<double> pendingStart_;
    bool placing_ = false;
};
