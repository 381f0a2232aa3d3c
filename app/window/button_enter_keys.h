#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QQuickItem;
class QQuickWindow;

// Enter and Return press the focused button of the window, as Space does: the toolkit's
// buttons take Space only, and a keyboard user expects either. Text fields keep their Enter.
// `active` decides per press (a remote control's OK is routed elsewhere).
class ButtonEnterKeys : public QObject {
    Q_OBJECT
public:
    ButtonEnterKeys(QQuickWindow* window, std::function<bool()> active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow* window_;
    std::function<bool()> active_;
    // The button the last Enter pressed, released by its release.
    QPointer<QQuickItem> pressed_;
};
