#pragma once

#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>

// What a walk with the remote's arrows found on one screen.
struct RemoteWalk {
    // The elements the focus reached, in the order it reached them: one object each, the
    // latest a list made for it.
    QList<QPointer<QQuickItem>> reached;
    // What identifies them again once a list has made them anew.
    QSet<QString> reachedSignatures;
    // Visible, enabled elements on screen that take the focus but were never reached.
    QStringList unreached;
    // Pointer-only areas (MouseArea, TapHandler) with no focusable control around them.
    QStringList bareTouchAreas;
    int presses = 0;

    bool complete() const { return unreached.isEmpty() && bareTouchAreas.isEmpty(); }
    bool reachedItem(const QQuickItem* item) const;
    bool reachedName(const QString& objectName) const;
    // An element named `objectName`, or one inside it, was reached.
    bool reachedInside(const QString& objectName) const;
    QString report() const;
};

// Lets the window lay out what changed (positioners, a dialog that just opened) as the next
// frame does; a person presses nothing before it. Walks over a fresh dialog start after it.
void settleRemoteWindow(QQuickWindow* window);

// Sends one press and release of `key` to the window as a remote would (no pointer event);
// true when something took the press.
bool pressRemoteKey(QQuickWindow* window, int key, bool repeat = false);

// Types `text` (Latin-1) into the focused element, one key press per character.
void typeWithKeys(QQuickWindow* window, const QString& text);

// Types `text` into the focused field with the on-screen keyboard's panel (which must be open)
// using the arrows and OK alone, switching pages and shift as a person would; false when a
// character is on none of the field's pages.
bool typeWithPanel(QQuickWindow* window, const QString& text);
// Presses the panel's key labelled `label` (on its current page) with the arrows and OK.
bool pressPanelKey(QQuickWindow* window, const QString& label);

// From the window's focus (the first arrow gives one when there is none), explores the focus
// domain of the program's focus root (the open dialog, else the screen) with the four arrows,
// going back to every element it reached, in at most `maxPresses` presses. Areas named in
// `allowedTouchAreas`, or inside an element so named (scrims, say), may be pointer-only. From
// elements named in `verticalOnly` (or inside one) only Up and Down are pressed: their own Left
// and Right change something (the seek bar seeks).
RemoteWalk walkWithRemote(QQuickWindow* window, int maxPresses = 1500,
                          const QStringList& allowedTouchAreas = {}, const QStringList& verticalOnly = {});

// Explores as walkWithRemote does until the focus lands on an element named `objectName` (or
// inside one); true when it did within `maxPresses` presses.
bool walkToNamed(QQuickWindow* window, const QString& objectName, int maxPresses = 1500,
                 const QStringList& verticalOnly = {});

// A short description of an item for failure messages: its key, type and place.
QString describeItem(const QQuickItem* item);
