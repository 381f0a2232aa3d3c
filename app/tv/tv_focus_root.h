#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "app/tv/tv_return_point.h"

class QKeyEvent;
class QQuickWindow;

// Remote-control mode around the whole application: sees every key that nothing on screen took
// (also inside popups), gives the first arrow a focus, moves the focus with the arrows, turns
// OK into the focused control's activation and Back into leaving the dialog or page, and keeps
// the focus ring's place. Inert while `active` is false. OK on a text field opens the on-screen
// keyboard, which then takes the arrows, OK and Back. While the keyboard floats over a field the
// root works out the lift, which the view applies to the content and the dialogs' layer.
class TvFocusRoot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(qreal lift READ lift NOTIFY liftChanged)
    // The ring in the window's scene coordinates; shown while ringVisible.
    Q_PROPERTY(QRectF ringRect READ ringRect NOTIFY ringChanged)
    Q_PROPERTY(bool ringVisible READ ringVisible NOTIFY ringChanged)
    Q_PROPERTY(QColor ringColor READ ringColor CONSTANT)
    Q_PROPERTY(qreal ringWidth READ ringWidth CONSTANT)
    Q_PROPERTY(qreal ringRadius READ ringRadius CONSTANT)
    Q_PROPERTY(QColor ringInnerColor READ ringInnerColor CONSTANT)
    Q_PROPERTY(qreal ringInnerWidth READ ringInnerWidth CONSTANT)

public:
    explicit TvFocusRoot(QQuickItem* parent = nullptr);
    ~TvFocusRoot() override;

    bool active() const { return active_; }
    void setActive(bool active);
    qreal lift() const { return lift_; }
    void setLift(qreal lift);
    QRectF ringRect() const { return ringRect_; }
    bool ringVisible() const { return ringVisible_; }
    QColor ringColor() const;
    qreal ringWidth() const;
    qreal ringRadius() const;
    QColor ringInnerColor() const;
    qreal ringInnerWidth() const;

    // The first element of `scope` that can take the focus, in reading order, preferring those
    // inside an initial-focus region; null when there is none.
    Q_INVOKABLE QQuickItem* firstFocusableIn(QQuickItem* scope) const;
    // How far the content goes up so that a field whose bottom edge lies at `fieldBottom` (without
    // any lift) stays above a floating keyboard in a root `rootHeight` high.
    static qreal liftFor(qreal rootHeight, qreal fieldBottom);
    // Where arrows move the focus now: the popup holding the focus, else the topmost modal
    // popup, else the window's content.
    QQuickItem* focusDomain() const;

signals:
    void activeChanged();
    void liftChanged();
    void ringChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QQuickWindow* window);
    void detach();
    // Delivers `event` to the window's items as usual; true when one of them took it.
    bool deliver(QKeyEvent& event);
    bool routePress(QKeyEvent& event);
    bool routeBack(QKeyEvent& event);
    bool enterList(const QKeyEvent& event);
    bool routeOk();
    bool leaveTopmost();
    void focusItem(QQuickItem* item);
    void updateRing();
    bool routeKeyboard(QKeyEvent& event);
    void scheduleLift();
    void updateLift();

    QPointer<QQuickWindow> window_;
    QList<QMetaObject::Connection> connections_;
    bool active_ = false;
    bool delivering_ = false;
    qreal lift_ = 0;
    QRectF ringRect_;
    bool ringVisible_ = false;
    bool liftPending_ = false;
    // The controls OK was pressed on, latest last: Back to their screen brings the focus back.
    QList<TvReturnPoint> returns_;
    // Lists that the arrow being delivered passes by.
    QList<QPointer<QQuickItem>> passedViews_;
    void rememberReturn(QQuickItem* item);
    void scheduleReturn();
    void restoreReturn();
    // After OK: a control that went away for another in its place (Download for its progress)
    // hands the focus to that one.
    void followReplacement(QPointer<QQuickItem> pressed, QRectF place);
};
