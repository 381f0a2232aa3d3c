#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "app/tv/tv_keyboard_layout.h"

class QJSEngine;
class QQmlEngine;

// Runs `action` once after the window's next frame; a window that makes no frame (hidden,
// minimised) runs it a little later all the same.
void tvAfterNextFrame(QQuickWindow* window, QObject* context, std::function<void()> action);

// The text input of remote-control mode. A field that gets the focus shows no keyboard (the
// silent state); OK on it opens the program's own keyboard panel, and a watch polls whether the
// panel is still on screen, closing the keyboard when it has gone or when the focus leaves the
// text fields. One per process, shared by every field; `floating` (the panel covers the
// interface instead of shrinking it) drives the focus root's lift.
class TvKeyboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool floating READ floating NOTIFY floatingChanged)
    // The panel is on screen ("show" was asked for and not taken back).
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY panelShownChanged)
    Q_PROPERTY(TvKeyboardLayout* layout READ layout CONSTANT)
    // The interface language, for its alphabet's page; set by the panel.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    // Answers whether the keyboard is on screen: true, false, or none when it cannot tell.
    using VisibleProbe = std::function<std::optional<bool>()>;
    // Whether a view of the window has a bottom inset (a keyboard that shrinks the interface).
    using InsetProbe = std::function<bool()>;

    static constexpr int watchIntervalMs = 250;
    static constexpr int showDelayMs = 300;
    static constexpr int missesToClose = 3;

    // Not default-constructible, so QML takes the process's one through create(); tests make
    // their own.
    explicit TvKeyboard(QObject* parent);
    static TvKeyboard* instance();
    static TvKeyboard* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Once per process: fields show nothing when focused, and focus changes are followed.
    void install();
    bool installed() const { return installed_; }
    // Opens the keyboard for the focused field `node`: the focus leaves it and comes back after
    // the next frame, and the panel shows 300 ms later while the field still has the focus.
    void open(QQuickItem* node);
    static bool isTextField(const QQuickItem* node);
    // True when a view of the window has a bottom inset; never on this platform's windows.
    bool keyboardVisible() const;
    bool floating() const { return floating_; }

    bool isOpen() const { return open_; }
    bool isOpening() const { return opening_; }
    // Fields show nothing by themselves (the keyboard is closed).
    bool silent() const { return silent_; }
    std::optional<bool> lastAnswer() const { return answer_; }
    int misses() const { return misses_; }
    bool watching() const { return watchTimer_.isActive(); }
    bool showPending() const { return showTimer_.isActive(); }

    bool panelShown() const { return panelShown_; }
    TvKeyboardLayout* layout() { return &layout_; }
    QString language() const { return language_; }
    void setLanguage(const QString& language);

    void setVisibleProbe(VisibleProbe probe) { visibleProbe_ = std::move(probe); }
    void setInsetProbe(InsetProbe probe) { insetProbe_ = std::move(probe); }

    // One poll of the watch (every 250 ms while it runs).
    void watchTick();
    // The show timer's expiry.
    void showTick();

    // The text-input control's requests: show and hide the panel (nothing while silent).
    void showInput();
    void hideInput();

    // The remote while the panel is shown: arrows move the key cursor, OK presses the key
    // under it, Back closes the keyboard (the field keeps the focus).
    void moveCursor(TvDirection direction);
    void pressCurrentKey();
    // The pointer on a key of the panel.
    Q_INVOKABLE void pressKeyAt(int row, int column);
    Q_INVOKABLE void dismiss();
    // True while the keyboard sends a key to its field: the focus root lets it through.
    bool typing() const { return typing_ > 0; }

signals:
    void floatingChanged();
    void panelShownChanged();
    void languageChanged();

private:
    void onFocusChanged();
    void startWatch();
    void closed();
    void setFloating(bool floating);
    void setPanelShown(bool shown);
    void followWindow(QQuickWindow* window);
    void configureFor(QQuickItem* field);
    void sendKey(int key, const QString& text);
    void perform(const TvKey& key);

    bool installed_ = false;
    bool open_ = false;
    bool opening_ = false;
    bool silent_ = true;
    std::optional<bool> answer_;
    bool seenVisible_ = false;
    int misses_ = 0;
    bool floating_ = false;
    bool panelShown_ = false;
    int typing_ = 0;
    QTimer watchTimer_;
    QTimer showTimer_;
    QPointer<QQuickItem> field_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection focusConnection_;
    QString language_;
    TvKeyboardLayout layout_;
    VisibleProbe visibleProbe_;
    InsetProbe insetProbe_;
};
