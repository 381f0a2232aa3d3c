#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQuickItem;

// Hold-OK-to-favorite on remote controls, for the tile `target` (in TV mode only): holding OK
// for 500 ms (or until the remote repeats it) asks for the favourite once, and its release
// does nothing more; a shorter press activates the tile when OK is released. While a hold has
// just fired and OK is still down, the presses of that OK reach nothing else, so a dialog
// opened by the favourite action does not press its first button.
class TvHoldToFavorite : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    static constexpr int holdMs = 500;

    explicit TvHoldToFavorite(QObject* parent = nullptr);
    ~TvHoldToFavorite() override;

    QQuickItem* target() const;
    void setTarget(QQuickItem* target);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    static bool isOkKey(int key);
    // True while swallowing and `key` is a press (or repeat) of OK.
    static bool swallows(int key, QEvent::Type type = QEvent::KeyPress);
    static bool isSwallowing() { return s_swallowing; }
    // A hold has fired: swallow until the next release of OK, or for a while (10 s) when none
    // comes (the release went to another window).
    static void swallowUntilUp();
    static void setSwallowing(bool swallowing) { s_swallowing = swallowing; }
    // Tests shorten the wait for a lost release.
    static void setSafetyMs(int milliseconds) { s_safetyMs = milliseconds; }

signals:
    void targetChanged();
    void enabledChanged();
    void favoriteRequested();
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(const QKeyEvent& key);
    void fire();
    void reset();

    QPointer<QQuickItem> target_;
    bool enabled_ = true;
    bool pressed_ = false;
    bool fired_ = false;
    QTimer holdTimer_;

    static inline bool s_swallowing = false;
    static inline int s_safetyMs = 10000;
};
