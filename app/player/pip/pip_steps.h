#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the screen around a player offers its picture-in-picture window: stepping the channel
// (a signed count), whether it may step now, and whether parental control forbids
// picture-in-picture now. Offers nothing unless a screen overrides it.
class PipSteps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the screen around the player")

public:
    using QObject::QObject;

    Q_INVOKABLE virtual void pipStep(int step) { Q_UNUSED(step) }
    Q_INVOKABLE virtual bool canPipStep() const { return false; }
    Q_INVOKABLE virtual bool pipBlocked() const { return false; }
};
