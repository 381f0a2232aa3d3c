#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// Where the keyboard focus ring of the desktop goes: around the window's focused control, once
// the keyboard has moved the focus (or a control got it as if by Tab) and until the pointer is
// used again. A control that draws its
// own ring (a visible child named "focus-ring") and text fields (their own focused border) get
// none; an element that fills nearly the whole window neither. What the keyboard focuses is
// scrolled into view in every list and scrolling body that holds it.
class KeyboardFocusRing : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(bool ringVisible READ ringVisible NOTIFY changed)
    Q_PROPERTY(QRectF ringRect READ ringRect NOTIFY changed)
    Q_PROPERTY(QQuickItem* target READ target NOTIFY changed)

public:
    static constexpr qreal outset = 3;

    explicit KeyboardFocusRing(QQuickItem* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);
    bool ringVisible() const { return visible_; }
    QRectF ringRect() const { return rect_; }
    // The control the ring is around, or null.
    QQuickItem* target() const { return visible_ ? target_.data() : nullptr; }

    // True when `item` shows its own ring while focused.
    static bool drawsOwnRing(const QQuickItem* item);

signals:
    void changed();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QQuickWindow* window);
    void refresh();

    bool active_ = true;
    bool keyboard_ = false;
    bool visible_ = false;
    QRectF rect_;
    QPointer<QQuickItem> target_;
    QPointer<QQuickWindow> window_;
    QPointer<QQuickItem> revealed_;
    int revealFrames_ = 0;
};
