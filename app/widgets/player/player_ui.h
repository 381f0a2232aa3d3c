#pragma once

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The player screens' rules for QML: `PlayerUi.formatTime(ms)`, the controls bar's layout, the
// signal indicator's colour and tooltip, the track menu's entries and the seek bar's geometry.
// Functions with texts take the screen's `l10n` first so that a language change re-evaluates them.
class PlayerUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor liveDot READ liveDot CONSTANT)
    Q_PROPERTY(QStringList fitNames READ fitNames CONSTANT)

public:
    explicit PlayerUi(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString formatTime(double milliseconds) const;
    // {seekBar, skipButtons, volumeSlider, signal, liveTime, pip, fullscreenButton, tracksMenu,
    // fitMenu, remaining}
    Q_INVOKABLE QVariantMap controlsLayout(double width, bool live, bool pipOffered, bool fullscreen,
                                           bool windowed, bool openInWindow) const;
    Q_INVOKABLE QColor signalColor(int bars) const;
    // The lines of the signal tooltip for a PlayerController, joined by line breaks.
    Q_INVOKABLE QString signalTooltip(const QJSValue& l10n, QObject* player) const;
    Q_INVOKABLE QVariantList trackMenuEntries(const QJSValue& l10n, QObject* player) const;
    // The controller's signal bars (1 to 5) and watched time; 5 and 0 without one.
    Q_INVOKABLE int signalBars(QObject* player) const;
    Q_INVOKABLE double watchedMs(QObject* player) const;
    Q_INVOKABLE double fractionAt(double x, double width) const;
    Q_INVOKABLE double bubbleLeft(double fraction, double width) const;

    QColor liveDot() const;
    QStringList fitNames() const;
};
