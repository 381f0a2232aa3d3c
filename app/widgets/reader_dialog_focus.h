#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/theme/reader_tone.h"

class QQuickItem;

// Remote-control focus rules of the common dialog: where the focus starts and how the Down
// arrow leaves text fields for the actions. Inert outside TV mode (the dialog only calls it
// there).
class ReaderDialogFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ReaderDialogFocus(QObject* parent = nullptr) : QObject(parent) {}

    // Indices of the actions to try, in order: the first action for a danger or warning dialog
    // (the harmless choice comes first there), else the last; then the others from the last.
    static QList<int> initialActionOrder(ReaderTone tone, int count);
    // An element that the focus traversal can stop at right now.
    static bool takesFocus(const QQuickItem* item);
    // The first such element of `root` (itself included) in traversal order.
    static QQuickItem* firstFocusableIn(QQuickItem* root);
    // The editable text inputs of `root` that can take the focus, in traversal order.
    static QList<QQuickItem*> textInputsIn(QQuickItem* root);
    static bool isWithin(const QQuickItem* item, const QQuickItem* ancestor);

    // Gives the focus to the action chosen by the tone, or to the content when no action can
    // take it; leaves a focus that is already inside the dialog alone. True when it moved it.
    Q_INVOKABLE bool placeInitialFocus(QQuickItem* content, const QVariantList& actions,
                                       const QString& tone) const;
    // Down arrow in a text field of the content: the next field, or the last action after the
    // last field. True when the key was used.
    Q_INVOKABLE bool moveDownFromTextField(QQuickItem* content, const QVariantList& actions) const;
    // While the focus is inside `dialog`, presses of an OK that a hold-to-favorite still owns
    // are dropped before any button sees them. Lasts as long as `dialog`.
    Q_INVOKABLE void guardHeldOk(QQuickItem* dialog) const;
    // Marks every kit-aware control below `root` (those with a `kit` property) as inside the kit.
    Q_INVOKABLE void applyKit(QQuickItem* root) const;

private:
    static QList<QQuickItem*> items(const QVariantList& list);
    static void focus(QQuickItem* item);
};
